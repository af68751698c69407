/* The view: TSY_Render composites a canvas rectangle into the host's 24-bit
 * buffer (blue, green, red) at the zoom set by TSY_SetScale, at most the view
 * size set by TSY_SetViewSize. Transparent areas show a checkerboard. */
#include <stdio.h>
#include <string.h>
#include <tessary.h>

#define W 16
#define H 16

static unsigned char out[4 * W * 3 * 4 * H];

/* The red byte of output pixel (i, j) in a buffer with rows stride bytes apart. */
static int red_at(int i, int j, int stride) { return out[j * stride + i * 3 + 2]; }

int main(void) {
    int bad = 0;
    TSY_CreateImage(NULL, W, H, 16, 0);
    TSY_CreateLayer(1, W, H);
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");
    TSY_SetLayer(1);
    TSY_Clear(0, 0, 0, 255);               /* black background */

    /* Actual size: output (i, j) shows canvas (x + i, y + j). */
    TSY_SetScale(1, 1.0f);
    TSY_SetViewSize(W, H);
    memset(out, 0xAB, sizeof out);
    TSY_Render(out, W * 3, 0, 0, W, H);
    if (red_at(0, 0, W * 3) != 0 || red_at(W - 1, H - 1, W * 3) != 0) bad = 1;

    /* Four times magnified: a 2 x 2 canvas rectangle fills 8 x 8 output
     * pixels; the view size limits the output to 8 x 8. */
    TSY_SetScale(4, 1.0f);
    TSY_SetViewSize(8, 8);
    memset(out, 0xAB, sizeof out);
    TSY_Render(out, 8 * 3, 3, 3, 2, 2);
    if (red_at(7, 7, 8 * 3) != 0 || out[8 * 8 * 3] != 0xAB) bad = 1;

    /* Without a view size nothing is written. */
    TSY_SetViewSize(0, 0);
    memset(out, 0xAB, sizeof out);
    TSY_Render(out, W * 3, 0, 0, W, H);
    if (out[0] != 0xAB) bad = 1;

    printf("view %s\n", bad ? "wrong" : "as expected");
    TSY_DeleteImage();
    return bad;
}
