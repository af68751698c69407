#include "engine/lua_filter_run.h"

#include "core/blend_mode_table.h"
#include "composite/merge.h"
#include "core/engine_state.h"
#include "engine/pixel_transfer.h"
#include "script/lua_filter.h"

namespace {

// The script's merge: D's alpha scaled by mask and texture coverage, then D
// laid over the current layer with the blend mode and opacity, honouring the
// layer's alpha lock. Unknown mode ids and layers of another size than the
// canvas are left alone (the merge works in canvas geometry).
void MergeScriptImage(uint8_t *rgba32, int mode, int opacity) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    AdjustRGBA32ByMaskAndTexture(rgba32, W, H);
    LayerSlot *slot = g_engine.currentSlot;
    if (slot == nullptr || slot->pixels == nullptr || slot->width != W || slot->height != H) return;
    if (mode < 0 || mode >= kBlendModeCount) return;
    MergeRGBA32Image(rgba32, slot->pixels, mode, 0, opacity, slot->alphaLocked != 0);
}

}  // namespace

void LuaFilterRun(const char *scriptPath, int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3,
                  int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1,
                  int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6) {
    const LuaFilterParams params = {scriptPath,
                                    variant,
                                    {slider1, slider2, slider3, slider4, slider5, slider6},
                                    {style1, style2},
                                    {flag1, flag2, flag3, flag4, flag5, flag6}};
    RunLuaFilter(params, MergeScriptImage);
}
