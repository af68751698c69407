// Loads that go through the mask and merge with the composite routines.
#include "engine/merged_load.h"

#include <algorithm>
#include <cstring>

#include "composite/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_transfer.h"
#include "mask/mask.h"
#include "undo/undo.h"

// The mask and texture weighting scales alpha in a copy of the source, so the
// host's image is left as it was handed over.
void LoadRGBA32LayerOld(const uint8_t *src, int layer, int w, int h, int useMask) {
    LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr || src == nullptr) return;
    const int W = g_engine.canvasWidth;
    const int H = g_engine.canvasHeight;
    // The merge reads a canvas-sized image into a canvas-sized layer.
    if (slot->width != W || slot->height != H) return;
    uint8_t *weighted = nullptr;
    if (useMask) {
        const size_t bytes = static_cast<size_t>(W) * static_cast<size_t>(H) * 4;
        weighted = x_NewCharUndoReduce(bytes);
        if (weighted == nullptr) return;
        std::memcpy(weighted, src, bytes);
        AdjustRGBA32ByMaskAndTexture(weighted, std::min(w, W), std::min(h, H));
        src = weighted;
    }
    MaskClearLayer(0, 0, 0, 0);
    MergeRGBA32Image(src, slot->pixels, 0, 0, 255, slot->alphaLocked != 0);
    ReleaseBuffer(weighted);
}

uint32_t GetColorAtHistory(int x, int y) {
    return GetColorAt(x, y, UndoCanUndo() ? g_engine.undoWorkCanvas : nullptr);
}
