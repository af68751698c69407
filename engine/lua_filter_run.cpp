#include "engine/lua_filter_run.h"

#include <algorithm>

#include "core/blend_mode_table.h"
#include "composite/merge.h"
#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "script/lua_filter.h"

namespace {

// The current layer with pixels, or null.
LayerSlot *CurrentLayer() {
    LayerSlot *slot = g_engine.currentSlot;
    return slot != nullptr && slot->pixels != nullptr ? slot : nullptr;
}

// The image into the current layer with the mask-aware loader, over the
// layer's own size clipped to the canvas the image is made for.
void LoadScriptImage(const uint8_t *rgba32) {
    const LayerSlot *slot = CurrentLayer();
    if (slot == nullptr) return;
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    LoadRGBA32Layer(rgba32, W * 4, g_engine.currentLayer, 0, 0, std::min(slot->width, W), std::min(slot->height, H), 1);
}

void ReadCurrentLayer(uint8_t *rgba32) {
    if (CurrentLayer() == nullptr) return;
    GetRGBA32Layer(rgba32, g_engine.canvasWidth * 4, g_engine.currentLayer);
}

// The script's merge: the image's alpha scaled by mask and texture coverage,
// then the image laid over the current layer with the blend mode and opacity,
// honouring the layer's alpha lock. Unknown mode ids and layers of another
// size than the canvas are left alone (the merge works in canvas geometry).
void MergeScriptImage(uint8_t *rgba32, int mode, int opacity) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    AdjustRGBA32ByMaskAndTexture(rgba32, W, H);
    LayerSlot *slot = CurrentLayer();
    if (slot == nullptr || slot->width != W || slot->height != H) return;
    if (mode < 0 || mode >= kBlendModeCount) return;
    MergeRGBA32Image(rgba32, slot->pixels, mode, 0, opacity, slot->alphaLocked != 0);
}

const ScriptLayerHooks kLayerHooks = {LoadScriptImage, ReadCurrentLayer, MergeScriptImage};

}  // namespace

void LuaFilterRun(const char *scriptPath, int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3,
                  int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1,
                  int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6) {
    const LuaFilterParams params = {scriptPath,
                                    variant,
                                    {slider1, slider2, slider3, slider4, slider5, slider6},
                                    {style1, style2},
                                    {flag1, flag2, flag3, flag4, flag5, flag6}};
    RunLuaFilter(params, kLayerHooks);
}
