/*
 * Runs a Lua filter script over the canvas using two RGBA byte buffers from the engine state: S
 * holds the source and D receives writes. RunLuaFilter copies S into D, opens a fresh Lua state,
 * registers the pixel, mask, colour, layer and bit functions and the parameter globals, then loads
 * and runs the script. On success D goes to the layer load hook. Getters read S, or D after
 * single_buffer(true), while setters always write D. Flush and merge exchange data with the layer
 * through g_hooks, which is set only while a run is in progress.
 */
#include "script/lua_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/color.h"
#include "core/engine_state.h"
#include "platform/messages.h"
#include "script/lua_api.h"

namespace {

// The layer operations of the run in progress (runs do not nest).
const ScriptLayerHooks *g_hooks = nullptr;

constexpr const char *kErrorCaption = "Lua Script Error";
// Load errors are shown from a fixed buffer of this size.
constexpr size_t kLoadErrorSize = 2048;

// The blend-mode constants a script passes to merge, in id order.
constexpr const char *kMergeModeNames[] = {
    "MERGE_NORMAL",     "MERGE_MULTIPLY",   "MERGE_SCREEN",   "MERGE_DARKEN",     "MERGE_LIGHTEN",
    "MERGE_DIFFERENCE", "MERGE_NEGATION",   "MERGE_EXCLUSIO", "MERGE_OVERLAY",    "MERGE_HARD_LIGHT",
    "MERGE_SOFT_LIGHT", "MERGE_DODGE",      "MERGE_BURN",     "MERGE_REFLECT",    "MERGE_GLOW",
    "MERGE_ADD",        "MERGE_SUBTRACT",   "MERGE_COLOR",    "MERGE_HARD_COLOR", "MERGE_COLORIZE",
    "MERGE_HSL_HUE",    "MERGE_HSL_SAT",    "MERGE_HSL_LUM",  "MERGE_HSL_COLOR",  "MERGE_TEXTURIZE",
    "MERGE_TEXTURIZE2", "MERGE_TEXTURIZE3",
};

// ---- Buffers and coordinates --------------------------------------------------------

int CanvasW() { return g_engine.canvasWidth; }
int CanvasH() { return g_engine.canvasHeight; }

// With single_buffer on, reads see the script's own writes in D; otherwise they see the untouched
// source S.
const uint8_t *ReadBuffer() { return g_engine.scriptSingleBuffer ? g_engine.IPLDstBuffer32 : g_engine.IPLSrcBuffer32; }

// Byte offset of pixel (x, y) taken from the first two arguments, or -1 when
// the pixel lies outside the canvas.
long PixelOffset(lua_State *L) {
    // Coordinates truncate toward zero: x = 2.9 reads column 2, and -0.5 gives 0, which lies
    // inside the canvas.
    const int32_t x = ScriptTruncInt(lua_tonumber(L, 1));
    const int32_t y = ScriptTruncInt(lua_tonumber(L, 2));
    if (x < 0 || y < 0 || x >= CanvasW() || y >= CanvasH()) return -1;
    // Four bytes per pixel, row-major: on a 10-pixel-wide canvas, (2, 1) is byte (1 x 10 + 2) x 4
    // = 48.
    return (static_cast<long>(y) * CanvasW() + x) * 4;
}

// The pixel read by a getter: zeros outside the canvas.
void ReadPixel(lua_State *L, uint8_t px[4]) {
    const long at = PixelOffset(L);
    if (at < 0) {
        std::memset(px, 0, 4);
        return;
    }
    std::memcpy(px, ReadBuffer() + at, 4);
}

// The pixel a setter writes, or null outside the canvas.
uint8_t *WritePixel(lua_State *L) {
    const long at = PixelOffset(L);
    return at < 0 ? nullptr : g_engine.IPLDstBuffer32 + at;
}

double Unit(int byte) { return byte * kByteToUnit; }

// trunc(v x 255) clamped to 0..255; NaN gives 0.
uint8_t ToByte(double v) {
    // Example: 0.5 gives 127.5 and so 127; -0.1 and NaN give 0; 1.2 gives 255.
    const double t = v * 255.0;
    if (!(t > 0.0)) return 0;
    if (t >= 255.0) return 255;
    return static_cast<uint8_t>(t);
}

double Clamp(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;  // NaN too
    return v > hi ? hi : v;
}

double Arg(lua_State *L, int i) { return lua_tonumber(L, i); }

int Push(lua_State *L, double a) {
    lua_pushnumber(L, a);
    return 1;
}
int Push(lua_State *L, double a, double b, double c) {
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    lua_pushnumber(L, c);
    return 3;
}
int Push(lua_State *L, double a, double b, double c, double d) {
    Push(L, a, b, c);
    lua_pushnumber(L, d);
    return 4;
}

// ---- Pixel getters and setters ---------------------------------------------------------

int GetValue(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    return Push(L, (Unit(p[0]) + Unit(p[1]) + Unit(p[2])) / 3.0);
}

int SetValue(lua_State *L) {
    uint8_t *d = WritePixel(L);
    // Writes the same byte to channels 0 to 2 and leaves alpha as it was.
    if (d != nullptr) d[0] = d[1] = d[2] = ToByte(Arg(L, 3));
    return 0;
}

int GetRgb(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    return Push(L, Unit(p[0]), Unit(p[1]), Unit(p[2]));
}

int SetRgb(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d == nullptr) return 0;
    d[0] = ToByte(Arg(L, 3));
    d[1] = ToByte(Arg(L, 4));
    d[2] = ToByte(Arg(L, 5));
    return 0;
}

int GetAlpha(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    return Push(L, Unit(p[3]));
}

int SetAlpha(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d != nullptr) d[3] = ToByte(Arg(L, 3));
    return 0;
}

int GetRgba(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    return Push(L, Unit(p[0]), Unit(p[1]), Unit(p[2]), Unit(p[3]));
}

int SetRgba(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d == nullptr) return 0;
    for (int c = 0; c < 4; ++c) d[c] = ToByte(Arg(L, 3 + c));
    return 0;
}

int GetHsv(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    double h, s, v;
    RgbToHsv(p[0], p[1], p[2], h, s, v);
    return Push(L, h, s, v);
}

int SetHsv(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d == nullptr) return 0;
    // Hue is limited to 0..359 and the other two to 0..1 before conversion; NaN takes the lower
    // bound.
    HsvToRgb(Clamp(Arg(L, 3), 0.0, 359.0), Clamp(Arg(L, 4), 0.0, 1.0), Clamp(Arg(L, 5), 0.0, 1.0), d[0], d[1], d[2]);
    return 0;
}

int GetHsl(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    double h, s, l;
    RgbToHsl(p[0], p[1], p[2], h, s, l);
    return Push(L, h, s, l);
}

int SetHsl(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d == nullptr) return 0;
    HslToRgb(Clamp(Arg(L, 3), 0.0, 359.0), Clamp(Arg(L, 4), 0.0, 1.0), Clamp(Arg(L, 5), 0.0, 1.0), d[0], d[1], d[2]);
    return 0;
}

int GetLab(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    double X, Y, Z, l, a, b;
    RgbToXyz(p[0], p[1], p[2], X, Y, Z);
    XyzToLab(X, Y, Z, l, a, b);
    return Push(L, l, a, b);
}

int SetLab(lua_State *L) {
    uint8_t *d = WritePixel(L);
    // Lab arguments, like CMYK ones, go to the converter without clamping.
    if (d != nullptr) LabToRgb(Arg(L, 3), Arg(L, 4), Arg(L, 5), d[0], d[1], d[2]);
    return 0;
}

int GetCmyk(lua_State *L) {
    uint8_t p[4];
    ReadPixel(L, p);
    double c, m, y, k;
    // CMY is one minus each channel's unit value before the split into CMYK.
    CmyToCmyk(1.0 - Unit(p[0]), 1.0 - Unit(p[1]), 1.0 - Unit(p[2]), c, m, y, k);
    return Push(L, c, m, y, k);
}

int SetCmyk(lua_State *L) {
    uint8_t *d = WritePixel(L);
    if (d != nullptr) CmykToRgb(Arg(L, 3), Arg(L, 4), Arg(L, 5), Arg(L, 6), d[0], d[1], d[2]);
    return 0;
}

// ---- Selection mask ------------------------------------------------------------------

int GetMask(lua_State *L) {
    const long at = PixelOffset(L);
    if (at < 0 || g_engine.mask == nullptr) return Push(L, 0.0);
    // One 16-bit mask entry per pixel, so the byte offset divided by 4 is the pixel index; 65535
    // reads as 1.
    return Push(L, g_engine.mask[at / 4] / 65535.0);
}

int SetMask(lua_State *L) {
    const long at = PixelOffset(L);
    // Example: 1.5 gives trunc(98302.5) = 98302, stored as 32766; -0.5 gives -32767, stored as
    // 32769.
    if (at < 0 || g_engine.mask == nullptr) return 0;
    // The low 16 bits of trunc(v x 65535): values outside 0..1 wrap.
    g_engine.mask[at / 4] = static_cast<uint16_t>(static_cast<uint32_t>(ScriptTruncInt(Arg(L, 3) * 65535.0)) & 0xFFFFu);
    return 0;
}

// ---- Colours -------------------------------------------------------------------------------

int GetColor(lua_State *L) {
    const uint16_t *c = g_engine.tool.toolColor;
    // Channels are 16-bit and only the high byte is used, so 0xFFFF and 0xFF00 read alike.
    return Push(L, Unit(c[0] >> 8), Unit(c[1] >> 8), Unit(c[2] >> 8));
}

// Bank n (0..3); the banks are stored as four reds, four greens, four blues.
int PushBank(lua_State *L, int n) {
    const uint16_t *b = g_engine.tool.colorBanks;
    // Example: bank 2 reads b[2], b[6] and b[10].
    return Push(L, Unit(b[n] >> 8), Unit(b[4 + n] >> 8), Unit(b[8 + n] >> 8));
}
int GetColor1(lua_State *L) { return PushBank(L, 0); }
int GetColor2(lua_State *L) { return PushBank(L, 1); }
int GetColor3(lua_State *L) { return PushBank(L, 2); }
int GetColor4(lua_State *L) { return PushBank(L, 3); }

// ---- Layer exchange ------------------------------------------------------------------------

// D into the current layer through mask and texture.
void LoadDestinationIntoLayer() {
    // Does nothing without a load hook, as happens outside a run.
    if (g_hooks != nullptr && g_hooks->load != nullptr) g_hooks->load(g_engine.IPLDstBuffer32);
}

size_t BufferBytes() { return static_cast<size_t>(CanvasW()) * static_cast<size_t>(CanvasH()) * 4u; }

int Flush(lua_State *) {
    LoadDestinationIntoLayer();
    // Afterwards S equals D, so later reads in double-buffer mode see everything written so far.
    std::memmove(g_engine.IPLSrcBuffer32, g_engine.IPLDstBuffer32, BufferBytes());
    return 0;
}

int Merge(lua_State *L) {
    const int32_t mode = ScriptTruncInt(Arg(L, 1));
    // The opacity argument counts as a whole number: 1 is 255, fractions 0.
    const int32_t whole = ScriptTruncInt(Arg(L, 2));
    // Example: 2.7 gives 255, while 0.9 and any negative value give 0.
    const int opacity = whole >= 1 ? 255 : 0;
    if (g_hooks == nullptr) return 0;
    // The merge hook gets D, the mode id and the opacity; the read hook then refills S.
    if (g_hooks->merge != nullptr) g_hooks->merge(g_engine.IPLDstBuffer32, mode, opacity);
    if (g_hooks->read != nullptr) g_hooks->read(g_engine.IPLSrcBuffer32);
    return 0;
}

int SingleBuffer(lua_State *L) {
    // Reset to 0 at the start of each run; if the script leaves it on, RunLuaFilter copies D back
    // over S at the end.
    g_engine.scriptSingleBuffer = lua_toboolean(L, 1) ? 1 : 0;
    return 0;
}

// Accepts calls and does nothing.
int Progress(lua_State *) { return 0; }

int MessageBox(lua_State *L) {
    PlatformMessageBox(lua_tolstring(L, 1, nullptr), lua_tolstring(L, 2, nullptr));
    return 0;
}

int IsEscape(lua_State *L) { return Push(L, PlatformEscapePressed() ? 1.0 : 0.0); }

// ---- Bit operations on 32-bit integers --------------------------------------------------------

uint32_t U(lua_State *L, int i) { return static_cast<uint32_t>(ScriptTruncInt(Arg(L, i))); }
// Results are pushed as signed 32-bit values, so 0xFFFFFFFF comes back as -1 and bit_not(0) gives
// -1. Arguments go through ScriptTruncInt, so NaN or anything outside the int32 range acts as
// 0x80000000.
int PushInt(lua_State *L, uint32_t v) { return Push(L, static_cast<double>(static_cast<int32_t>(v))); }

int BitNot(lua_State *L) { return PushInt(L, ~U(L, 1)); }
int BitAnd(lua_State *L) { return PushInt(L, U(L, 1) & U(L, 2)); }
int BitOr(lua_State *L) { return PushInt(L, U(L, 1) | U(L, 2)); }
int BitXor(lua_State *L) { return PushInt(L, U(L, 1) ^ U(L, 2)); }

int BitShiftRight(lua_State *L) {
    const int32_t a = static_cast<int32_t>(U(L, 1));
    // Only the low five bits of the count are used: 33 shifts by 1.
    const unsigned n = U(L, 2) & 31u;
    // Sign-filling shift, written without relying on the shift of a negative.
    const uint32_t shifted = a < 0 ? ~(~static_cast<uint32_t>(a) >> n) : static_cast<uint32_t>(a) >> n;
    return PushInt(L, shifted);
}

// The count is masked to five bits here as well, so 32 shifts by 0.
int BitShiftLeft(lua_State *L) { return PushInt(L, U(L, 1) << (U(L, 2) & 31u)); }

int OutputDebugString(lua_State *L) {
    PlatformDebugOutput(lua_tolstring(L, 1, nullptr));
    return 0;
}

// ---- Registration ------------------------------------------------------------------------------

void SetFunction(lua_State *L, const char *name, lua_CFunction fn) {
    lua_pushcclosure(L, fn, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void SetNumber(lua_State *L, const char *name, double v) {
    lua_pushnumber(L, v);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void SetBoolean(lua_State *L, const char *name, bool v) {
    lua_pushboolean(L, v ? 1 : 0);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void RegisterFilterFunctions(lua_State *L) {
    static const luaL_Reg kPixelFunctions[] = {
        {"get_value", GetValue},    {"set_value", SetValue},
        {"get_rgb", GetRgb},        {"set_rgb", SetRgb},
        {"get_alpha", GetAlpha},    {"set_alpha", SetAlpha},
        {"get_rgba", GetRgba},      {"set_rgba", SetRgba},
        {"get_hsv", GetHsv},        {"set_hsv", SetHsv},
        {"get_hsl", GetHsl},        {"set_hsl", SetHsl},
        {"get_lab", GetLab},        {"set_lab", SetLab},
        {"get_cmyk", GetCmyk},      {"set_cmyk", SetCmyk},
        {"get_mask", GetMask},      {"set_mask", SetMask},
        {"get_color", GetColor},    {"get_color1", GetColor1},
        {"get_color2", GetColor2},  {"get_color3", GetColor3},
        {"get_color4", GetColor4},  {"flush", Flush},
        {"merge", Merge},           {"single_buffer", SingleBuffer},
        {"progress", Progress},     {"message_box", MessageBox},
        {"is_escape", IsEscape},    {"bit_not", BitNot},
        {"bit_and", BitAnd},        {"bit_or", BitOr},
        {"bit_xor", BitXor},        {"bit_shfr", BitShiftRight},
        {"bit_shfl", BitShiftLeft}, {nullptr, nullptr},
    };
    // Each global is set in turn, and a later set of the same name replaces the earlier one, so
    // output_debug_string, set last, keeps this binding.
    for (const luaL_Reg *r = kPixelFunctions; r->name != nullptr; ++r) SetFunction(L, r->name, r->func);
    RegisterPaintScriptFunctions(L);
    SetFunction(L, "output_debug_string", OutputDebugString);
}

void SetGlobals(lua_State *L, const LuaFilterParams &p) {
    SetNumber(L, "width", CanvasW());
    SetNumber(L, "height", CanvasH());
    SetNumber(L, "bound_x0", 0);
    SetNumber(L, "bound_y0", 0);
    // The bounds cover the whole canvas: a 640 x 480 canvas gives 0..639 and 0..479.
    SetNumber(L, "bound_x1", CanvasW() - 1);
    SetNumber(L, "bound_y1", CanvasH() - 1);
    SetNumber(L, "variantVal", p.variant);
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "sliderVal%d", i + 1);
        // Sliders are scaled by 0.001, so 500 becomes 0.5.
        SetNumber(L, name, p.slider[i] * 0.001);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "styleVal%d", i + 1);
        // Style indices become 1-based, so 0 is passed as 1.
        SetNumber(L, name, static_cast<double>(p.style[i]) + 1.0);
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "flagVal%d", i + 1);
        // Only the low byte of each flag counts, so 0x100 is false.
        SetBoolean(L, name, (p.flag[i] & 0xFF) != 0);
    }
    // The 27 names get ids 0 to 26, so MERGE_NORMAL is 0 and MERGE_TEXTURIZE3 is 26.
    for (size_t i = 0; i < sizeof kMergeModeNames / sizeof kMergeModeNames[0]; ++i)
        SetNumber(L, kMergeModeNames[i], static_cast<double>(i));
}

// The error text on top of the stack, as a message box; then pops it.
void ShowScriptError(lua_State *L, bool bounded) {
    const char *text = lua_tolstring(L, -1, nullptr);
    if (bounded) {
        char copy[kLoadErrorSize];
        // Load errors are cut to 2047 characters plus the terminator.
        std::snprintf(copy, sizeof copy, "%s", text != nullptr ? text : "");
        PlatformMessageBox(copy, kErrorCaption);
    } else {
        PlatformMessageBox(text != nullptr ? text : "", kErrorCaption);
    }
    // Pops the message, returning the stack to its earlier height.
    lua_settop(L, -2);
}

}  // namespace

int32_t ScriptTruncInt(double v) {
    // NaN and values outside the int32 range give INT32_MIN; other values truncate toward zero, so
    // -3.7 gives -3.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void RunLuaFilter(const LuaFilterParams &params, const ScriptLayerHooks &hooks) {
    uint8_t *S = g_engine.IPLSrcBuffer32;
    uint8_t *D = g_engine.IPLDstBuffer32;
    if (S == nullptr || D == nullptr) return;
    const size_t bytes = BufferBytes();
    // Buffers made for another canvas size are not read or written.
    if (bytes == 0 || static_cast<size_t>(g_engine.IPLSrcBuffer32Size) < bytes ||
        static_cast<size_t>(g_engine.IPLDstBuffer32Size) < bytes)
        return;

    // Single-buffer mode starts off on every run.
    g_engine.scriptSingleBuffer = 0;
    // D starts as a copy of S, so pixels the script never sets keep their source values.
    std::memcpy(D, S, bytes);

    lua_State *L = luaL_newstate();
    if (L == nullptr) return;
    // Set before the script can call flush or merge, and cleared once the state is closed.
    g_hooks = &hooks;
    luaL_openlibs(L);
    RegisterFilterFunctions(L);
    SetGlobals(L, params);

    if (params.scriptPath == nullptr) {
        // luaL_loadfile would read standard input for a null name.
        lua_pushstring(L, "cannot open the script: no file name given");
        ShowScriptError(L, true);
    } else if (luaL_loadfile(L, params.scriptPath) != 0) {
        ShowScriptError(L, true);
    } else if (lua_pcall(L, 0, 1, 0) != 0) {
        // Runtime errors are shown whole; the one result lua_pcall keeps is dropped when the state
        // closes.
        ShowScriptError(L, false);
    } else {
        // Only a script that loads and finishes without error has D loaded into the layer.
        LoadDestinationIntoLayer();
    }

    // In single-buffer mode S ends equal to D, even when the script failed.
    if (g_engine.scriptSingleBuffer) std::memcpy(S, D, bytes);
    ClosePaintScriptFile();
    // Closing the state frees everything the script created.
    lua_close(L);
    g_hooks = nullptr;
}
