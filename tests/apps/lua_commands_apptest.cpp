// The filter and paint commands: a Lua filter over a picture, a recorded
// paint script replayed into a painting, and their command-line errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "lua_commands.h"
#include "png_io.h"

using namespace tessary_host;

namespace {

// Each test writes its files under a prefix made from the process id and the test name, so tests
// and parallel runs never share files.
class LuaCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::TempDir() + "tsy_luacmd_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
        // A 4 x 2 picture: left half red, right half blue.
        Image8 img;
        img.width = 4;
        img.height = 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool left = x < 2;
                img.rgba.insert(img.rgba.end(), {uint8_t(left ? 200 : 0), 0, uint8_t(left ? 0 : 100), 255});
            }
        std::string why;
        ASSERT_TRUE(WritePng(Path("in.png"), img, why)) << why;
    }
    std::string Path(const std::string &name) const { return dir_ + name; }
    // Writes the script to filter.lua under the test's prefix and returns its path; a later call
    // overwrites the file.
    std::string Lua(const std::string &text) {
        const std::string p = Path("filter.lua");
        std::ofstream(p) << text;
        return p;
    }
    // Runs the command line in-process, with "tessary" as argv[0]. Standard output and errors
    // share one temporary file, which is read back into messages_ for failure reports.
    int Cli(std::vector<std::string> args) {
        args.insert(args.begin(), "tessary");
        std::vector<const char *> argv;
        for (const std::string &a : args) argv.push_back(a.c_str());
        FILE *sink = tmpfile();
        const int status = RunCli(static_cast<int>(argv.size()), argv.data(), sink, sink);
        rewind(sink);
        messages_.clear();
        char buf[512];
        while (fgets(buf, sizeof buf, sink)) messages_ += buf;
        fclose(sink);
        return status;
    }
    // A read failure is recorded as a non-fatal failure, and an empty image is returned.
    Image8 Out() {
        Image8 img;
        std::string why;
        EXPECT_TRUE(ReadPng(Path("out.png"), img, why)) << why;
        return img;
    }
    // Returns the pixel's channels as ints, so a mismatch prints numbers rather than raw bytes.
    static std::vector<int> Px(const Image8 &img, int x, int y) {
        const uint8_t *p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::string dir_, messages_;
};

TEST_F(LuaCommandsTest, FilterRunsTheScriptOverThePicture) {
    // Slider 1 = 500 reaches the script as 0.5. The left pixel's red becomes 255 - 200 = 55 and
    // its green 0.5 x 255 = 127.5, which is expected as 127. The right pixel's red becomes 255,
    // and its blue of 100 is kept.
    const std::string lua =
        Lua("for y = 0, height - 1 do for x = 0, width - 1 do\n"
            "  local r, g, b = get_rgb(x, y)\n"
            "  set_rgb(x, y, 1 - r, sliderVal1, b)\n"
            "end end\n");
    ASSERT_EQ(Cli({"filter", Path("in.png"), Path("out.png"), "--script", lua, "--slider", "1=500"}), 0) << messages_;
    const Image8 out = Out();
    ASSERT_EQ(out.width, 4);
    EXPECT_EQ(Px(out, 0, 0), (std::vector<int>{55, 127, 0, 255}));
    EXPECT_EQ(Px(out, 3, 1), (std::vector<int>{255, 127, 100, 255}));
}

TEST_F(LuaCommandsTest, FilterReportsAScriptErrorWithStatus3) {
    // The unclosed call is a syntax error, so the command must exit with kExitScript and write no
    // out.png.
    const std::string lua = Lua("set_rgb(0, 0,\n");
    EXPECT_EQ(Cli({"filter", Path("in.png"), Path("out.png"), "--script", lua}), kExitScript);
    EXPECT_NE(access(Path("out.png").c_str(), F_OK), 0);
}

TEST_F(LuaCommandsTest, PaintReplaysTheRecordedScriptOnABlankCanvas) {
    // One thick black stroke across the middle, recorded from the picture's size.
    const std::string lua =
        Lua("paint_open(1)\n"
            "paint_select_brush(1, 3, 100)\n"
            "paint_brush_color(0, 0, 0)\n"
            "paint_stroke_start(0, 1)\n"
            "paint_stroke_pos(0, 1, 1)\n"
            "paint_stroke_pos(width - 1, 1, 1)\n"
            "paint_stroke_stop()\n"
            "paint_close()\n");
    // --keep-script keeps the recorded file as kept.srp for the header check below.
    ASSERT_EQ(Cli({"paint", Path("in.png"), Path("out.png"), "--script", lua, "--keep-script", Path("kept.srp"),
                   "--background", "white", "--quiet"}),
              0)
        << messages_;
    const Image8 out = Out();
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 2);
    // The photo is not in the painting: only the stroke on white.
    EXPECT_LT(Px(out, 1, 1)[0], 100);
    std::ifstream kept(Path("kept.srp"), std::ios::binary);
    std::string first;
    // getline stops at the LF and keeps the CR, so the CR LF header line reads back as "1554\r".
    std::getline(kept, first);
    EXPECT_EQ(first, "1554\r");
}

TEST_F(LuaCommandsTest, PaintWithoutARecordingFails) {
    // The script never calls paint_open, so the command must fail and name that function in its
    // messages.
    const std::string lua = Lua("-- records nothing\n");
    EXPECT_EQ(Cli({"paint", Path("in.png"), Path("out.png"), "--script", lua}), kExitScript);
    EXPECT_NE(messages_.find("paint_open"), std::string::npos) << messages_;
}

TEST_F(LuaCommandsTest, ShippedExamplesRunOnASmallPicture) {
    // A 48 x 32 picture: a bright disc on a dark ground, so that there are edges.
    Image8 img;
    img.width = 48;
    img.height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            // A disc of radius 10 centred at (20, 16).
            const bool in = (x - 20) * (x - 20) + (y - 16) * (y - 16) < 100;
            img.rgba.insert(img.rgba.end(),
                            {uint8_t(in ? 230 : 30), uint8_t(in ? 180 : 40), uint8_t(in ? 40 : 90), 255});
        }
    std::string why;
    ASSERT_TRUE(WritePng(Path("in.png"), img, why)) << why;
    // The examples directory comes from the TSY_HOST_EXAMPLES build definition.
    const std::string examples = std::string(TSY_HOST_EXAMPLES) + "/lua/";
    for (const char *filter : {"colour_adjust.lua", "edge_glow.lua"}) {
        SCOPED_TRACE(filter);
        ASSERT_EQ(Cli({"filter", Path("in.png"), Path("out.png"), "--script", examples + filter}), 0) << messages_;
        const Image8 out = Out();
        // For filters the test only checks that the output differs from the input.
        EXPECT_NE(out.rgba, img.rgba);
    }
    ASSERT_EQ(Cli({"paint", Path("in.png"), Path("out.png"), "--script", examples + "painter.lua", "--quiet"}), 0)
        << messages_;
    // The painting shows the disc's colour inside and the ground's outside.
    const Image8 out = Out();
    // (20, 16) is the disc's centre, where red is 230; (44, 3) is ground, where red is 30.
    EXPECT_GT(Px(out, 20, 16)[0], 150);
    EXPECT_LT(Px(out, 44, 3)[0], 100);
}

TEST_F(LuaCommandsTest, CommandLineErrors) {
    const std::string lua = Lua("");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Missing output, missing output path, slider index 7 (the filter has six sliders, counted
    // from 1), a non-numeric slider value, --seed for filter and --flag 0 for paint are usage
    // errors. A missing picture is a failure, and a missing script gets the script status.
    const std::vector<Case> cases = {
        {{"filter", Path("in.png"), Path("out.png")}, kExitUsage},
        {{"filter", Path("in.png"), "--script", lua}, kExitUsage},
        {{"filter", Path("in.png"), Path("out.png"), "--script", lua, "--slider", "7=1"}, kExitUsage},
        {{"filter", Path("in.png"), Path("out.png"), "--script", lua, "--slider", "1=x"}, kExitUsage},
        {{"filter", Path("in.png"), Path("out.png"), "--script", lua, "--seed", "1"}, kExitUsage},
        {{"paint", Path("in.png"), Path("out.png"), "--script", lua, "--flag", "0"}, kExitUsage},
        {{"filter", Path("absent.png"), Path("out.png"), "--script", lua}, kExitFailure},
        {{"filter", Path("in.png"), Path("out.png"), "--script", Path("absent.lua")}, kExitScript},
    };
    for (const Case &c : cases) {
        // Each case is labelled with its last argument.
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        EXPECT_EQ(Cli(c.args), c.status) << messages_;
    }
}

}  // namespace
