// The paint-script recorder: the exact lines of every command, CR LF line
// ends, the header and end line, and commands outside an open file.
#include <gtest/gtest.h>

#include <sstream>

#include "lua_test_util.h"
#include "script/lua_filter.h"

namespace {

// Each test gets a "scripts" folder under its temporary directory, a 2 x 2 canvas, and that
// directory as the start directory, so recordings land at ScriptPath().
class PaintRecorderTest : public LuaFilterTest {
protected:
    void SetUp() override {
        LuaFilterTest::SetUp();
        mkdir((dir_ + "scripts").c_str(), 0700);
        // Removes any recording left by an earlier run, so Recorded() holds only this test's
        // output.
        std::remove(ScriptPath().c_str());
        Canvas(2, 2);
        TSY_SetStartDir(dir_.c_str());
    }
    std::string ScriptPath() const { return dir_ + "scripts/luapaint.srp"; }
    // Reads in binary mode so that CR LF line ends reach the comparison unchanged.
    std::string Recorded() const {
        std::ifstream in(ScriptPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every line, the last included, ends in CR LF.
    static std::string Lines(std::initializer_list<const char *> lines) {
        std::string s;
        for (const char *l : lines) s += std::string(l) + "\r\n";
        return s;
    }
};

TEST_F(PaintRecorderTest, AStrokeIsWrittenLineForLine) {
    Run("paint_open(42)\npaint_stroke_start(1, 2)\npaint_stroke_pos(10, 20, 0.5)\npaint_stroke_stop()\n"
        "paint_close()\n");
    // The file opens with "1554", "Description", "1", " ", "RandomSeed" and the seed.
    // paint_stroke_start writes DrawStart 1 2 -1 and a SmoothPlot2 0 0 0 1 0. Each position adds a
    // SmoothPlot2 with its values followed by 0 0. paint_stroke_stop writes SmoothPlot2 0 0 0 0 1
    // and DrawStop 1.
    EXPECT_EQ(
        Recorded(),
        Lines({"1554", "Description", "1", " ", "RandomSeed",  "42", "DrawStart", "1",   "2", "-1", "SmoothPlot2", "0",
               "0",    "0",           "1", "0", "SmoothPlot2", "10", "20",        "0.5", "0", "0",  "SmoothPlot2", "0",
               "0",    "0",           "0", "1", "DrawStop",    "1",  "ScriptEnd"}));
    // paint_close writes ScriptEnd and clears the engine's file handle.
    EXPECT_EQ(g_engine.paintScriptFile, nullptr);
}

TEST_F(PaintRecorderTest, ColoursAreScaledAndTruncated) {
    Run("paint_open('7')\npaint_brush_color(0.1, 0.2, 0.3)\npaint_brush_color(1.5, -0.01, 'x')\n"
        "paint_set_color_banks('x', 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, -1)\npaint_close()\n");
    // Colours are multiplied by 255 and truncated toward zero without clamping. 0.3 gives 76, 1.5
    // gives 382, -0.01 gives -2 and 'x' gives 0. The first bank argument is written as its text,
    // and the string seed '7' as 7.
    EXPECT_EQ(Recorded(), Lines({"1554", "Description", "1",        " ",    "RandomSeed", "7",   "SetColor",      "25",
                                 "51",   "76",          "SetColor", "382",  "-2",         "0",   "SetColorBanks", "x",
                                 "12",   "25",          "51",       "76",   "102",        "127", "153",           "178",
                                 "204",  "229",         "255",      "-255", "ScriptEnd"}));
}

// The lines a single call should write between the header and ScriptEnd.
struct CommandCase {
    const char *call;
    std::vector<const char *> lines;
};

TEST_F(PaintRecorderTest, EveryCommandWritesItsKeywordAndArguments) {
    const std::vector<CommandCase> cases = {
        {"paint_select_brush(3, 40, 'big')", {"SelectBrush", "3", "40", "big"}},
        {"paint_brush_size(12.5)", {"SetBrushSize", "12.5"}},
        {"paint_brush_density(100)", {"SetBrushDensity", "100"}},
        {"paint_brush_opacity(1e15)", {"SetBrushOpacity", "1e+15"}},
        {"paint_line(1, 2, 3, 4)", {"Line2", "1", "2", "3", "4"}},
        {"paint_spline(1, 2, 3, 4, 5, 6, 7, 8)", {"Spline", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"paint_dab(1, 2, 0.25)", {"Dab", "1", "2", "0.25"}},
        {"paint_filter(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,'Blur')",
         {"Filter", "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",   "10",
          "11",     "12", "13", "14", "15", "16", "17", "18", "19", "Blur"}},
        {"paint_buffer_from_layer(1)", {"BufferFromLayer", "1"}},
        {"paint_buffer_to_layer(2)", {"BufferToLayer", "2"}},
        {"paint_buffer_copy(1, 2)", {"BufferCopy", "1", "2"}},
        {"paint_buffer_clear(3)", {"BufferClear", "3"}},
        {"paint_buffer_merge_layer(1, 2, 3)", {"BufferMergeLayer", "1", "2", "3"}},
        {"paint_buffer_from_mask(4)", {"BufferFromMask", "4"}},
        {"paint_buffer_to_mask(5)", {"BufferToMask", "5"}},
        {"paint_flip_horizontal(9)", {"ImageFlipHorizontal"}},
        {"paint_flip_vertical()", {"ImageFlipVertical"}},
        {"paint_clear_page()", {"ClearPage"}},
        {"paint_fill_page()", {"FillPage"}},
        {"paint_set_page(1, 2, 3, 4)", {"SetPage", "1", "2", "3", "4"}},
        {"paint_mask_on(1)", {"MaskOn", "1"}},
        {"paint_mask_clear()", {"MaskClear"}},
        {"paint_mask_invert()", {"MaskInvert"}},
        {"paint_create_from_mask()", {"ImageCreateFromMask"}},
        {"paint_alpha_create_from_mask()", {"AlphaCreateFromMask"}},
        {"paint_mask_create_from_image()", {"MaskCreateFromImage"}},
        {"paint_mask_create_from_image_luma()", {"MaskCreateFromImageLuma"}},
        {"paint_mask_create_from_alpha()", {"MaskCreateFromAlpha"}},
        {"paint_flood_fill(1, 2, 3, 4, 5, 6, 7)", {"Flood Fill", "1", "2", "3", "4", "5", "6", "7"}},
        {"paint_rectangle(1, 2, 3, 4, 5, 6, 7, 8)", {"Rectangle", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"paint_ellipse(1, 2, 3, 4, 5, 6, 7, 8)", {"Ellipse", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {"paint_text(1, 2, 3, 4, 5, 6, 7, 8, 9, 'Hi')", {"Text", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Hi"}},
        {"paint_gradient(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18)",
         {"Gradient", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
          "18"}},
        {"paint_mask_ellipse(1, 2, 3, 4, 5)", {"MaskEllipse", "1", "2", "3", "4", "5"}},
        {"paint_mask_rectangle(1, 2, 3, 4, 5)", {"MaskRectangle", "1", "2", "3", "4", "5"}},
        {"paint_mask_wand(1, 2, 3, 4, 5)", {"MaskWand", "1", "2", "3", "4", "5"}},
        {"paint_copy(1, 2, 3, 4)", {"CopyTool", "1", "2", "3", "4"}},
        {"paint_paste(1, 2, 3, 4, 5)", {"PasteTool2", "1", "2", "3", "4", "5"}},
        {"paint_warp(1, 2, 3, 4, 5, 6)", {"Warp", "1", "2", "3", "4", "5", "6"}},
        {"paint_rotate_brush(1, 2, 3, 4)", {"RotateBrush", "1", "2", "3", "4"}},
        // Values without text (nil, booleans, tables) leave empty lines; extra
        // arguments are not written.
        {"paint_line(1, nil, true, {})", {"Line2", "1", "", "", ""}},
        {"paint_dab(1, 2)", {"Dab", "1", "2", ""}},
        {"paint_brush_size(1, 2)", {"SetBrushSize", "1"}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.call);
        // Every case opens its own file with seed 1, so each comparison sees one command only.
        Run(std::string("paint_open(1)\n") + c.call + "\npaint_close()\n");
        std::string want = Lines({"1554", "Description", "1", " ", "RandomSeed", "1"});
        for (const char *l : c.lines) want += std::string(l) + "\r\n";
        want += "ScriptEnd\r\n";
        EXPECT_EQ(Recorded(), want);
    }
}

TEST_F(PaintRecorderTest, CommandsOutsideTheOpenFileWriteNothing) {
    // The commands before the first paint_open and after its paint_close are dropped. The later
    // stroke stop, colour and second close also add nothing, so ScriptEnd appears once.
    Run("paint_dab(1, 2, 3)\npaint_close()\npaint_open(5)\npaint_dab(4, 5, 6)\npaint_close()\npaint_dab(7, 8, 9)\n"
        "paint_brush_color(1, 1, 1)\npaint_stroke_stop()\npaint_close()\n");
    EXPECT_EQ(Recorded(),
              Lines({"1554", "Description", "1", " ", "RandomSeed", "5", "Dab", "4", "5", "6", "ScriptEnd"}));
}

TEST_F(PaintRecorderTest, ARunThatEndsOpenClosesTheFileWithoutTheEndLine) {
    // A run that ends with the file open has the file closed for it, but no ScriptEnd is written.
    // The same holds when the script fails.
    Run("paint_open(3)\npaint_mask_clear()\n");
    EXPECT_EQ(Recorded(), Lines({"1554", "Description", "1", " ", "RandomSeed", "3", "MaskClear"}));
    EXPECT_EQ(g_engine.paintScriptFile, nullptr);
    // A failing script too.
    Run("paint_open(4)\npaint_fill_page()\nerror('x')\n");
    EXPECT_EQ(Recorded(), Lines({"1554", "Description", "1", " ", "RandomSeed", "4", "FillPage"}));
    EXPECT_EQ(g_engine.paintScriptFile, nullptr);
}

TEST_F(PaintRecorderTest, ASecondOpenStartsTheFileAgain) {
    // The second paint_open starts the file again with the new seed, discarding the FillPage
    // written before it.
    Run("paint_open(1)\npaint_fill_page()\npaint_open(2)\npaint_clear_page()\npaint_close()\n");
    EXPECT_EQ(Recorded(), Lines({"1554", "Description", "1", " ", "RandomSeed", "2", "ClearPage", "ScriptEnd"}));
}

TEST_F(PaintRecorderTest, AFileThatCannotBeCreatedIgnoresTheCommands) {
    // The start directory does not exist, so the file cannot be created. The paint commands then
    // do nothing and show no box, and the rest of the script runs and loads its set_rgb.
    TSY_SetStartDir((dir_ + "missing/").c_str());
    Run("paint_open(1)\npaint_fill_page()\npaint_close()\nset_rgb(0, 0, 1, 1, 1)\n");
    EXPECT_EQ(g_engine.paintScriptFile, nullptr);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0xFF00, 0xFF00, 0xFF00, 0xFF00}));
}

TEST_F(PaintRecorderTest, TextWithALineBreakSplitsIntoTwoLines) {
    // The Lua escape yields a real newline in the seed, which is written unchanged, so a bare LF
    // sits inside one CR LF line.
    Run("paint_open('a\\nb')\npaint_close()\n");
    EXPECT_EQ(Recorded(), "1554\r\nDescription\r\n1\r\n \r\nRandomSeed\r\na\nb\r\nScriptEnd\r\n");
}

}  // namespace
