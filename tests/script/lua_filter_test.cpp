// The Lua filter host: globals, pixel getters and setters, colour spaces, the
// mask, single-buffer mode, flush and merge, bit operations and errors.
#include "script/lua_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "lua_test_util.h"

namespace {

// Getters report 8-bit channels as fractions, so expected values are written as byte * k, for
// example 51 * k = 0.2.
constexpr double k = 0.00392156862745098;  // 1/255

// Prepended to test scripts: out(...) reports numbers through a message box
// captioned "out", one box per call.
const char kOut[] =
    "function out(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do\n"
    "    local v = select(i, ...)\n"
    "    t[i] = type(v) == 'number' and string.format('%.17g', v) or tostring(v)\n"
    "  end\n"
    "  message_box(table.concat(t, ' '), 'out')\n"
    "end\n";

// Adds helpers that recover the values a script passed to out() from the message-box log.
class LuaFilterHostTest : public LuaFilterTest {
protected:
    // The numbers of every "out" box, in order.
    static std::vector<std::vector<std::string>> Outs() {
        std::vector<std::vector<std::string>> rows;
        // Each box is logged as caption, ": ", text. Lines beginning "out: " are the out() calls,
        // in the order they ran.
        std::istringstream lines(Log());
        std::string line;
        while (std::getline(lines, line)) {
            // rfind with position 0 only matches at the start, so it works as a prefix test.
            if (line.rfind("out: ", 0) != 0) continue;
            std::istringstream words(line.substr(5));
            std::vector<std::string> row;
            std::string w;
            while (words >> w) row.push_back(w);
            rows.push_back(row);
        }
        return rows;
    }
    // std::stod throws on words such as "true" or "nil", so Nums is used only on all-number rows.
    static std::vector<double> Nums(const std::vector<std::string> &row) {
        std::vector<double> v;
        for (const std::string &s : row) v.push_back(std::stod(s));
        return v;
    }
    // Prepends kOut so the script can call out().
    void RunOut(const std::string &body, std::vector<int32_t> args = {}) { Run(kOut + body, args); }
};

// The size is asserted first, so a short row stops before indexing. The tolerance of 1e-12 holds
// because out() prints 17 significant digits.
void ExpectNear(const std::vector<double> &got, const std::vector<double> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "value " << i;
}

TEST_F(LuaFilterHostTest, GlobalsCarryCanvasSlidersStylesFlagsAndModes) {
    Canvas(5, 3);
    // Argument 0 becomes variantVal. Sliders 1..6 are divided by 1000 (500 gives 0.5, -250 gives
    // -0.25). The styles 0 and 4 read as 1 and 5. Flags 0x100 and -256 read false while 0x101 and
    // 255 read true, so only their low bits count. bound_x1 and bound_y1 are width - 1 and height
    // - 1.
    RunOut(
        "out(width, height, bound_x0, bound_y0, bound_x1, bound_y1, variantVal)\n"
        "out(sliderVal1, sliderVal2, sliderVal3, sliderVal4, sliderVal5, sliderVal6, styleVal1, styleVal2)\n"
        "out(flagVal1, flagVal2, flagVal3, flagVal4, flagVal5, flagVal6)\n"
        "out(MERGE_NORMAL, MERGE_EXCLUSIO, MERGE_HARD_LIGHT, MERGE_TEXTURIZE3, MERGE_EXCLUSION)\n",
        {7, 1000, 500, 0, -250, 1, 2000, 0, 4, 1, 0x100, 0x101, 0, 255, -256});
    const auto o = Outs();
    ASSERT_EQ(o.size(), 4u);
    ExpectNear(Nums(o[0]), {5, 3, 0, 0, 4, 2, 7});
    ExpectNear(Nums(o[1]), {1.0, 0.5, 0.0, -0.25, 0.001, 2.0, 1, 5});
    EXPECT_EQ(o[2], (std::vector<std::string>{"true", "false", "true", "false", "true", "false"}));
    EXPECT_EQ(o[3], (std::vector<std::string>{"0", "7", "9", "26", "nil"}));
}

TEST_F(LuaFilterHostTest, GettersTruncateCoordinatesAndReadZerosOutside) {
    Canvas(3, 2);
    SetSrc(0, 0, {10, 20, 30, 40});
    SetSrc(2, 1, {255, 0, 51, 255});
    // The source is filled from the layer's high bytes (0x12, 0x34, 0x56) except the two pixels
    // set above.
    RunOut(
        "out(get_rgb(-0.5, 0.9))\n"
        "out(get_rgb(-1, 0))\n"
        "out(get_rgba(2.99, 1.5))\n"
        "out(get_rgba(3, 0))\n"
        "out(get_rgba(0, 2))\n"
        "out(get_alpha(0, 0))\n"
        "out(get_value(0, 0))\n"
        "out(get_cmyk(-1, -1))\n"
        "out(get_hsv(5, 5))\n"
        "out(get_rgb('1', 'x'))\n"
        "out(get_rgb(0/0, 0))\n");
    const auto o = Outs();
    ASSERT_EQ(o.size(), 11u);
    // -0.5 and 0.9 truncate toward zero to pixel (0, 0), and 2.99, 1.5 truncate to (2, 1). x = 3
    // on a width of 3 and y = 2 on a height of 2 are outside and read as zeros.
    ExpectNear(Nums(o[0]), {10 * k, 20 * k, 30 * k});
    ExpectNear(Nums(o[1]), {0, 0, 0});
    ExpectNear(Nums(o[2]), {1.0, 0, 51 * k, 1.0});
    ExpectNear(Nums(o[3]), {0, 0, 0, 0});
    ExpectNear(Nums(o[4]), {0, 0, 0, 0});
    ExpectNear(Nums(o[5]), {40 * k});
    ExpectNear(Nums(o[6]), {20 * k});
    ExpectNear(Nums(o[7]), {0, 0, 0, 1});                    // black: cmy (1, 1, 1) is all key
    ExpectNear(Nums(o[8]), {-1, 0, 0});                      // grey has no hue
    ExpectNear(Nums(o[9]), {0x12 * k, 0x34 * k, 0x56 * k});  // '1' is 1, 'x' counts as 0: pixel (1, 0)
    ExpectNear(Nums(o[10]), {0, 0, 0});                      // NaN is no pixel
}

TEST_F(LuaFilterHostTest, ColourSpaceGettersConvertThePixel) {
    Canvas(2, 1);
    SetSrc(0, 0, {255, 0, 0, 255});
    SetSrc(1, 0, {51, 102, 204, 255});
    RunOut("out(get_hsv(0, 0))\nout(get_hsl(1, 0))\nout(get_cmyk(1, 0))\nout(get_lab(0, 0))\n");
    const auto o = Outs();
    ASSERT_EQ(o.size(), 4u);
    // Pure red has max 1 and min 0, which gives hue 0, saturation 1 and value 1.
    ExpectNear(Nums(o[0]), {0, 1, 1});
    // (51, 102, 204): max 0.8, min 0.2, l 0.5, s 0.6 / (2 - 1) = 0.6, blue largest: hue 220.
    const auto hsl = Nums(o[1]);
    EXPECT_NEAR(hsl[0], 220.0, 1e-9);
    EXPECT_NEAR(hsl[1], 0.6, 1e-9);
    EXPECT_NEAR(hsl[2], 0.5, 1e-9);
    // cmy (0.8, 0.6, 0.2): key 0.2, then (0.6, 0.4, 0) / 0.8.
    ExpectNear(Nums(o[2]), {0.75, 0.5, 0, 1 - 204 * k});
    // Pure red: X 41.24, Y 21.26, Z 1.93 against the D65 white (95.047, 100,
    // 108.883) gives L* 53.23, a* 80.11, b* 67.22.
    const auto lab = Nums(o[3]);
    EXPECT_NEAR(lab[0], 53.23, 0.01);
    EXPECT_NEAR(lab[1], 80.11, 0.01);
    EXPECT_NEAR(lab[2], 67.22, 0.01);
}

// The name becomes the generated test's name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P.
struct SetterCase {
    const char *name;
    const char *call;           // on pixel (1, 0) of a 3 x 1 canvas
    std::vector<int> expected;  // D at (1, 0) afterwards
};

class LuaSetterTest : public LuaFilterTest, public testing::WithParamInterface<SetterCase> {};

TEST_P(LuaSetterTest, WritesTheDestination) {
    // The fill's high bytes make the source (10, 20, 30, 40), and the destination starts equal to
    // it, as the untouched neighbours show. With the alpha lock cleared, the AlphaOnly and Rgba
    // cases expect alpha to change.
    Canvas(3, 1, {0x0A00, 0x1400, 0x1E00, 0x2800});  // (10, 20, 30, 40)
    g_engine.layers[2].alphaLocked = 0;
    // The closing error makes the run fail, so the destination is not loaded into the layer and
    // stays readable afterwards.
    Run(std::string(GetParam().call) + "\nerror('keep D')\n");
    EXPECT_EQ(Dst(1, 0), GetParam().expected);
    // The neighbours stay the same, so each setter writes only its own pixel.
    EXPECT_EQ(Dst(0, 0), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(Dst(2, 0), (std::vector<int>{10, 20, 30, 40}));
}

// Channels are scaled by 255 and truncated: 0.5 gives 127, and 0.3 gives 76.5, then 76. Rgba alpha
// 2 clamps to 255, and hue 400 clamps to 359. CmykWraps: red is (1 - 1.5) * 255 = -127.5,
// truncated to -127 and wrapped to 129 instead of clamped. NaN and -inf give 0, and +inf gives
// 255. A coordinate of 1e300 is outside, so nothing is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuaSetterTest,
    testing::Values(SetterCase{"ValueClamped", "set_value(1, 0, 1.7)", {255, 255, 255, 40}},
                    SetterCase{"ValueTruncated", "set_value(1.9, 0.5, 0.5)", {127, 127, 127, 40}},
                    SetterCase{"RgbClampsAndTruncates", "set_rgb(1, 0, 1, 0.5, -0.2)", {255, 127, 0, 40}},
                    SetterCase{"AlphaOnly", "set_alpha(1, 0, 0.2)", {10, 20, 30, 51}},
                    SetterCase{"Rgba", "set_rgba(1, 0, 0.1, 0.2, 0.3, 2)", {25, 51, 76, 255}},
                    SetterCase{"HsvHueClampedTo359", "set_hsv(1, 0, 400, 0.5, 0.8)", {204, 102, 103, 40}},
                    SetterCase{"HsvSaturationAndValueClamped", "set_hsv(1, 0, 120, 3, -1)", {0, 0, 0, 40}},
                    SetterCase{"Hsl", "set_hsl(1, 0, 330, 0.5, 0.5)", {191, 63, 127, 40}},
                    SetterCase{"LabWhiteClampsOutput", "set_lab(1, 0, 150, 0, 0)", {255, 255, 255, 40}},
                    SetterCase{"CmykWraps", "set_cmyk(1, 0, 1.5, 0, 0, 0)", {129, 255, 255, 40}},
                    SetterCase{"CmykKey", "set_cmyk(1, 0, 0, 0, 0, 0.5)", {127, 127, 127, 40}},
                    SetterCase{"NaNIsZero", "set_rgb(1, 0, 0/0, 1/0, -1/0)", {0, 255, 0, 40}},
                    SetterCase{"OutsideLeft", "set_rgb(-1, 0, 1, 1, 1)", {10, 20, 30, 40}},
                    SetterCase{"OutsideBelow", "set_rgb(1, 1, 1, 1, 1)", {10, 20, 30, 40}},
                    SetterCase{"HugeCoordinate", "set_rgb(1e300, 0, 1, 1, 1)", {10, 20, 30, 40}}),
    [](const testing::TestParamInfo<SetterCase> &i) { return std::string(i.param.name); });

TEST_F(LuaFilterHostTest, ASuccessfulRunLoadsTheDestinationIntoTheLayer) {
    Canvas(2, 2);
    Run("set_rgba(1, 1, 1, 0, 0.2, 1)\n");
    // Destination bytes are widened by * 256, so 51 becomes 0x3300 and 255 becomes 0xFF00.
    // Untouched pixels come back as the source's high bytes.
    EXPECT_EQ(Layer(1, 1), (std::vector<uint16_t>{0xFF00, 0, 51 * 256, 0xFF00}));
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1200, 0x3400, 0x5600, 0xFF00}));
    // A successful run shows no box.
    EXPECT_EQ(Log(), "");
}

TEST_F(LuaFilterHostTest, AScriptThatDoesNothingLeavesTheLayer) {
    Canvas(3, 2);
    Run("-- nothing\n");
    // The fill has zero low bytes, so even an 8-bit round trip would reproduce it. This checks
    // that nothing else is written.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Layer(x, y), (std::vector<uint16_t>{0x1200, 0x3400, 0x5600, 0xFF00}));
}

TEST_F(LuaFilterHostTest, ASyntaxErrorShowsOneBoxAndLeavesTheLayer) {
    Canvas(2, 1, {0x1234, 0x5678, 0x9ABC, 0xFFFF});  // low bytes a reload would drop
    Run("set_rgb(0, 0, 1, 1, 1\n");
    const std::string log = Log();
    EXPECT_EQ(log.rfind("Lua Script Error: ", 0), 0u) << log;
    // A single newline in the log means exactly one box.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1234, 0x5678, 0x9ABC, 0xFFFF}));
}

TEST_F(LuaFilterHostTest, AMissingScriptShowsOneBoxAndLeavesTheLayer) {
    Canvas(2, 1, {0x1234, 0x5678, 0x9ABC, 0xFFFF});
    // A missing file and a null path each produce one box, and the box for the file names its
    // path.
    TSY_LuaFilterRun((dir_ + "absent.lua").c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    TSY_LuaFilterRun(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("absent.lua"), std::string::npos);
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1234, 0x5678, 0x9ABC, 0xFFFF}));
}

TEST_F(LuaFilterHostTest, ARuntimeErrorShowsItsTextAndSkipsTheLoad) {
    Canvas(2, 1, {0x1234, 0x5678, 0x9ABC, 0xFFFF});
    Run("set_rgb(0, 0, 1, 1, 1)\nlocal t = nil\nt.x = 1\n");
    const std::string log = Log();
    EXPECT_EQ(log.rfind("Lua Script Error: ", 0), 0u);
    EXPECT_NE(log.find("filter.lua:3:"), std::string::npos) << log;
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1234, 0x5678, 0x9ABC, 0xFFFF}));
    // The destination keeps the set_rgb write, but it never reaches the layer.
    EXPECT_EQ(Dst(0, 0), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(LuaFilterHostTest, MissingBuffersRunNothing) {
    Canvas(2, 1);
    // With the destination buffer freed, the script does not run, so its message_box logs nothing.
    TSY_IPLFreeDstBuffer32();
    Run("message_box('ran', 'x')\n");
    EXPECT_EQ(Log(), "");
}

// Without single-buffer mode, writes go to the destination and getters read the source, so the
// script sees the old colour. The source and the flag stay unchanged.
TEST_F(LuaFilterHostTest, WithoutSingleBufferGettersSeeTheSource) {
    Canvas(1, 1, {0x1400, 0x2800, 0x3C00, 0xFF00});  // (20, 40, 60)
    RunOut("set_rgb(0, 0, 1, 1, 1)\nout(get_rgb(0, 0))\n");
    ExpectNear(Nums(Outs().at(0)), {20 * k, 40 * k, 60 * k});
    EXPECT_EQ(Src(0, 0), (std::vector<int>{20, 40, 60, 255}));
    EXPECT_EQ(g_engine.scriptSingleBuffer, 0);
}

TEST_F(LuaFilterHostTest, SingleBufferGettersSeeTheirOwnWritesAndTheSourceTakesTheResult) {
    Canvas(1, 1, {0x1400, 0x2800, 0x3C00, 0xFF00});
    // single_buffer(0) turns the mode on, because 0 is true in Lua. Getters then read back the
    // write, and the result is left in the source.
    RunOut("single_buffer(0)\nset_rgb(0, 0, 1, 0, 1)\nout(get_rgb(0, 0))\n");
    ExpectNear(Nums(Outs().at(0)), {1, 0, 1});
    EXPECT_EQ(Src(0, 0), (std::vector<int>{255, 0, 255, 255}));
    EXPECT_EQ(g_engine.scriptSingleBuffer, 1);
    // The next run clears it; nil and false switch it off.
    tessary_platform_clear_message_log();
    RunOut("out(get_rgb(0, 0))\nsingle_buffer(true)\nsingle_buffer(nil)\nset_rgb(0, 0, 0, 0, 0)\nout(get_rgb(0, 0))\n");
    const auto o = Outs();
    // After single_buffer(nil), set_rgb goes to the destination again, so the second out() still
    // reads the (1, 0, 1) that the last run left in the source.
    ExpectNear(Nums(o.at(1)), {1, 0, 1});
}

TEST_F(LuaFilterHostTest, FlushLoadsTheLayerAndRefreshesTheSource) {
    Canvas(2, 1, {0x1234, 0x5678, 0x9ABC, 0xFFFF});
    // flush() loads the layer from the destination and refills the source, so get_rgb sees the
    // write even without single-buffer mode.
    RunOut("set_rgb(1, 0, 1, 0, 0)\nflush()\nout(get_rgb(1, 0))\nerror('after flush')\n");
    ExpectNear(Nums(Outs().at(0)), {1, 0, 0});
    // The flushed layer keeps the change although the script failed.
    EXPECT_EQ(Layer(1, 0), (std::vector<uint16_t>{0xFF00, 0, 0, 0xFF00}));
    // The reload drops the low bytes of untouched pixels, keeping only the high bytes 0x12, 0x56,
    // 0x9A.
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1200, 0x5600, 0x9A00, 0xFF00}));
}

TEST_F(LuaFilterHostTest, MergeOpacityIsAWholeNumber) {
    struct Case {
        const char *opacity;
        bool full;
    };
    const std::vector<uint16_t> before = {0x1234, 0x5678, 0x9ABC, 0xFFFF};
    // Opacities 1 and 7 give a full merge, while 0.5, 0 and -3 do not.
    for (const Case c : {Case{"1", true}, Case{"7", true}, Case{"0.5", false}, Case{"0", false}, Case{"-3", false}}) {
        SCOPED_TRACE(c.opacity);
        // Each case starts from a fresh engine and an empty log, so Outs().at(0) is this case's
        // row.
        Reset();
        Canvas(2, 1, before);
        tessary_platform_clear_message_log();
        RunOut(std::string("set_rgba(0, 0, 0, 1, 0, 1)\nmerge(MERGE_NORMAL, ") + c.opacity +
               ")\nout(get_rgba(0, 0))\nerror('stop')\n");
        const std::vector<uint16_t> got = Layer(0, 0);
        if (c.full) {
            // An opaque image merged at full opacity replaces every pixel.
            EXPECT_EQ(got, (std::vector<uint16_t>{0, 0xFF00, 0, 0xFF00}));
            // Pixel (1, 0) was not written, but the merge rewrites it from the 8-bit buffer,
            // losing its low bytes.
            EXPECT_EQ(Layer(1, 0), (std::vector<uint16_t>{0x1200, 0x5600, 0x9A00, 0xFF00}));
        } else {
            // Opacity 0 scales the source alpha to (1 x 65535) >> 8 = 255: the
            // layer barely moves.
            for (int ch = 0; ch < 3; ++ch) EXPECT_LT(std::abs(got[ch] - before[ch]), 256) << ch;
        }
        // The source is refilled from the layer.
        ExpectNear(Nums(Outs().at(0)), {(got[0] >> 8) * k, (got[1] >> 8) * k, (got[2] >> 8) * k, (got[3] >> 8) * k});
    }
}

TEST_F(LuaFilterHostTest, MergeWithAnUnknownModeLeavesTheLayer) {
    Canvas(1, 1, {0x1234, 0x5678, 0x9ABC, 0xFFFF});
    // Modes 99 and -1 both leave the layer, low bytes included, and the closing error stops any
    // load.
    Run("set_rgba(0, 0, 0, 1, 0, 1)\nmerge(99, 1)\nmerge(-1, 1)\nerror('stop')\n");
    EXPECT_EQ(Layer(0, 0), (std::vector<uint16_t>{0x1234, 0x5678, 0x9ABC, 0xFFFF}));
}

TEST_F(LuaFilterHostTest, MaskValuesWrapAndRead) {
    Canvas(3, 1);
    // Values are scaled by 65535, truncated and wrapped into 16 bits. 0.5 gives 32767.5, then
    // 32767. 1.01 gives 66190, wrapped to 654. x = 5 is outside the 3-wide canvas, and
    // get_mask(-1, 0) reads 0.
    RunOut(
        "set_mask(0, 0, 0.5)\nset_mask(1, 0, 1.01)\nset_mask(2, 0, -0.5)\nset_mask(5, 0, 1)\n"
        "out(get_mask(0, 0), get_mask(1, 0), get_mask(-1, 0))\n");
    EXPECT_EQ(g_engine.mask[0], 32767);
    EXPECT_EQ(g_engine.mask[1], 654);
    EXPECT_EQ(g_engine.mask[2], 65536 - 32767);  // -32767 wraps
    ExpectNear(Nums(Outs().at(0)), {32767 / 65535.0, 654 / 65535.0, 0});
}

TEST_F(LuaFilterHostTest, ColoursAreTheHighBytesAsFractions) {
    Canvas(1, 1);
    TSY_SetColor(255, 128, 0);
    // The twelve values fill four banks of three channels in order, so bank 1 is (1, 2, 3) and
    // bank 4 is (253, 254, 255).
    TSY_SetColorBanks(1, 2, 3, 10, 20, 30, 100, 110, 120, 253, 254, 255);
    RunOut("out(get_color())\nout(get_color1())\nout(get_color2())\nout(get_color3())\nout(get_color4())\n");
    const auto o = Outs();
    ASSERT_EQ(o.size(), 5u);
    ExpectNear(Nums(o[0]), {1, 128 * k, 0});
    ExpectNear(Nums(o[1]), {1 * k, 2 * k, 3 * k});
    ExpectNear(Nums(o[2]), {10 * k, 20 * k, 30 * k});
    ExpectNear(Nums(o[3]), {100 * k, 110 * k, 120 * k});
    ExpectNear(Nums(o[4]), {253 * k, 254 * k, 1});
}

TEST_F(LuaFilterHostTest, BitOperationsWorkOnTruncated32BitIntegers) {
    Canvas(1, 1);
    // Values are truncated to 32-bit integers. -8 >> 1 keeps its sign and gives -4. A shift of 33
    // acts as 1, giving 2. 1 << 31 gives the signed minimum.
    RunOut(
        "out(bit_shfr(-8, 1), bit_shfl(1, 33), bit_shfr(-1, 31), bit_shfr(16, -1), bit_shfl(1, 31))\n"
        "out(bit_not(0), bit_not(-1.9), bit_and(-1.9, 255), bit_or(5.7, 8), bit_xor(5, 3), bit_and(0/0, -1))\n");
    const auto o = Outs();
    ASSERT_EQ(o.size(), 2u);
    // -1 mod 32 is 31: 16 >> 31 is 0.
    ExpectNear(Nums(o[0]), {-4, 2, -1, 0, -2147483648.0});
    // -1.9 truncates to -1, so not gives 0 and and-255 gives 255. 5.7 | 8 gives 13, and 5 ^ 3
    // gives 6. NaN becomes -2147483648, which and -1 keeps.
    ExpectNear(Nums(o[1]), {-1, 0, 255, 13, 6, -2147483648.0});
}

TEST_F(LuaFilterHostTest, SmallFunctionsAndTheStandardLibraries) {
    Canvas(1, 1);
    // progress and output_debug_string add no out rows, so only two rows appear. is_escape may
    // report either 0 or 1.
    RunOut(
        "progress(50)\n"
        "out(is_escape())\n"
        "output_debug_string('debug text\\n')\n"
        "out(type(io.open), type(os.time), type(debug.traceback), type(package.loaded), type(string.rep))\n"
        "message_box()\n");
    const auto o = Outs();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_TRUE(o[0] == std::vector<std::string>{"0"} || o[0] == std::vector<std::string>{"1"});
    EXPECT_EQ(o[1], (std::vector<std::string>{"function", "function", "function", "table", "function"}));
    EXPECT_NE(Log().find("\n: \n"), std::string::npos);  // a box without text or caption
}

}  // namespace
