// Replaying the effect and geometry commands: Filter runs a named effect of
// the engine's catalogue, ImageFlipHorizontal and ImageFlipVertical mirror
// the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_script.h"
#include "png_io.h"
#include "presets.h"
#include "replay.h"

using namespace tessary_host;

namespace {

std::string Script(const std::vector<std::string> &body) {
    std::string s = "1554\r\nDescription\r\n1\r\n \r\nRandomSeed\r\n1\r\n";
    for (const std::string &l : body) s += l + "\r\n";
    return s + "ScriptEnd\r\n";
}

// A black square dab of size 8 at (x, y) on a white 40 x 20 canvas, then the
// commands; returns the picture and the warnings.
struct Result {
    Image8 picture;
    std::vector<std::string> warnings;
    const uint8_t *At(int x, int y) const { return &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4]; }
};

Result Paint(const std::vector<std::string> &after) {
    std::vector<std::string> body = {"SelectBrush", "1", "8", "100", "SetColor", "0", "0", "0", "Dab", "6", "5", "1"};
    body.insert(body.end(), after.begin(), after.end());
    PaintScript script;
    Diagnostic diag;
    EXPECT_TRUE(ParsePaintScript(Script(body), script, diag)) << diag.line << ": " << diag.message;
    PresetTable presets;
    std::string error;
    EXPECT_TRUE(LoadPresets(std::string(TSY_HOST_DATA_DIR) + "/brushes.txt", presets, error)) << error;
    ReplayOptions options;
    options.width = 40;
    options.height = 20;
    Result r;
    ReplaySink sink;
    sink.warn = [&](int, const std::string &m) { r.warnings.push_back(m); };
    ReplayStats stats;
    EXPECT_TRUE(Replay(script, presets, options, sink, r.picture, stats, error)) << error;
    return r;
}

TEST(ReplayEffects, FlipsMirrorThePicture) {
    const Result plain = Paint({});
    ASSERT_LT(plain.At(6, 5)[0], 50);
    EXPECT_EQ(plain.At(33, 5)[0], 255);
    const Result h = Paint({"ImageFlipHorizontal"});
    EXPECT_TRUE(h.warnings.empty());
    EXPECT_LT(h.At(33, 5)[0], 50);  // x 6 lands on 39 - 6
    EXPECT_EQ(h.At(6, 5)[0], 255);
    const Result v = Paint({"ImageFlipVertical"});
    EXPECT_LT(v.At(6, 14)[0], 50);  // y 5 lands on 19 - 5
    EXPECT_EQ(v.At(6, 5)[0], 255);
}

TEST(ReplayEffects, FilterRunsANamedEffect) {
    std::vector<std::string> filter = {"Filter", "Negative"};
    for (int k = 0; k < 18; ++k) filter.push_back("0");
    filter.push_back(" ");
    const Result r = Paint(filter);
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    // The black dab turns white; the transparent rest of the layer stays so.
    EXPECT_GT(r.At(6, 5)[0], 200);
}

TEST(ReplayEffects, AnUnknownEffectLeavesThePicture) {
    std::vector<std::string> filter = {"Filter", "No Such Effect"};
    for (int k = 0; k < 18; ++k) filter.push_back("0");
    filter.push_back("");
    const Result r = Paint(filter);
    EXPECT_LT(r.At(6, 5)[0], 50);
    EXPECT_EQ(r.At(33, 5)[0], 255);
}

}  // namespace
