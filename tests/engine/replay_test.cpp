// Replays: a canvas created with the same seed and painted with the same
// calls gives the same pixels, whatever earlier canvases in the process did.
// These tests create several canvases in a row without the fixture's reset in
// between, as a host does.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "engine_fixture.h"

namespace {

using ReplayTest = EngineTest;

// The generator state after `draws` steps of state * 214013 + 2531011 from
// `seed`, stepped one draw at a time.
uint32_t StateAfter(uint32_t seed, int draws) {
    uint32_t s = seed;
    for (int i = 0; i < draws; ++i) s = s * 214013u + 2531011u;
    return s;
}

// The smallest sequence that differed: seeding and creating a canvas built
// the random byte tables the first time (leaving the generator 1,000,000
// draws past the seed) and kept them the second time (leaving it at the
// seed), so the first draw after creation depended on the process's past.
TEST_F(ReplayTest, CreationLeavesTheGeneratorWhereBuildingTheTablesDoes) {
    const uint32_t expected = StateAfter(9, 1000000);  // the last table built has 1,000,000 draws
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TSY_SetRandomSeed(9);
        TSY_CreateImage(nullptr, 8, 8, 16, 0);
        EXPECT_EQ(EngineRandState(), expected);
        EngineSeed(12345);  // whatever the canvas draws afterwards
        TSY_DeleteImage();
    }
}

// A variation table requested again with the same seed and length is kept,
// and the generator still ends where a build leaves it.
TEST_F(ReplayTest, KeptVariationTableStillAdvancesTheGenerator) {
    TSY_SetRandomSeed(5);
    NewCanvas(8, 8, 16);
    TSY_SetPixColorVary(30);  // builds 3 x 16 bytes
    const uint8_t *built = g_engine.tool.pixColorTable.data;
    EXPECT_EQ(EngineRandState(), StateAfter(5, 48));
    EngineSeed(777);
    TSY_SetPixColorVary(30);
    EXPECT_EQ(g_engine.tool.pixColorTable.data, built);  // not rebuilt
    EXPECT_EQ(EngineRandState(), StateAfter(5, 48));
}

// One canvas painted in the order a host naturally uses: the tool, then the
// per-pixel variation (whose table is kept from an earlier canvas), then
// dabs whose colour shift draws from the generator.
std::vector<uint16_t> PaintVariedDabs() {
    constexpr int kW = 32, kH = 24;
    TSY_SetRandomSeed(42);
    TSY_CreateImage(nullptr, kW, kH, 16, 0);
    EXPECT_TRUE(TSY_CreateLayer(1, kW, kH));
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");
    TSY_SetLayer(1);
    TSY_SetSize(10);
    TSY_SetTool(1.0f, 0, 0, 0, 0, 90, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    TSY_SetPixColorVary(40);
    TSY_SetDensity(256);
    TSY_SetAlpha(100);
    for (int x = 6; x <= 26; x += 5) TSY_DrawDabGrit(x, 12, 120 << 8, 90 << 8, 200 << 8);
    std::vector<uint16_t> picture(static_cast<size_t>(kW) * kH * 4, 0);
    TSY_Merge(picture.data());
    TSY_DeleteImage();
    return picture;
}

TEST_F(ReplayTest, SameCallsPaintTheSamePictureTwice) {
    const std::vector<uint16_t> first = PaintVariedDabs();
    const std::vector<uint16_t> second = PaintVariedDabs();
    ASSERT_EQ(first.size(), second.size());
    size_t differing = 0, painted = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        differing += first[i] != second[i];
        painted += first[i] != 0;
    }
    EXPECT_GT(painted, 0u);
    EXPECT_EQ(differing, 0u);
}

// The brush colour belongs to the tool, which outlives canvases: the last
// dab of one canvas sets the colour that a pick-up copy on the next canvas
// premixes, until the host sets the colour itself. A host that replays
// strokes sets the stroke's colour before the copy (the replayer does).
uint16_t CopiedRedOverWhite(bool setColourFirst) {
    TSY_CreateImage(nullptr, 16, 16, 8, 0);
    EXPECT_TRUE(TSY_CreateLayer(1, 16, 16));
    TSY_SetLayer(1);
    TSY_SetSize(4);
    TSY_SetBlendStrength(200);
    if (setColourFirst) TSY_SetColor(10, 20, 30);
    TSY_CopyBlendBufferSurface(8, 8, 100, 0);
    const uint16_t red = g_engine.currentBlendBuffer->pixels[0];
    TSY_SetBlendStrength(0);
    TSY_DrawDabGrit(8, 8, 250 << 8, 0, 0);  // the canvas's last dab
    TSY_DeleteImage();
    return red;
}

TEST_F(ReplayTest, PickUpCopyUsesTheColourOfTheLastDabUnlessSet) {
    // A new layer is opaque white; strength c = 100 gives the canvas 156 parts:
    // red = min(65280, ((65535 x 156 + brush red x 100) >> 8) + 1).
    auto copied = [](uint32_t brushRed) {
        return std::min<uint32_t>(65280, ((65535u * 156 + brushRed * 100) >> 8) + 1);
    };
    EXPECT_EQ(CopiedRedOverWhite(false), copied(0));          // 39936: no colour yet in this process
    EXPECT_EQ(CopiedRedOverWhite(false), copied(250 * 256));  // 64936: the previous canvas's last dab
    EXPECT_EQ(CopiedRedOverWhite(true), copied(10 * 256));    // 40936
    EXPECT_EQ(CopiedRedOverWhite(true), copied(10 * 256));
}

}  // namespace
