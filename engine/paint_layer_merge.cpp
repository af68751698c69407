// Committing the stroke: the paint layer (brush/) merged into a layer with
// the merge routine (composite/).
#include "engine/paint_layer_merge.h"

#include <algorithm>

#include "brush/paint_layer.h"
#include "composite/merge.h"
#include "core/engine_state.h"
#include "core/layers.h"

void PaintLayerMerge(int32_t layer) {
    LayerSlot &p = g_engine.paintLayer;
    if (p.pixels == nullptr) return;
    LayerSlot *dst = SlotWithPixels(layer);
    if (dst != nullptr) {
        // The extents rectangle, kept inside both buffers (an empty or
        // inverted rectangle merges nothing).
        const int left = std::max(p.extentMinX, 0), top = std::max(p.extentMinY, 0);
        const int right = std::min({p.extentMaxX, p.width, dst->width});
        const int bottom = std::min({p.extentMaxY, p.height, dst->height});
        const LayerSlot *current = SlotAt(g_engine.currentLayer);
        const bool keepAlpha = (current != nullptr && current->alphaLocked) || g_engine.tool.alphaLocked != 0;
        MergeRegion(p.pixels, left, top, right - left, bottom - top, p.stride, nullptr, dst->pixels, left, top,
                    dst->stride, p.blendMode, 0, p.opacity, p.preOpacity, keepAlpha, false);
    }
    PaintLayerClearAfterCommit();
}
