// The stage hand-over of the own filters that work in stages: the target
// image is loaded over the current layer through the mask (no more of it
// than the layer and the image both hold). Installed when the library loads.
#include <algorithm>

#include "core/engine_state.h"
#include "engine/pixel_transfer.h"
#include "imaging/own_filters.h"

namespace {

void LoadStageIntoCurrentLayer(const uint8_t *rgba32, int width, int height) {
    const LayerSlot *slot = g_engine.currentSlot;
    if (slot == nullptr || slot->pixels == nullptr) return;
    LoadRGBA32Layer(rgba32, width * 4, g_engine.currentLayer, 0, 0, std::min(slot->width, width),
                    std::min(slot->height, height), 1);
}

[[maybe_unused]] const bool kInstalled = (SetOwnFilterStageLoad(LoadStageIntoCurrentLayer), true);

}  // namespace
