// The mask-aware clear that loads a colour image through mask and texture.
#include "engine/masked_clear.h"

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_formats.h"
#include "engine/pixel_transfer.h"

void MaskClearLayerAlpha(int32_t r, int32_t g, int32_t b, int32_t a) {
    if (g_engine.currentSlot == nullptr || g_engine.currentSlot->pixels == nullptr) return;
    if (!g_engine.maskActive || g_engine.mask == nullptr) {
        ClearCurrentLayer(r, g, b, a);
        return;
    }
    // A canvas-sized image of the colour, loaded through mask and texture.
    const int W = g_engine.canvasWidth;
    const int H = g_engine.canvasHeight;
    uint8_t *image = x_NewCharUndoReduce(static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
    if (image == nullptr) return;
    ClearRGBA32(image, W * 4, W, H, r, g, b, a);
    LoadRGBA32(image, W * 4, 1);
    ReleaseBuffer(image);
}
