// The paint-script recorder: Lua functions that write drawing commands, one
// value per line with CR LF line ends, into scripts/luapaint.srp under the
// start directory. The engine only writes the commands; hosts replay them.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "script/lua_api.h"
#include "script/lua_filter.h"

namespace {

// The name is appended to g_engine.startDir with no separator added between them, and PaintOpen's
// path buffer leaves 32 bytes beyond kStartDirSize for it; this name takes 20.
constexpr const char *kScriptFileName = "scripts/luapaint.srp";

// Writes the text, then CR LF. A zero length writes only the line end and never reads text, which
// is how ArgLine writes an empty line for a null string. Callers check paintScriptFile for null
// before calling.
void Line(const char *text, size_t length) {
    std::FILE *f = g_engine.paintScriptFile;
    if (length > 0) std::fwrite(text, 1, length, f);
    std::fwrite("\r\n", 1, 2, f);
}

void Line(const char *text) { Line(text, std::strlen(text)); }

// Argument i as text: a string as it is, a number in Lua's own form; any
// other value has no text and leaves an empty line, so that every command
// keeps its number of lines.
void ArgLine(lua_State *L, int i) {
    // lua_tolstring returns null for anything that is neither a string nor a number, such as nil,
    // a boolean or a table.
    size_t length = 0;
    const char *text = lua_tolstring(L, i, &length);
    // Forcing the length to 0 makes Line skip the write, so the null pointer is never read and
    // only CR LF is written.
    if (text == nullptr) length = 0;
    Line(text, length);
}

// trunc(v x 255) as a signed 32-bit decimal. Products no 32-bit integer can
// hold saturate; NaN gives 0.
void ScaledLine(lua_State *L, int i) {
    // lua_tonumber yields 0 for a value it cannot convert, so such an argument writes "0".
    // Example: 0.5 x 255 = 127.5, truncated to 127; -0.5 gives -127; 1 gives 255.
    const double t = std::trunc(lua_tonumber(L, i) * 255.0);
    long long v = 0;
    // The bounds are compared while the value is still a double, so 1e10 becomes 2147483647 before
    // any integer conversion. NaN fails every comparison, including t == t, so v stays 0.
    if (t >= 2147483647.0)
        v = 2147483647LL;
    else if (t <= -2147483648.0)
        v = -2147483648LL;
    else if (t == t)
        v = static_cast<long long>(t);
    // 24 bytes fit the longest 32-bit decimal, "-2147483648" (11 characters), plus the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", v);
    Line(text);
}

// A command: its keyword and arguments 1..count as text lines.
int Command(lua_State *L, const char *keyword, int count) {
    // With no open file this does nothing. It writes exactly count argument lines, whatever the
    // script passed: extra arguments are dropped and missing ones become empty lines. For example,
    // paint_brush_size(12) writes "SetBrushSize" then "12". It returns 0 results to Lua.
    if (g_engine.paintScriptFile == nullptr) return 0;
    Line(keyword);
    for (int i = 1; i <= count; ++i) ArgLine(L, i);
    return 0;
}

// Writes a null-terminated list of fixed lines. It returns 0 so that callers can return its result
// as their Lua result count.
int Lines(const char *const *lines) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    for (; *lines != nullptr; ++lines) Line(*lines);
    return 0;
}

// After the fixed header lines, the first argument is written as the next line; paint_open(1)
// therefore starts the file with "1554".
int PaintOpen(lua_State *L) {
    // A second open closes the earlier file first, so that its buffered lines
    // cannot land in the new one.
    ClosePaintScriptFile();
    // If startDir is longer than its size constant allows, snprintf cuts the path short instead of
    // writing past the buffer.
    char path[kStartDirSize + 32];
    std::snprintf(path, sizeof path, "%s%s", g_engine.startDir, kScriptFileName);
    // Binary mode writes CR LF exactly as given. "w" empties any file already at that path.
    g_engine.paintScriptFile = std::fopen(path, "wb");
    // A failed open leaves paintScriptFile null, so every later command in the run writes nothing.
    if (g_engine.paintScriptFile == nullptr) return 0;
    static const char *const kHeader[] = {"1554", "Description", "1", " ", "RandomSeed", nullptr};
    Lines(kHeader);
    ArgLine(L, 1);
    return 0;
}

// Without an open file nothing is written, so a second paint_close does nothing.
int PaintClose(lua_State *) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    Line("ScriptEnd");
    ClosePaintScriptFile();
    return 0;
}

// Writes "DrawStart" and the first two arguments, then a fixed tail of lines.
int StrokeStart(lua_State *L) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    Command(L, "DrawStart", 2);
    static const char *const kTail[] = {"-1", "SmoothPlot2", "0", "0", "0", "1", "0", nullptr};
    return Lines(kTail);
}

int StrokePos(lua_State *L) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    Command(L, "SmoothPlot2", 3);
    static const char *const kTail[] = {"0", "0", nullptr};
    return Lines(kTail);
}

// Needs no null check of its own, because Lines makes it.
int StrokeStop(lua_State *) {
    static const char *const kLines[] = {"SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1", nullptr};
    return Lines(kLines);
}

// Each of the three components is written scaled by 255; paint_brush_color(1, 0.5, 0) writes 255,
// 127 and 0.
int BrushColor(lua_State *L) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    Line("SetColor");
    for (int i = 1; i <= 3; ++i) ScaledLine(L, i);
    return 0;
}

// The first argument is written as text, then arguments 2 to 13 (twelve values) are each scaled by
// 255.
int SetColorBanks(lua_State *L) {
    if (g_engine.paintScriptFile == nullptr) return 0;
    Line("SetColorBanks");
    ArgLine(L, 1);
    for (int i = 2; i <= 13; ++i) ScaledLine(L, i);
    return 0;
}

// Commands that are a keyword and their arguments as text.
#define TSY_PAINT_COMMAND(fn, keyword, count) \
    int fn(lua_State *L) { return Command(L, keyword, count); }

// Each line defines a Lua C function that writes the keyword and its first count arguments.
// Keywords are written exactly as given, including the space in "Flood Fill".
TSY_PAINT_COMMAND(SelectBrush, "SelectBrush", 3)
TSY_PAINT_COMMAND(BrushSize, "SetBrushSize", 1)
TSY_PAINT_COMMAND(BrushDensity, "SetBrushDensity", 1)
TSY_PAINT_COMMAND(BrushOpacity, "SetBrushOpacity", 1)
TSY_PAINT_COMMAND(PaintLine, "Line2", 4)
TSY_PAINT_COMMAND(PaintSpline, "Spline", 8)
TSY_PAINT_COMMAND(PaintDab, "Dab", 3)
TSY_PAINT_COMMAND(PaintFilter, "Filter", 20)
TSY_PAINT_COMMAND(BufferFromLayer, "BufferFromLayer", 1)
TSY_PAINT_COMMAND(BufferToLayer, "BufferToLayer", 1)
TSY_PAINT_COMMAND(BufferCopy, "BufferCopy", 2)
TSY_PAINT_COMMAND(BufferClear, "BufferClear", 1)
TSY_PAINT_COMMAND(BufferMergeLayer, "BufferMergeLayer", 3)
TSY_PAINT_COMMAND(BufferFromMask, "BufferFromMask", 1)
TSY_PAINT_COMMAND(BufferToMask, "BufferToMask", 1)
TSY_PAINT_COMMAND(FlipHorizontal, "ImageFlipHorizontal", 0)
TSY_PAINT_COMMAND(FlipVertical, "ImageFlipVertical", 0)
TSY_PAINT_COMMAND(ClearPage, "ClearPage", 0)
TSY_PAINT_COMMAND(FillPage, "FillPage", 0)
TSY_PAINT_COMMAND(SetPage, "SetPage", 4)
TSY_PAINT_COMMAND(MaskOn, "MaskOn", 1)
TSY_PAINT_COMMAND(MaskClear, "MaskClear", 0)
TSY_PAINT_COMMAND(MaskInvert, "MaskInvert", 0)
TSY_PAINT_COMMAND(CreateFromMask, "ImageCreateFromMask", 0)
TSY_PAINT_COMMAND(AlphaCreateFromMask, "AlphaCreateFromMask", 0)
TSY_PAINT_COMMAND(MaskFromImage, "MaskCreateFromImage", 0)
TSY_PAINT_COMMAND(MaskFromImageLuma, "MaskCreateFromImageLuma", 0)
TSY_PAINT_COMMAND(MaskFromAlpha, "MaskCreateFromAlpha", 0)
TSY_PAINT_COMMAND(FloodFill, "Flood Fill", 7)
TSY_PAINT_COMMAND(PaintRectangle, "Rectangle", 8)
TSY_PAINT_COMMAND(PaintEllipse, "Ellipse", 8)
TSY_PAINT_COMMAND(PaintText, "Text", 10)
TSY_PAINT_COMMAND(PaintGradient, "Gradient", 18)
TSY_PAINT_COMMAND(MaskEllipse, "MaskEllipse", 5)
TSY_PAINT_COMMAND(MaskRectangle, "MaskRectangle", 5)
TSY_PAINT_COMMAND(MaskWand, "MaskWand", 5)
TSY_PAINT_COMMAND(PaintCopy, "CopyTool", 4)
TSY_PAINT_COMMAND(PaintPaste, "PasteTool2", 5)
TSY_PAINT_COMMAND(PaintWarp, "Warp", 6)
TSY_PAINT_COMMAND(RotateBrush, "RotateBrush", 4)

#undef TSY_PAINT_COMMAND

}  // namespace

// Closing flushes any buffered lines. Resetting the pointer to null turns later commands into
// no-ops and makes a repeated call return at once.
void ClosePaintScriptFile() {
    if (g_engine.paintScriptFile == nullptr) return;
    std::fclose(g_engine.paintScriptFile);
    g_engine.paintScriptFile = nullptr;
}

// The table ends with a null entry, which stops the loop below.
void RegisterPaintScriptFunctions(lua_State *L) {
    static const luaL_Reg kFunctions[] = {
        {"paint_open", PaintOpen},
        {"paint_close", PaintClose},
        {"paint_stroke_start", StrokeStart},
        {"paint_stroke_pos", StrokePos},
        {"paint_stroke_stop", StrokeStop},
        {"paint_select_brush", SelectBrush},
        {"paint_brush_size", BrushSize},
        {"paint_brush_density", BrushDensity},
        {"paint_brush_opacity", BrushOpacity},
        {"paint_brush_color", BrushColor},
        {"paint_set_color_banks", SetColorBanks},
        {"paint_line", PaintLine},
        {"paint_spline", PaintSpline},
        {"paint_dab", PaintDab},
        {"paint_filter", PaintFilter},
        {"paint_buffer_from_layer", BufferFromLayer},
        {"paint_buffer_to_layer", BufferToLayer},
        {"paint_buffer_copy", BufferCopy},
        {"paint_buffer_clear", BufferClear},
        {"paint_buffer_merge_layer", BufferMergeLayer},
        {"paint_buffer_from_mask", BufferFromMask},
        {"paint_buffer_to_mask", BufferToMask},
        {"paint_flip_horizontal", FlipHorizontal},
        {"paint_flip_vertical", FlipVertical},
        {"paint_clear_page", ClearPage},
        {"paint_fill_page", FillPage},
        {"paint_set_page", SetPage},
        {"paint_mask_on", MaskOn},
        {"paint_mask_clear", MaskClear},
        {"paint_mask_invert", MaskInvert},
        {"paint_create_from_mask", CreateFromMask},
        {"paint_alpha_create_from_mask", AlphaCreateFromMask},
        {"paint_mask_create_from_image", MaskFromImage},
        {"paint_mask_create_from_image_luma", MaskFromImageLuma},
        {"paint_mask_create_from_alpha", MaskFromAlpha},
        {"paint_flood_fill", FloodFill},
        {"paint_rectangle", PaintRectangle},
        {"paint_ellipse", PaintEllipse},
        {"paint_text", PaintText},
        {"paint_gradient", PaintGradient},
        {"paint_mask_ellipse", MaskEllipse},
        {"paint_mask_rectangle", MaskRectangle},
        {"paint_mask_wand", MaskWand},
        {"paint_copy", PaintCopy},
        {"paint_paste", PaintPaste},
        {"paint_warp", PaintWarp},
        {"paint_rotate_brush", RotateBrush},
        {nullptr, nullptr},
    };
    for (const luaL_Reg *r = kFunctions; r->name != nullptr; ++r) {
        // Each function is pushed as a closure with no upvalues and stored under its name in the
        // Lua 5.1 globals table.
        lua_pushcclosure(L, r->func, 0);
        lua_setfield(L, LUA_GLOBALSINDEX, r->name);
    }
}
