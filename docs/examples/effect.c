/* An effect: "Negative" on the current layer, then undo.
 * Effects work on the processing buffers, which are filled from the current
 * layer; the result is loaded back through the selection mask. */
#include <stdio.h>
#include <tessary.h>

int main(void) {
    const int32_t w = 32, h = 32;
    uint32_t painted, negated, undone;
    int32_t ran;

    TSY_IPLInit(0); /* once, before any image-processing or file call */
    TSY_CreateImage(NULL, w, h, 32, 0);
    TSY_SetUndoLevels(10);
    TSY_SetUndoMB(16);
    TSY_CreateLayer(1, w, h);
    TSY_SetLayer(1);
    TSY_Clear(200, 100, 0, 255);
    TSY_SaveUndoBackBuffer(1);
    painted = TSY_GetRGBAAtLayer(5, 5, 1);

    TSY_IPLAllocSrcBuffer32(); /* filled from the current layer */
    TSY_IPLAllocDstBuffer32();
    ran = TSY_IPLImageProcess(0, "Negative", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    TSY_IPLFreeSrcBuffer32();
    TSY_IPLFreeDstBuffer32();
    TSY_SaveUndoBuffer(1, 0); /* the effect marked the whole canvas dirty */
    negated = TSY_GetRGBAAtLayer(5, 5, 1);

    TSY_Undo();
    undone = TSY_GetRGBAAtLayer(5, 5, 1);
    printf("ran %d: %08x -> %08x, undo %08x\n", (int)ran, (unsigned)painted, (unsigned)negated, (unsigned)undone);

    TSY_DeleteImage();
    TSY_IPLExit();
    return ran == 1 && painted == 0xC86400FFu && negated == 0x379BFFFFu && undone == painted ? 0 : 1;
}
