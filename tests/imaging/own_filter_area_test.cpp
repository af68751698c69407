// Neighbourhood filters of the own filter library against hand-worked values.
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "own_filter_test_util.h"

namespace {

using namespace own_filter_test;

class OwnFilterAreaTest : public EngineTest {
protected:
    // A w x h canvas with current layer 2 and both IPL buffers; the source
    // buffer holds `src`.
    void Canvas(int w, int h, const Image &src) {
        NewCanvas(w, h);
        TSY_CreateLayer(2, w, h);
        TSY_SetLayerOptions(2, 1, 0, 100, "Normal");
        TSY_SetLayer(2);
        TSY_IPLAllocSrcBuffer32();
        TSY_IPLAllocDstBuffer32();
        TSY_IPLSetSrcBuffer32(src.data());
    }
    static Image Dst() {
        return Image(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32 + g_engine.IPLDstBuffer32Size);
    }
    static Image Src() {
        return Image(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32 + g_engine.IPLSrcBuffer32Size);
    }
    static Image LayerBytes(int w, int h) {
        Image out(static_cast<size_t>(w) * h * 4);
        TSY_GetRGBA32Layer(out.data(), w * 4, 2);
        return out;
    }
};

Image Centre(int centre, int rest, int centreAlpha = 255, int restAlpha = 255) {
    std::vector<Px> px(9, {rest, rest, rest, restAlpha});
    px[4] = {centre, centre, centre, centreAlpha};
    return Pixels(px);
}

TEST_F(OwnFilterAreaTest, DetailBlurAveragesPixelsThatStandOut) {
    // Centre 100 among 0: mean brightness trunc(100 x 0.1111111111111111) =
    // 11, |100 - 11| > 0; channels become trunc(11.11) = 11 and alpha
    // 2295 x 0.1111111111111111 = 255 (the product rounds up to 255.0).
    Image expected = Centre(100, 0);
    std::memcpy(&expected[16], Pixels({{11, 11, 11, 255}}).data(), 4);
    EXPECT_EQ(Apply("Detail Blur", Centre(100, 0), 3, 3, Params()), expected);
    // With a = trunc(0.4 x 255) = 102 the difference 89 is too small.
    EXPECT_EQ(Apply("Detail Blur", Centre(100, 0), 3, 3, Params().Set(3, 400)), Centre(100, 0));
}

TEST_F(OwnFilterAreaTest, AdaptiveBlurChainsTruncatedSums) {
    // d = (1 - 0.8) x 255 = 51; centre 200 over the left neighbour 100 by
    // more: w = q4 = 0.5. Channel 200: base 100, s = 150, 300, 450, 600, / 4
    // = 150. Alpha 255: base 127, s = 254, 508, 762, 1016, / 4 = 254.
    Image expected = Centre(200, 100);
    std::memcpy(&expected[16], Pixels({{150, 150, 150, 254}}).data(), 4);
    EXPECT_EQ(Apply("Adaptive Blur", Centre(200, 100), 3, 3, Params().Set(3, 800).Set(4, 500)), expected);
    // Neighbour brighter: w = q5 = 0.25. Channel 100: base 75, s = 125, 250,
    // 375, 500 -> 125; alpha: base 191, s = 254, 508, 762, 1016 -> 254.
    expected = Centre(100, 200);
    std::memcpy(&expected[16], Pixels({{125, 125, 125, 254}}).data(), 4);
    EXPECT_EQ(Apply("Adaptive Blur", Centre(100, 200), 3, 3, Params().Set(3, 800).Set(5, 250)), expected);
    // No neighbour differs by more than d: unchanged.
    EXPECT_EQ(Apply("Adaptive Blur", Centre(120, 100), 3, 3, Params().Set(3, 800).Set(4, 500)), Centre(120, 100));
}

TEST_F(OwnFilterAreaTest, BasReliefLightensAndDarkensAgainstTheLightDirection) {
    // Grey: saturation 0 on both sides stays. p9 = 0 compares with the left
    // pixel (0, 1). Centre 200 above left 100: L = 200/255 + (55/255) 0.5 ->
    // 227.5 -> 227. Centre 101 below left 200: L = 101/255 x 0.5 -> 50.
    auto run = [](int centre, int left, int p9) {
        std::vector<Px> px(9, {0, 0, 0, 255});
        px[4] = {centre, centre, centre, 99};
        px[3] = {left, left, left, 255};
        return Apply("Bas Relief", Pixels(px), 3, 3, Params().Set(3, 500).Set(9, p9));
    };
    const Image lighter = run(200, 100, 0), darker = run(101, 200, 0);
    EXPECT_EQ(Image(lighter.begin() + 16, lighter.begin() + 20), Pixels({{227, 227, 227, 99}}));
    EXPECT_EQ(Image(darker.begin() + 16, darker.begin() + 20), Pixels({{50, 50, 50, 99}}));
    // p9 = 1 compares with the pixel above (black): 101 is lighter -> 101 +
    // 154 x 0.5 = 178.
    EXPECT_EQ(run(101, 200, 1)[16], 178);
}

TEST_F(OwnFilterAreaTest, LineArtCleanerThresholdsHandsOverAndRemovesSpecks) {
    // 5 x 5 white with a dark speck at (2, 2) and a grey pixel at (0, 0).
    std::vector<Px> px(25, {255, 255, 255, 255});
    px[12] = {0, 0, 0, 255};
    px[0] = {100, 100, 100, 255};
    Canvas(5, 5, Pixels(px));
    ASSERT_EQ(RunOwnFilter("Line Art Cleaner", 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    // First stage, T1 = 127: (0, 0) becomes black; it went into the layer
    // and the source with the speck still black.
    EXPECT_EQ(LayerBytes(5, 5)[0], 0);
    EXPECT_EQ(LayerBytes(5, 5)[12 * 4], 0);
    EXPECT_EQ(Src()[12 * 4], 0);
    // Second stage: the speck is below trunc(8 x 255 / 9) - 0 = 226: white.
    // (0, 0) is on the border and stays black.
    const Image dst = Dst();
    EXPECT_EQ(Image(dst.begin() + 48, dst.begin() + 52), Pixels({{255, 255, 255, 255}}));
    EXPECT_EQ(Image(dst.begin(), dst.begin() + 4), Pixels({{0, 0, 0, 255}}));
}

TEST_F(OwnFilterAreaTest, ReflectionRepeatsUpwardWithFadingAlpha) {
    // One column of 16 rows, row r = (10 r, 0, 0, 200). p3 = 500: e =
    // trunc(0.5 x 15) = 7; s12 = 1: the line is row 6, the reflection starts
    // at row 7 from row 6 upward one row per row (q6 x 4 = 1). The alpha
    // factor starts at q4 = 1 and falls by q4 q5 / (16 / 16) = 0.25.
    std::vector<Px> px;
    for (int r = 0; r < 16; ++r) px.push_back({10 * r, 0, 0, 200});
    const Image out = Apply("Reflection", Pixels(px), 1, 16, Params().Set(3, 500).Set(4, 1000).Set(5, 250).Set(6, 250).Set(12, 1));
    std::vector<Px> expected(px.begin(), px.begin() + 7);
    const std::vector<Px> below = {{60, 0, 0, 200}, {50, 0, 0, 150}, {40, 0, 0, 100}, {30, 0, 0, 50},
                                   {20, 0, 0, 0},   {10, 0, 0, 0},   {0, 0, 0, 0},    {0, 0, 0, 0},
                                   {0, 0, 0, 0}};
    expected.insert(expected.end(), below.begin(), below.end());
    EXPECT_EQ(out, Pixels(expected));
    // s12 = 0: the line is the lowest row above e with alpha: rows 4 .. 15
    // clear makes it row 3, so the reflection starts at row 4 from row 3.
    for (int r = 4; r < 16; ++r) px[r].a = 0;
    const Image out2 = Apply("Reflection", Pixels(px), 1, 16, Params().Set(3, 500).Set(4, 1000).Set(6, 250));
    EXPECT_EQ(Image(out2.begin() + 16, out2.begin() + 24), Pixels({{30, 0, 0, 200}, {20, 0, 0, 200}}));
}

TEST_F(OwnFilterAreaTest, MirrorTopOfTenRows) {
    // Only p4 = 1000: d = 5, rows 0 .. 4 take row 10 - y; row 0 reads
    // outside the image and becomes clear.
    std::vector<Px> px;
    for (int r = 0; r < 10; ++r) px.push_back({r, 0, 0, 255});
    std::vector<Px> expected = px;
    expected[0] = {0, 0, 0, 0};
    for (int y = 1; y < 5; ++y) expected[y] = px[10 - y];
    EXPECT_EQ(Apply("Mirror", Pixels(px), 1, 10, Params().Set(4, 1000)), Pixels(expected));
}

TEST_F(OwnFilterAreaTest, MirrorStagesMirrorTheHandedOverResult) {
    // 10 rows, bottom then top at 1000: the bottom stage makes rows 6 .. 9
    // the rows 4 .. 1, hands over, and the top stage mirrors that result.
    std::vector<Px> px;
    for (int r = 0; r < 10; ++r) px.push_back({r, 0, 0, 255});
    Canvas(1, 10, Pixels(px));
    ASSERT_EQ(RunOwnFilter("Mirror", 0, 0, 1000, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    std::vector<Px> afterBottom = px;
    for (int y = 6; y < 10; ++y) afterBottom[y] = px[10 - y];
    std::vector<Px> expected = afterBottom;
    expected[0] = {0, 0, 0, 0};
    for (int y = 1; y < 5; ++y) expected[y] = afterBottom[10 - y];
    EXPECT_EQ(Dst(), Pixels(expected));
    // The layer holds the result of the first two stages (both handed over).
    EXPECT_EQ(LayerBytes(1, 10), Pixels(expected));
}

TEST_F(OwnFilterAreaTest, BorderizePaintsRingsInTheColourOfAChosenPoint) {
    // 4 x 3, t = trunc(1 x 1.0) = 1 ring; q3 = 0 takes (0, 0).
    std::vector<Px> px(12, {50, 50, 50, 9});
    px[0] = {1, 2, 3, 4};
    px[3] = {7, 7, 7, 4};
    std::vector<Px> expected(12, {1, 2, 3, 9});
    expected[0] = {1, 2, 3, 4};
    expected[3] = {1, 2, 3, 4};
    expected[5] = expected[6] = {50, 50, 50, 9};  // inside the ring
    EXPECT_EQ(Apply("Borderize", Pixels(px), 4, 3, Params().Set(4, 1000)), Pixels(expected));
    // q3 = 0.3: the point (W - 1, trunc(0.05 x 4 x 3)) = (3, 0).
    for (Px &p : expected)
        if (p.r == 1) p.r = 7, p.g = 7, p.b = 7;
    EXPECT_EQ(Apply("Borderize", Pixels(px), 4, 3, Params().Set(3, 300).Set(4, 1000)), Pixels(expected));
    // q4 = 0: no ring.
    EXPECT_EQ(Apply("Borderize", Pixels(px), 4, 3, Params().Set(3, 300)), Pixels(px));
}

}  // namespace
