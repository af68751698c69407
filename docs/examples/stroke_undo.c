/* The road of one stroke, then undo and redo.
 * A blue stroke along a smooth curve on a white layer, shown in the view
 * while it is painted, committed, recorded for undo, undone and redone. */
#include <stdio.h>
#include <stdlib.h>
#include <tessary.h>

#define W 96
#define H 64

static int fail(const char *what) {
    fprintf(stderr, "%s (last error: \"%s\")\n", what, TSY_GetLastError());
    return 1;
}

int main(void) {
    static unsigned char view[W * 3 * H]; /* 24-bit blue, green, red */
    uint32_t before, during, after, undone, redone;
    int32_t i, n;

    TSY_IPLInit(0); /* once at start-up: image processing and files need it */
    TSY_SetRandomSeed(7);
    TSY_CreateImage(NULL, W, H, 64, 0);
    TSY_SetUndoLevels(20);
    TSY_SetUndoMB(16);
    if (!TSY_CreateLayer(1, W, H)) return fail("no background layer");
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");

    /* 1. Select the layer; this also copies it into the undo work canvas. */
    TSY_SetLayer(1);
    TSY_Clear(255, 255, 255, 255);
    TSY_SaveUndoBackBuffer(1); /* the white layer is the state undo returns to */

    /* 2. The tool: round, hard, opaque, 12 pixels. */
    TSY_SetSize(12);
    TSY_SetTool(1.0f, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    TSY_SetDensity(100);
    TSY_SetAlpha(100);

    /* 3. The stroke's own layer: full opacity, blend mode "Normal". */
    TSY_CreatePaintLayer(100, 100, "Normal");

    /* 4. Dabs along a curve through three points. */
    TSY_CalcSpline3(10, 50, 48, 8, 86, 50, 0);
    n = TSY_GetSplinePointCount();
    for (i = 0; i < n; ++i) TSY_DrawDabGrit(TSY_GetSplinePointX(i), TSY_GetSplinePointY(i), 0, 0, 255 << 8);

    /* 5. The view shows the stroke before it is committed... */
    TSY_SetScale(1, 1.0f);
    TSY_SetViewSize(W, H);
    TSY_Render(view, W * 3, 0, 0, W, H);
    during = view[(8 * W + 48) * 3 + 1]; /* green byte at the top of the arc */
    before = TSY_GetRGBAAtLayer(48, 8, 1); /* ...while the layer is still white */

    /* 6. Commit the stroke and record the undo step. */
    TSY_MergePaintLayer(1);
    TSY_SaveUndoBuffer(1, 0);
    after = TSY_GetRGBAAtLayer(48, 8, 1);

    TSY_Undo();
    undone = TSY_GetRGBAAtLayer(48, 8, 1);
    TSY_Redo();
    redone = TSY_GetRGBAAtLayer(48, 8, 1);

    printf("%d dabs; view green %u; layer %08x -> %08x, undo %08x, redo %08x\n", (int)n, (unsigned)during,
           (unsigned)before, (unsigned)after, (unsigned)undone, (unsigned)redone);
    TSY_DeleteImage();
    TSY_IPLExit();
    if (before != 0xFFFFFFFFu || during != 0) return fail("the view did not show the stroke");
    /* Blue: red and green 0, blue at full colour less the merge's rounding. */
    if ((after & 0xFFFF00FFu) != 0x000000FFu || ((after >> 8) & 0xFF) < 0xF0 || redone != after) return fail("the stroke was not committed");
    if (undone != 0xFFFFFFFFu) return fail("undo did not bring the white back");
    return EXIT_SUCCESS;
}
