// The Lua filter host: runs a Lua 5.1 script over the processing buffers.
// The script reads the source buffer S (IPLSrcBuffer32), or the destination
// D (IPLDstBuffer32) in single-buffer mode, writes D through the C functions
// registered as globals, and on success D is loaded into the current layer.
#pragma once
#include <cstdint>

struct lua_State;

struct LuaFilterParams {
    const char *scriptPath;
    int32_t variant;
    int32_t slider[6];  // 0..1000 by convention; the script sees slider x 0.001
    int32_t style[2];   // the script sees style + 1
    int32_t flag[6];    // only the low byte counts
};

// What the filter host asks of the current layer; the engine level provides
// them, since they need the mask-aware loads and the compositing. Each takes
// canvas-sized RGBA32 images (rows of width x 4 bytes).
struct ScriptLayerHooks {
    // Loads the image into the current layer through mask and texture.
    void (*load)(const uint8_t *rgba32);
    // Copies the current layer into the image (high bytes).
    void (*read)(uint8_t *rgba32);
    // Scales the image's alpha by mask and texture coverage, then merges it
    // into the current layer with a blend-mode id and an opacity 0..255.
    void (*merge)(uint8_t *rgba32, int mode, int opacity);
};

// One whole filter run: a fresh Lua state, the script, the result loaded into
// the current layer, the state closed. Missing buffers: nothing happens.
void RunLuaFilter(const LuaFilterParams &params, const ScriptLayerHooks &hooks);

// Registers the paint-script functions (paint_open, paint_stroke_start, ...)
// as globals of L.
void RegisterPaintScriptFunctions(lua_State *L);

// Closes a paint-script file left open by a run (no end line is written).
void ClosePaintScriptFile();

// Converts a Lua number to a 32-bit integer by truncation toward zero; NaN
// and values no 32-bit integer can hold give INT32_MIN (an impossible
// coordinate, so getters read zeros and setters do nothing).
int32_t ScriptTruncInt(double v);
