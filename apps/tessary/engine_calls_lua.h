// The engine calls of the filter and paint commands: Lua filters over a
// photo on the canvas. Like engine_calls.h, each wrapper is a direct call of
// the exported function of the same name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary_host::engine {

// The filter arguments: variant, six sliders (0..1000 as the host's sliders
// give them), two styles and six flags.
struct LuaFilterArgs {
    int32_t variant = 0;
    int32_t slider[6] = {0, 0, 0, 0, 0, 0};
    int32_t style[2] = {0, 0};
    int32_t flag[6] = {0, 0, 0, 0, 0, 0};
};

// Fills the processing buffers from the current layer, runs the script and
// returns the message boxes it showed (one "caption: text" line each).
std::string RunLuaFilter(const std::string &script, const LuaFilterArgs &args);

// The current layer as W x H RGBA32.
std::vector<uint8_t> GetLayerRgba32(int layer, int width, int height);

void SetStartDir(const std::string &dir);

// Effects and geometry for the paint-script commands Filter,
// ImageFlipHorizontal and ImageFlipVertical. ImageProcess runs the named
// effect of the engine's catalogue on the current layer with the arguments
// a2 .. a19 and the path; false when the effect did not run.
bool ImageProcess(const std::string &name, const int32_t args[18], const std::string &path);
void FlipHorizontal();
void FlipVertical();

}  // namespace tessary_host::engine
