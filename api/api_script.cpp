// Exports: Lua filters.
#include "api/api.h"
#include "engine/lua_filter_run.h"

// Forwards the script path and all fifteen integer settings (variant, six sliders, two styles, six
// flags) in the same order. The path pointer must stay valid for the whole call.
TSY_API void TSY_LuaFilterRun(const char *scriptPath, int32_t variant, int32_t slider1, int32_t slider2,
                              int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1,
                              int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                              int32_t flag6) {
    TSY_GUARD("LuaFilterRun Excpt", LuaFilterRun(scriptPath, variant, slider1, slider2, slider3, slider4, slider5,
                                                 slider6, style1, style2, flag1, flag2, flag3, flag4, flag5, flag6));
}
