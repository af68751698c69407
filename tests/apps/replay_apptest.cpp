// Replaying scripts on the engine, the command line, and the end-to-end
// comparison with a stored reference picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli.h"
#include "engine_calls.h"
#include "paint_script.h"
#include "png_io.h"
#include "replay.h"

// The --update-reference option sets this. When it is true, the EndToEnd tests rewrite their
// reference pictures instead of comparing against them.
extern bool g_updateReference;

using namespace tessary_host;

namespace {

// This is the same six-line header as the reader tests, so body lines are numbered from 7 in the
// warnings checked below.
const std::vector<std::string> kHeader = {"1554", "Description", "1", " ", "RandomSeed", "42"};

// Unlike the reader tests, ScriptEnd is always appended here, so a replayed script never draws the
// missing-ScriptEnd warning.
std::string Script(const std::vector<std::string> &body) {
    std::string s;
    for (const std::string &l : kHeader) s += l + "\r\n";
    for (const std::string &l : body) s += l + "\r\n";
    return s + "ScriptEnd\r\n";
}

struct Outcome {
    Image8 picture;
    std::vector<std::pair<int, std::string>> warnings;
    ReplayStats stats;
    bool ok = false;
    std::string error;

    // Pixels are stored row by row at 4 bytes each. For example, (2, 1) in a picture 8 wide starts
    // at byte (1 x 8 + 2) x 4 = 40. Callers keep x and y inside the picture.
    const uint8_t *At(int x, int y) const { return &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4]; }
    // A warning matches only when both its line number and a piece of its text agree.
    bool Warned(int line, const std::string &words) const {
        for (const auto &w : warnings)
            if (w.first == line && w.second.find(words) != std::string::npos) return true;
        return false;
    }
    // Replay reports engine calls this build lacks as warnings with this wording. Tests check it
    // to skip pixel checks rather than fail them.
    bool MissingEngine() const {
        for (const auto &w : warnings)
            if (w.second.find("this build of the engine has no") != std::string::npos) return true;
        return false;
    }
};

// The table is loaded again for every replay; a load failure is recorded but the table is still
// returned.
PresetTable ShippedPresets() {
    PresetTable t;
    std::string error;
    EXPECT_TRUE(LoadPresets(std::string(TSY_HOST_DATA_DIR) + "/brushes.txt", t, error)) << error;
    return t;
}

// A parse failure is recorded without stopping, and the replay still runs on what was read. The
// sink lambda captures r by reference, which is valid because r outlives the call. The qualified
// name is needed because this helper hides tessary_host::Replay.
Outcome Replay(const std::string &text, ReplayOptions options = {}) {
    Outcome r;
    PaintScript script;
    Diagnostic d;
    EXPECT_TRUE(ParsePaintScript(text, script, d)) << d.line << ": " << d.message;
    ReplaySink sink;
    sink.warn = [&](int line, const std::string &m) { r.warnings.emplace_back(line, m); };
    r.ok = tessary_host::Replay(script, ShippedPresets(), options, sink, r.picture, r.stats, r.error);
    return r;
}

// Only the canvas size is set here; every other option keeps its default.
ReplayOptions Size(int w, int h) {
    ReplayOptions o;
    o.width = w;
    o.height = h;
    return o;
}

// GTEST_SKIP ends the test body, so it is used after ok is asserted and before pixel checks that
// need the engine's calls.
#define SKIP_WITHOUT_ENGINE(run)                                         \
    if ((run).MissingEngine())                                           \
    GTEST_SKIP() << "the engine this host is built against lacks calls " \
                    "this test needs"

// Only red, green and blue are compared, and the tolerance applies to each channel separately.
void ExpectPixel(const Outcome &r, int x, int y, int red, int green, int blue, int tolerance = 0) {
    const uint8_t *p = r.At(x, y);
    EXPECT_NEAR(p[0], red, tolerance) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(p[1], green, tolerance) << "(" << x << ", " << y << ")";
    EXPECT_NEAR(p[2], blue, tolerance) << "(" << x << ", " << y << ")";
}

}  // namespace

TEST(Replay, EmptyScriptGivesTheBackground) {
    ReplayOptions o = Size(6, 4);
    o.hasBackgroundColor = true;
    // Traced for 0x10: 16 x 256 = 4096 inside the engine, and the high byte of 4096 gives 16 back.
    o.background[0] = 0x10, o.background[1] = 0x20, o.background[2] = 0x30;
    Outcome r = Replay(Script({}), o);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.picture.width, 6);
    ASSERT_EQ(r.picture.height, 4);
    // Background colours widen by x 256 and narrow by the high byte: exact.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ExpectPixel(r, x, y, 0x10, 0x20, 0x30);
}

TEST(Replay, BackgroundImageSetsTheCanvasSize) {
    Image8 img;
    img.width = 3;
    img.height = 2;
    // The last pixel is colour 1, 2, 3 with alpha 0.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255, 50, 60, 70, 255, 1, 2, 3, 0};
    const std::string path = ::testing::TempDir() + "tessary_background.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, img, error)) << error;
    ReplayOptions o;
    o.backgroundImage = path;
    // No size is given in the options, so the canvas takes the image's 3 x 2.
    Outcome r = Replay(Script({}), o);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.picture.width, 3);
    ASSERT_EQ(r.picture.height, 2);
    ExpectPixel(r, 0, 0, 255, 0, 0);
    ExpectPixel(r, 1, 1, 50, 60, 70);
    ExpectPixel(r, 2, 1, 255, 255, 255);  // a transparent image pixel shows the white under it
    remove(path.c_str());
}

TEST(Replay, MissingBackgroundImageIsAnError) {
    ReplayOptions o;
    o.backgroundImage = "/nonexistent/background.png";
    Outcome r = Replay(Script({}), o);
    EXPECT_FALSE(r.ok);
    // The error names the image's path, so a user can see which file failed.
    EXPECT_NE(r.error.find("/nonexistent/background.png"), std::string::npos);
}

TEST(Replay, UnsupportedCommandsWarnWithTheirLineAndTheReplayGoesOn) {
    std::vector<std::string> body = {"Rectangle", "1", "2", "3", "4", "5", "6", "7", "8", "Flood Fill"};
    for (int i = 0; i < 7; ++i) body.push_back("0");
    body.insert(body.end(), {"SetColor", "0", "0", "0", "FillPage"});
    Outcome r = Replay(Script(body), Size(8, 8));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Warned(7, "'Rectangle' is not supported"));
    EXPECT_TRUE(r.Warned(16, "'Flood Fill' is not supported"));
    SKIP_WITHOUT_ENGINE(r);
    ExpectPixel(r, 4, 4, 0, 0, 0);  // the fill after them happened
}

TEST(Replay, RepeatedWarningsAreSummarised) {
    std::vector<std::string> body;
    // Six DrawStop commands are replayed with no stroke open, each one eligible to warn. The count
    // below covers every message that names DrawStop.
    for (int i = 0; i < 6; ++i) body.insert(body.end(), {"DrawStop", "1"});
    Outcome r = Replay(Script(body), Size(4, 4));
    ASSERT_TRUE(r.ok);
    int about = 0;
    for (const auto &w : r.warnings)
        if (w.second.find("DrawStop") != std::string::npos) ++about;
    EXPECT_EQ(about, 4);  // three warnings and the note that more are not shown
}

TEST(Replay, FillPageThroughARectangularSelection) {
    // The final MaskRectangle argument of 0 is the mode, as the odd-commands test below shows by
    // warning for mode 7.
    Outcome r = Replay(Script({"MaskRectangle", "2", "1", "6", "3", "0", "SetColor", "200", "100", "50", "FillPage"}),
                       Size(8, 5));
    ASSERT_TRUE(r.ok);
    SKIP_WITHOUT_ENGINE(r);
    // Pixel centres x + 0.5 in [2, 6) and y + 0.5 in [1, 3): columns 2..5, rows 1..2.
    // The fill's alpha is 255 x 256 = 65280, so the white background may show by one step.
    ExpectPixel(r, 2, 1, 200, 100, 50, 1);
    ExpectPixel(r, 5, 2, 200, 100, 50, 1);
    ExpectPixel(r, 1, 1, 255, 255, 255);
    ExpectPixel(r, 6, 2, 255, 255, 255);
    ExpectPixel(r, 3, 0, 255, 255, 255);
    ExpectPixel(r, 3, 3, 255, 255, 255);
}

// MaskOn with 0 turns the selection off, so the second fill covers the rectangle as well.
TEST(Replay, MaskInvertAndMaskOff) {
    // Select a rectangle, invert: the fill lands outside it. Then with the mask
    // off a second fill covers everything.
    Outcome r = Replay(
        Script({"MaskRectangle", "0", "0", "2", "2", "0", "MaskInvert", "SetColor", "0", "0", "255", "FillPage"}),
        Size(4, 4));
    ASSERT_TRUE(r.ok);
    SKIP_WITHOUT_ENGINE(r);
    ExpectPixel(r, 0, 0, 255, 255, 255);
    ExpectPixel(r, 3, 3, 0, 0, 255, 1);
    Outcome off = Replay(
        Script({"MaskRectangle", "0", "0", "2", "2", "0", "MaskOn", "0", "SetColor", "0", "0", "255", "FillPage"}),
        Size(4, 4));
    ExpectPixel(off, 3, 3, 0, 0, 255, 1);
    ExpectPixel(off, 0, 0, 0, 0, 255, 1);
}

TEST(Replay, HardDabPaintsTheExactColour) {
    // Hard round preset at size 5, full pressure: a disc of full coverage
    // around (10, 10); plain paint of an opaque colour onto a transparent
    // paint layer keeps the colour exactly.
    Outcome r = Replay(Script({"SelectBrush", "1", "5", "0", "SetColor", "255", "0", "0", "Dab", "10", "10", "1"}),
                       Size(20, 20));
    ASSERT_TRUE(r.ok);
    SKIP_WITHOUT_ENGINE(r);
    EXPECT_EQ(r.stats.dabs, 1);
    ExpectPixel(r, 10, 10, 255, 0, 0);
    // Both the far corner and the point five pixels right of the centre lie outside the disc and
    // keep the white background.
    ExpectPixel(r, 0, 0, 255, 255, 255);
    ExpectPixel(r, 15, 10, 255, 255, 255);
}

TEST(Replay, StrokeMarkersAreNotPositions) {
    // The recorder's start and end markers hold (0, 0); they must not pull the
    // stroke to the corner.
    Outcome r = Replay(
        Script({"SelectBrush", "1", "3", "0", "SetColor", "0", "0",           "0",  "DrawStart", "20", "10", "-1",
                "SmoothPlot2", "0", "0", "0", "1",        "0", "SmoothPlot2", "30", "10",        "1",  "0",  "0",
                "SmoothPlot2", "0", "0", "0", "0",        "1", "DrawStop",    "1"}),
        Size(40, 20));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stats.strokes, 1);
    EXPECT_GT(r.stats.dabs, 5);  // 10 pixels at a spacing of max(1, 0.15 x 3) = 1
    SKIP_WITHOUT_ENGINE(r);
    ExpectPixel(r, 25, 10, 0, 0, 0);
    ExpectPixel(r, 1, 1, 255, 255, 255);
    ExpectPixel(r, 10, 10, 255, 255, 255);
}

TEST(Replay, ZeroPressureLeavesNoMark) {
    // Pressure 0 on the Dab means no dab is counted at all, not just an invisible one.
    Outcome r = Replay(Script({"SelectBrush", "1", "8", "0", "Dab", "5", "5", "0"}), Size(10, 10));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stats.dabs, 0);
}

// The page is filled black first. Preset 6 at size 6 then erases a spot at (10, 10) back to the
// white background, while (2, 2) stays black.
TEST(Replay, EraserShowsTheBackground) {
    Outcome r =
        Replay(Script({"SetColor", "0", "0", "0", "FillPage", "SelectBrush", "6", "6", "0", "Dab", "10", "10", "1"}),
               Size(20, 20));
    ASSERT_TRUE(r.ok);
    SKIP_WITHOUT_ENGINE(r);
    ExpectPixel(r, 10, 10, 255, 255, 255, 1);
    ExpectPixel(r, 2, 2, 0, 0, 0, 1);
}

TEST(Replay, OddCommandsWarnAndNeverCrash) {
    // Traced lines: SelectBrush 99 on 7, SmoothPlot2 on 11, SetColor on 17, MaskRectangle with
    // mode 7 on 21, Spline on 27 with huge values on 28 to 35, and DrawStart on 36 left open until
    // the end. Each must warn, and the replay must still succeed.
    Outcome r = Replay(Script({"SelectBrush", "99",     "0",   "0", "SmoothPlot2",
                               "5",           "5",      "1",   "0", "0",
                               "SetColor",    "1",      "2",   "3", "MaskRectangle",
                               "0",           "0",      "4",   "4", "7",
                               "Spline",      "-50",    "-40", "3", "4",
                               "1e+15",       "-1e+15", "1",   "1", "DrawStart",
                               "1",           "1",      "-1"}),
                       Size(16, 16));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.Warned(7, "no brush preset 99"));
    EXPECT_TRUE(r.Warned(11, "without 'DrawStart'"));
    EXPECT_TRUE(r.Warned(17, "inside the stroke"));
    EXPECT_TRUE(r.Warned(21, "mode must be 0, 1 or 2"));
    EXPECT_TRUE(r.Warned(36, "has no 'DrawStop'"));
}

// Runs the program; returns its status and everything it printed.
struct CliRun {
    // The status stays -1 when a temporary stream cannot be opened, since RunCli then never runs.
    int status = -1;
    std::string out, err;
};

// RunCli leaves the position at the end of what it wrote, so the stream is rewound before reading.
// Afterwards it is closed, so each stream can be read only once.
std::string Slurp(FILE *f) {
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

// The pointers in argv stay valid because args outlives the call. RunCli writes to the two
// temporary streams, keeping the program's output apart from the test runner's own.
CliRun RunTessary(const std::vector<std::string> &args) {
    std::vector<const char *> argv = {"tessary"};
    for (const std::string &a : args) argv.push_back(a.c_str());
    FILE *out = tmpfile(), *err = tmpfile();
    CliRun r;
    if (!out || !err) return r;
    r.status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Binary mode keeps CR LF pairs and every byte as given. The temporary stream closes at the end of
// the statement, so the file is complete before the path is returned.
std::string WriteTemp(const std::string &name, const std::string &text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

bool FileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Edges of the hard round brush and of mask shapes are anti-aliased: a black
// stroke on white holds many grey levels, not just full and empty pixels.
TEST(Pictures, HardEdgesAreAntiAliased) {
    const struct {
        const char *name;
        std::vector<std::string> body;
    } kCases[] = {
        {"hard round curve",
         {"SelectBrush", "1",  "14", "0", "SetColor", "0", "0",           "0",  "DrawStart", "8", "30", "-1",
          "SmoothPlot2", "8",  "30", "1", "0",        "0", "SmoothPlot2", "30", "12",        "1", "0",  "0",
          "SmoothPlot2", "52", "34", "1", "0",        "0", "DrawStop",    "1"}},
        {"elliptic mask", {"MaskEllipse", "5", "5", "55", "35", "0", "SetColor", "0", "0", "0", "FillPage"}},
    };
    for (const auto &k : kCases) {
        Outcome r = Replay(Script(k.body), Size(60, 40));
        ASSERT_TRUE(r.ok) << k.name;
        std::set<int> greys;
        // Only the red channel is collected: black strokes on white keep the three channels level,
        // so red alone shows the grey levels.
        for (size_t i = 0; i < r.picture.rgba.size(); i += 4) greys.insert(r.picture.rgba[i]);
        EXPECT_GE(greys.size(), 12u) << k.name << ": the edge has only " << greys.size() << " grey levels";
    }
}

// Density thins a grainy stroke: the chalk covers fewer pixels as it falls,
// and at 0 paints nothing.
TEST(Pictures, DensityThinsTheChalk) {
    long covered[4];
    const char *densities[4] = {"100", "50", "25", "0"};
    for (int k = 0; k < 4; ++k) {
        // Each run differs only in SetBrushDensity, with the chalk preset 3 drawing the same
        // horizontal line.
        Outcome r = Replay(Script({"SelectBrush", "3", "20", "0", "SetColor", "0", "0", "0", "SetBrushDensity",
                                   densities[k], "Line2", "10", "20", "70", "20"}),
                           Size(80, 40));
        ASSERT_TRUE(r.ok);
        covered[k] = 0;
        // A pixel counts as covered when its red is below 128.
        for (size_t i = 0; i < r.picture.rgba.size(); i += 4) covered[k] += r.picture.rgba[i] < 128;
    }
    EXPECT_GT(covered[0], 500);
    // Each step down in density must cut coverage by at least a tenth of the step before. For
    // example, 1000 covered pixels at 100 would require fewer than 900 at 50.
    EXPECT_LT(covered[1], covered[0] * 9 / 10);
    EXPECT_LT(covered[2], covered[1] * 9 / 10);
    EXPECT_EQ(covered[3], 0);
}

// The chalk reads as chalk on paper: the paper's valleys, fixed to the
// canvas, stay light inside the stroke, and a second stroke over the first
// leaves the same valleys light.
TEST(Pictures, ChalkLeavesThePaperValleys) {
    // The share is the fraction of the 40 x 10 window, columns 20 to 59 and rows 15 to 24 inside
    // the stroke, whose red is above 64.
    auto lightShare = [](const Outcome &r) {
        int light = 0, all = 0;
        for (int y = 15; y < 25; ++y)
            for (int x = 20; x < 60; ++x, ++all) light += r.At(x, y)[0] > 64;
        return static_cast<double>(light) / all;
    };
    const std::vector<std::string> once = {"SelectBrush", "3",     "20", "0",  "SetColor", "0", "0",
                                           "0",           "Line2", "10", "20", "70",       "20"};
    std::vector<std::string> twice = once;
    // The second line runs back the other way, one pixel off at each end, over the first.
    twice.insert(twice.end(), {"Line2", "70", "21", "10", "19"});
    const Outcome a = Replay(Script(once), Size(80, 40)), b = Replay(Script(twice), Size(80, 40));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_GT(lightShare(a), 0.08);
    EXPECT_LT(lightShare(a), 0.70);
    EXPECT_GT(lightShare(b), lightShare(a) * 0.35) << "the valleys must stay where the paper has them";
}

// Without SetColorBanks the wet mix paints with shades of its own colour.
TEST(Pictures, WetMixWithoutBanksPaintsItsColour) {
    Outcome r =
        Replay(Script({"SelectBrush", "5", "20", "0", "SetColor", "40", "160", "40", "Line2", "10", "20", "70", "20"}),
               Size(80, 40));
    ASSERT_TRUE(r.ok);
    const uint8_t *p = r.At(40, 20);
    EXPECT_GT(p[1], p[0] + 40) << "the stroke should be green";
    EXPECT_GT(p[1], p[2] + 40);
    // The banks are three RGB triples, with bank k at index 3k. For green 160, the darker bank is
    // 160 x 45 / 100 = 72 and the lighter is 160 + 95 x 45 / 100 = 202, in integer arithmetic.
    int banks[12];
    const int green[3] = {40, 160, 40};
    DefaultBanks(green, banks);
    EXPECT_EQ(banks[3 + 1], 160);                           // bank 1 is the colour itself
    EXPECT_EQ(banks[1], 160 * 45 / 100);                    // bank 0 darker
    EXPECT_EQ(banks[6 + 1], 160 + (255 - 160) * 45 / 100);  // bank 2 lighter
}

// A stroke of many points is painted as its points arrive; its dabs follow
// the path however long it is.
TEST(Pictures, LongStrokeIsPaintedPieceByPiece) {
    std::vector<std::string> body = {"SelectBrush", "1", "4", "0", "DrawStart", "2", "5", "-1"};
    // The 3000 points form 15 rows of 200. x runs from 2 to 61.7 in steps of 0.3, and the rows sit
    // 2 apart, from y 5 to y 33.
    for (int i = 0; i < 3000; ++i) {
        const double x = 2 + (i % 200) * 0.3, y = 5 + (i / 200) * 2;
        body.insert(body.end(), {"SmoothPlot2", std::to_string(x), std::to_string(y), "1", "0", "0"});
    }
    body.insert(body.end(), {"DrawStop", "1"});
    Outcome r = Replay(Script(body), Size(64, 40));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stats.strokes, 1);
    EXPECT_GT(r.stats.dabs, 800);  // about 15 rows of 60 pixels at one dab a pixel
    // No SetColor precedes the stroke, yet both the first row at y 5 and the last at y 33 are
    // expected near black, within 60.
    ExpectPixel(r, 30, 5, 0, 0, 0, 60);
    ExpectPixel(r, 30, 33, 0, 0, 0, 60);
}

TEST(CommandLine, TrialsOfEveryOptionAndError) {
    const std::string dir = ::testing::TempDir();
    // The source directory macro is a string literal, so the file's path is joined to it at
    // compile time.
    const std::string good = TSY_HOST_SOURCE_DIR "/fuzz/corpus/paint_script/good.srp";
    const std::string out = dir + "tessary_trial.png";
    // This script starts with a byte-order mark before its header.
    const std::string bom = WriteTemp("tessary_bom.srp", "\xEF\xBB\xBF" + Script({"SetColor", "1", "2", "3"}));
    // This file holds 13 bytes that are not a paint script, used to check that the error message
    // quotes them only in printable form.
    const std::string binary = WriteTemp("tessary_binary.srp", std::string("\x89PNG\r\n\x1a\n\x1b[2J\xff", 13));
    const std::string header =
        WriteTemp("tessary_header.srp", "1554\nDescription\n1\ntessary size=12x9 background=Paper\nScriptEnd\n");
    const std::string badHeader =
        WriteTemp("tessary_bad_header.srp", "1554\nDescription\n1\ntessary background=mauve\nScriptEnd\n");
    const std::string unreadablePng = WriteTemp("tessary_not_png.png", "hello");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *words;   // expected in what the program printed
        // This defaults to false, so only the cases that set it expect the picture file to be
        // written.
        bool wrote = false;  // `out` must exist afterwards
    } cases[] = {
        {"help", {"--help"}, kExitOk, "SYNOPSIS"},
        {"help command", {"help"}, kExitOk, "EXIT STATUS"},
        {"replay help", {"replay", "--help"}, kExitOk, "--threads N"},
        {"version", {"--version"}, kExitOk, "tessary "},
        {"short version", {"-V"}, kExitOk, "tessary "},
        {"presets", {"presets"}, kExitOk, "hard round"},
        {"presets of a missing table", {"presets", "--brushes", "/nonexistent/b.txt"}, kExitInput, "no such file"},
        {"no command", {}, kExitUsage, "no command"},
        {"unknown command", {"smudge"}, kExitUsage, "unknown command 'smudge'"},
        {"binary command", {"p\x1b[2Jx"}, kExitUsage, "unknown command 'p?[2Jx'"},
        {"no script", {"replay", "-o", out}, kExitUsage, "needs a script"},
        {"no output", {"replay", good}, kExitUsage, "-o OUT.png"},
        {"bad size", {"replay", good, "--size", "12", "-o", out}, kExitUsage, "WxH"},
        {"bad seed", {"replay", good, "--seed", "1.5", "-o", out}, kExitUsage, "--seed"},
        {"bad threads", {"replay", good, "--threads=0", "-o", out}, kExitUsage, "--threads"},
        {"bad depth", {"replay", good, "--depth", "12", "-o", out}, kExitUsage, "8 or 16"},
        {"unknown option", {"replay", good, "--fast", "-o", out}, kExitUsage, "unknown option '--fast'"},
        {"value for a switch", {"replay", good, "--quiet=yes", "-o", out}, kExitUsage, "takes no value"},
        {"two scripts", {"replay", good, "b.srp", "-o", out}, kExitUsage, "more than one script"},
        {"option without value", {"replay", good, "-o"}, kExitUsage, "needs a file name"},
        {"bad colour", {"replay", good, "--background", "mauve", "-o", out}, kExitUsage, "is not a colour"},
        {"jpeg name refused before painting", {"replay", good, "-o", dir + "x.jpeg"}, kExitUsage, "cannot write JPEG"},
        {"tiff name refused", {"replay", good, "-o", dir + "x.TIFF"}, kExitUsage, "cannot write TIFF"},
        {"depth 16 for png only", {"replay", good, "--depth=16", "-o", dir + "x.jpg"}, kExitUsage, "PNG pictures only"},
        {"webp refused", {"replay", good, "-o", dir + "x.webp"}, kExitUsage, "cannot write WebP"},
        {"unknown extension", {"replay", good, "-o", dir + "x.bmpx"}, kExitUsage, "end it in .png"},
        {"missing output folder", {"replay", good, "-o", "/nonexistent/x.png"}, kExitFailure, "does not exist"},
        {"output is a folder", {"replay", good, "-o", dir + "."}, kExitUsage, "end it in .png"},
        {"output names a folder", {"replay", good, "-o", "/tmp/"}, kExitUsage, "end it in .png"},
        {"missing script", {"replay", "/nonexistent/a.srp", "-o", out}, kExitInput, "no such file"},
        {"script is a folder", {"replay", "/tmp", "-o", out}, kExitInput, "is a folder"},
        {"binary script", {"replay", binary, "-o", out}, kExitScript, "expected the header line 1554, found '?PNG'"},
        {"missing preset table",
         {"replay", good, "--brushes", "/nonexistent/b.txt", "-o", out},
         kExitInput,
         "no such file"},
        {"missing background image",
         {"replay", good, "--background", "/nonexistent/b.png", "-o", out},
         kExitInput,
         "no such file"},
        {"background not a picture",
         {"replay", good, "--background", unreadablePng, "-o", out},
         kExitInput,
         "is not a PNG picture"},
        {"malformed script",
         {"replay", TSY_HOST_SOURCE_DIR "/fuzz/corpus/paint_script/missing_argument.srp", "-o", out},
         kExitScript,
         "missing_argument.srp:10: error: 'SetColor' (line 7) needs 3 arguments"},
        {"bad header colour", {"replay", badHeader, "-o", out}, kExitScript, ":4: error: the host header's background"},
        {"byte-order mark", {"replay", bom, "--size=8x8", "-o" + out}, kExitOk, "", true},
        {"equals forms",
         {"replay", good, "--size=16x8", "--background=SKY", "--seed=4", "--output=" + out},
         kExitOk,
         "",
         true},
        {"time as json", {"replay", good, "--size", "8x8", "--time=json", "-o", out}, kExitOk, "\"dabs\":", true},
        {"verbose", {"replay", good, "--size", "8x8", "--verbose", "-o", out}, kExitOk, "tessary: writing", true},
        {"host header", {"replay", header, "-o", out}, kExitOk, "", true},
    };
    // The output is removed before each run, so wrote reflects that run alone. Every error byte
    // must be a newline or printable, which holds even for the cases that quote binary input.
    for (const Case &c : cases) {
        remove(out.c_str());
        const CliRun r = RunTessary(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ":\n" << r.err;
        EXPECT_NE((r.out + r.err).find(c.words), std::string::npos) << c.name << ":\n" << r.out << r.err;
        EXPECT_EQ(FileExists(out), c.wrote) << c.name;
        for (char ch : r.err) {
            const unsigned char u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u == '\n' || (u >= 32 && u != 127)) << c.name << ": raw byte " << int(u);
        }
    }
    // Other formats go through the engine's writers, by extension in any case.
    const std::string jpg = dir + "tessary_trial.JPG";
    remove(jpg.c_str());
    // The upper-case .JPG goes through the engine's writers, since extensions match in any case.
    EXPECT_EQ(RunTessary({"replay", good, "--size", "8x8", "-o", jpg}).status, kExitOk);
    EXPECT_TRUE(FileExists(jpg));
    remove(jpg.c_str());

    // The host header gave the canvas size and background.
    Image8 img;
    std::string error;
    remove(out.c_str());
    // With no --size or --background given, both come from the script's host header.
    ASSERT_EQ(RunTessary({"replay", header, "-o", out}).status, kExitOk);
    ASSERT_TRUE(ReadPng(out, img, error)) << error;
    EXPECT_EQ(img.width, 12);
    EXPECT_EQ(img.height, 9);
    EXPECT_EQ(img.rgba[0], 245);  // paper
    remove(out.c_str());
}

TEST(CommandLine, PictureOnStandardOutputAndSixteenBits) {
    const std::string good = TSY_HOST_SOURCE_DIR "/fuzz/corpus/paint_script/good.srp";
    // With "-o -" the picture goes to standard output, and bytes 1 to 3 of the PNG signature spell
    // PNG.
    const CliRun r = RunTessary({"replay", good, "--size", "10x6", "--background", "10,128,255", "-o", "-"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    ASSERT_GT(r.out.size(), 8u);
    EXPECT_EQ(r.out.substr(1, 3), "PNG");
    const std::string path = WriteTemp("tessary_stdout.png", r.out);
    Image8 img;
    std::string error;
    ASSERT_TRUE(ReadPng(path, img, error)) << error;
    EXPECT_EQ(img.width, 10);

    // 16 bits: the IHDR holds depth 16; a colour c x 256 is written as c x 257.
    const std::string deep = ::testing::TempDir() + "tessary_deep.png";
    ASSERT_EQ(
        RunTessary({"replay", good, "--size", "4x4", "--background", "10,128,255", "--depth", "16", "-o", deep}).status,
        kExitOk);
    std::ifstream in(deep, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The PNG signature and IHDR header end before byte 33, so the depth at byte 24 and the colour
    // type at byte 25 are both present.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 16);  // bit depth
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 2);   // RGB: the picture is opaque
    remove(deep.c_str());
    remove(path.c_str());
}

TEST(CommandLine, PictureIsIdenticalForEveryThreadCount) {
    // Large dabs (over 35 rows) and large blend-buffer mixes run in parallel.
    const std::string script = WriteTemp(
        "tessary_threads.srp",
        Script({"SelectBrush", "5",  "80",          "0", "SetColor", "200", "60",    "40", "Line2", "10",  "60",
                "150",         "70", "SelectBrush", "3", "60",       "0",   "Line2", "10", "30",    "150", "100",
                "SelectBrush", "4",  "70",          "0", "Line2",    "80",  "10",    "90", "110"}));
    // The thread count alone must never change the picture.
    std::string first;
    // The first run's picture becomes the reference, and each later thread count must give the
    // same bytes.
    for (const char *threads : {"1", "2", "3", "8"}) {
        const CliRun r = RunTessary({"replay", script, "--size", "160x120", "--threads", threads, "-o", "-"});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        // The strings are compared with == so that a mismatch prints a short note rather than both
        // pictures.
        if (first.empty())
            first = r.out;
        else
            EXPECT_TRUE(r.out == first) << threads << " threads paint another picture";
    }
}

TEST(CommandLine, ReplayWritesThePictureAndNoProgressOffATerminal) {
    const std::string out = ::testing::TempDir() + "tessary_cli_out.png";
    remove(out.c_str());
    // The array holds exactly the 11 entries passed as the count below.
    const char *argv[] = {"tessary", "replay",   TSY_HOST_SOURCE_DIR "/fuzz/corpus/paint_script/good.srp",
                          "--size",  "64x48",    "--background",
                          "paper",   "--seed",   "3",
                          "-o",      out.c_str()};
    FILE *err = tmpfile();
    // Standard error is a temporary file here, not a terminal, so the program must print no
    // percent progress into it.
    ASSERT_EQ(RunCli(11, argv, stdout, err), kExitOk);
    rewind(err);
    std::string text(4096, '\0');
    // Only the first 4096 bytes of standard error are read.
    text.resize(fread(text.data(), 1, text.size(), err));
    fclose(err);
    EXPECT_EQ(text.find('%'), std::string::npos) << text;  // no progress indicator in a file
    Image8 img;
    std::string error;
    ASSERT_TRUE(ReadPng(out, img, error)) << error;
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 48);
    remove(out.c_str());
}

// The end-to-end check: a small script using several presets, a masked area
// and a smudge, replayed and compared with the stored picture pixel for pixel.
// After a deliberate change of the engine's output, regenerate the picture
// with `tessary_app_tests --gtest_filter=EndToEnd.* --update-reference`.
TEST(EndToEnd, SmallLandscapeMatchesTheReferencePicture) {
    const std::string dir = TSY_HOST_TEST_DATA;
    PaintScript script;
    Diagnostic d;
    ASSERT_TRUE(LoadPaintScript(dir + "/small_landscape.srp", script, d)) << d.line << ": " << d.message;
    ReplayOptions o = Size(96, 64);
    Image8 picture;
    ReplayStats stats;
    std::string error;
    std::vector<std::string> warnings;
    ReplaySink sink;
    // Each warning is prefixed with its line number, so a skip message shows where the missing
    // engine call was needed.
    sink.warn = [&](int line, const std::string &m) { warnings.push_back(std::to_string(line) + ": " + m); };
    ASSERT_TRUE(tessary_host::Replay(script, ShippedPresets(), o, sink, picture, stats, error)) << error;
    for (const std::string &w : warnings)
        if (w.find("this build of the engine has no") != std::string::npos) GTEST_SKIP() << w;
    EXPECT_GT(stats.dabs, 100);

    const std::string refPath = dir + "/small_landscape_reference.png";
    // In update mode the freshly painted picture replaces the reference and the test is skipped,
    // not compared.
    if (g_updateReference) {
        ASSERT_TRUE(WritePng(refPath, picture, error)) << error;
        GTEST_SKIP() << "reference rewritten: " << refPath;
    }
    Image8 ref;
    ASSERT_TRUE(ReadPng(refPath, ref, error)) << refPath << ": " << error;
    ASSERT_EQ(ref.width, picture.width);
    ASSERT_EQ(ref.height, picture.height);
    long differing = 0;
    for (size_t i = 0; i < ref.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (ref.rgba[i + c] != picture.rgba[i + c]) {
                // Only the first five differing channels are reported one by one; the total count
                // is still checked below.
                if (differing++ < 5) {
                    const size_t px = i / 4;
                    // px % width and px / width turn the pixel index back into x and y.
                    ADD_FAILURE() << "pixel (" << px % ref.width << ", " << px / ref.width << ") channel " << c
                                  << ": reference " << int(ref.rgba[i + c]) << ", replay " << int(picture.rgba[i + c]);
                }
            }
    EXPECT_EQ(differing, 0);
}

// Crops of the demo picture (examples/landscape.srp, 640 x 400) where a
// regression would show: the anti-aliased outline of the far hill, the chalk
// meadow on its paper, the smudged horizon, the tree trunk's hard edges and
// the sun's glow. Regenerate them with --update-reference, as above.
TEST(EndToEnd, DemoCropsMatchTheReference) {
    PaintScript script;
    Diagnostic d;
    ASSERT_TRUE(LoadPaintScript(std::string(TSY_HOST_EXAMPLES) + "/landscape.srp", script, d))
        << d.line << ": " << d.message;
    Image8 picture;
    ReplayStats stats;
    std::string error;
    // Empty options leave the canvas size to the script's own header.
    ASSERT_TRUE(tessary_host::Replay(script, ShippedPresets(), ReplayOptions{}, ReplaySink{}, picture, stats, error));
    ASSERT_EQ(picture.width, 640);  // from the script's host header
    ASSERT_EQ(picture.height, 400);
    const struct {
        const char *name;
        int x, y, w, h;
    } kCrops[] = {
        {"hill_outline", 0, 190, 64, 40}, {"meadow_chalk", 300, 340, 64, 40}, {"horizon_smudge", 400, 215, 64, 40},
        {"tree_trunk", 150, 300, 40, 64}, {"sun_glow", 440, 30, 120, 100},
    };
    for (const auto &c : kCrops) {
        SCOPED_TRACE(c.name);
        Image8 crop;
        crop.width = c.w;
        crop.height = c.h;
        // Rows are copied from the full picture. For example, sun_glow's first pixel (440, 30)
        // starts at byte (30 x 640 + 440) x 4 = 78560. Each crop lies inside the 640 x 400
        // picture.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 4; ++k)
                    crop.rgba.push_back(
                        picture.rgba[((static_cast<size_t>(c.y + y)) * picture.width + c.x + x) * 4 + k]);
        const std::string path = std::string(TSY_HOST_TEST_DATA) + "/demo_crop_" + c.name + ".png";
        // In update mode each crop is written and the loop moves on without comparing, so the test
        // passes.
        if (g_updateReference) {
            ASSERT_TRUE(WritePng(path, crop, error)) << error;
            continue;
        }
        Image8 ref;
        ASSERT_TRUE(ReadPng(path, ref, error)) << path << ": " << error;
        ASSERT_EQ(ref.width, c.w);
        ASSERT_EQ(ref.height, c.h);
        long differing = 0;
        // Every byte is compared, alpha included.
        for (size_t i = 0; i < ref.rgba.size(); ++i) differing += ref.rgba[i] != crop.rgba[i];
        EXPECT_EQ(differing, 0);
    }
}

// Replaying a script again in the same process paints the same picture byte
// for byte, whatever was replayed in between. The pick-up strokes load their
// buffer premixed with the brush colour, which the engine keeps across
// canvases; a replay in between ends on another colour.
TEST(ReplayRepeats, SameScriptPaintsTheSamePictureAfterAnyOtherReplay) {
    const std::string wet = Script({"SelectBrush", "5", "40", "0", "SetColor", "200", "60", "40",  // wet mix
                                    "Line2", "10", "30", "90", "36",                                 //
                                    "SelectBrush", "4", "30", "0", "SetColor", "20", "150", "60",    // smudge
                                    "Line2", "50", "10", "60", "60"});
    const std::string other =
        Script({"SelectBrush", "2", "12", "0", "SetColor", "1", "2", "3", "Line2", "5", "5", "40", "30"});
    const ReplayOptions o = Size(100, 64);
    const Outcome first = Replay(wet, o);
    SKIP_WITHOUT_ENGINE(first);
    ASSERT_TRUE(first.ok) << first.error;
    // The wet script is replayed again after another script, after itself, and after another
    // script once more, and each repeat must match the first picture in every byte.
    for (const std::string &between : {other, wet, other}) {
        ASSERT_TRUE(Replay(between, o).ok);
        const Outcome again = Replay(wet, o);
        ASSERT_TRUE(again.ok) << again.error;
        ASSERT_EQ(again.picture.rgba.size(), first.picture.rgba.size());
        long differing = 0;
        for (size_t i = 0; i < first.picture.rgba.size(); ++i)
            differing += first.picture.rgba[i] != again.picture.rgba[i];
        EXPECT_EQ(differing, 0);
    }
}
