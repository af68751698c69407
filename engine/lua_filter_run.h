// The Lua filter run at the engine level: the script host of script/ with the
// merge of a script's result into the current layer, which needs compositing.
#pragma once
#include <cstdint>

void LuaFilterRun(const char *scriptPath, int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3,
                  int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1,
                  int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6);
