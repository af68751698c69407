/* The smallest tessary host: make a canvas, paint one red dab on a white
 * background layer, commit the stroke and read the pixel under the dab back.
 * Exits 0 when the pixel is red, 1 otherwise. */
#include <stdio.h>
#include <tessary.h>

int main(void) {
    const int32_t w = 64, h = 64;
    TSY_SetRandomSeed(1);
    TSY_CreateImage(NULL, w, h, 64, 0); /* no window: nothing is drawn on screen */
    if (!TSY_CreateLayer(1, w, h)) {
        fprintf(stderr, "no layer: %s\n", TSY_GetLastError());
        return 1;
    }
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");
    TSY_SetLayer(1);
    TSY_Clear(255, 255, 255, 255); /* white, opaque */

    /* A round, hard, fully opaque brush 16 pixels wide. */
    TSY_SetSize(16);
    TSY_SetTool(1.0f, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    TSY_SetDensity(100);
    TSY_SetAlpha(100);

    /* One stroke of one dab. Colours are 16-bit; only the high bytes count. */
    TSY_CreatePaintLayer(100, 100, "Normal");
    TSY_DrawDabGrit(32, 32, 255 << 8, 0, 0);
    TSY_MergePaintLayer(1);
    TSY_SaveUndoBuffer(1, 0);

    /* (R << 24) | (G << 16) | (B << 8) | A */
    const uint32_t centre = TSY_GetRGBAAtLayer(32, 32, 1);
    const uint32_t corner = TSY_GetRGBAAtLayer(0, 0, 1);
    printf("centre %08x corner %08x\n", (unsigned)centre, (unsigned)corner);
    TSY_DeleteImage();
    return centre == 0xFF0000FFu && corner == 0xFFFFFFFFu ? 0 : 1;
}
