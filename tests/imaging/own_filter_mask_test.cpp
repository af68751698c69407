// "Vignette" and the mask filters of the own filter library.
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "own_filter_test_util.h"

namespace {

using namespace own_filter_test;

class OwnFilterMaskTest : public EngineTest {
protected:
    void Canvas(int w, int h, const Image &src) {
        NewCanvas(w, h);
        TSY_IPLAllocSrcBuffer32();
        TSY_IPLAllocDstBuffer32();
        TSY_IPLSetSrcBuffer32(src.data());
        std::memset(g_engine.mask, 0, static_cast<size_t>(w) * h * 2);  // callers clear the mask first
    }
    static std::vector<uint16_t> Mask() {
        return std::vector<uint16_t>(g_engine.mask,
                                     g_engine.mask + static_cast<size_t>(g_engine.canvasWidth) * g_engine.canvasHeight);
    }
    static int Run(const char *name, const Params &q) {
        return RunOwnFilter(name, q.p[1], q.p[2], q.p[3], q.p[4], q.p[5], q.p[6], q.p[7], q.p[8], q.p[9], q.p[10],
                            q.p[11], q.p[12], q.p[13], q.p[14], q.p[15], q.p[16], q.red, q.green, q.blue);
    }
};

TEST_F(OwnFilterMaskTest, VignetteCoveringShapeKeepsPixelsThroughTheFractionTrip) {
    // p7 = 1000: margins -W/2, -H/2, the rectangle (s14) covers everything at
    // level 255 (s13 = 2); f = 1, g = 0: colour and alpha stay, each byte
    // through the fraction reader and writer (33 -> 32).
    const Image in = Pixels({{33, 255, 0, 33}, {10, 20, 30, 40}});
    const Image out = Apply("Vignette", in, 2, 1, Params().Set(7, 1000).Set(11, 1).Set(13, 2).Set(14, 1));
    EXPECT_EQ(out, Pixels({{FracTrip(33), 255, 0, FracTrip(33)},
                           {FracTrip(10), FracTrip(20), FracTrip(30), FracTrip(40)}}));
}

TEST_F(OwnFilterMaskTest, VignetteOutsideTheShapeTakesTheColourAndAlpha) {
    // p7 = 0: margins W/2 and H/2, no rectangle is drawn; the plane is 0
    // everywhere (s13 = 2): f = 0, g = 1. s11 = 1: the colour (q3, q4, q5) =
    // (0 -> 0.001, 1, 0), written as (0, 255, 0); s12 = 0: alpha 0 x A + 1.
    const Image in = Pixels({{200, 100, 50, 10}});
    const Params q = Params().Set(4, 1000).Set(11, 1).Set(13, 2).Set(14, 1);
    EXPECT_EQ(Apply("Vignette", in, 1, 1, q), Pixels({{0, 255, 0, 255}}));
    EXPECT_DOUBLE_EQ(g_engine.filter.filterP3, 0.001);
    // s12 = 1: the alpha goes to 0; without s11 the colour stays.
    EXPECT_EQ(Apply("Vignette", in, 1, 1, Params().Set(12, 1).Set(13, 2).Set(14, 1)),
              Pixels({{FracTrip(200), FracTrip(100), FracTrip(50), 0}}));
    // s16: the colour is the tool colour's high bytes.
    g_engine.tool.toolColor[0] = 0x1200;
    g_engine.tool.toolColor[1] = 0x3400;
    g_engine.tool.toolColor[2] = 0x56FF;
    EXPECT_EQ(Apply("Vignette", in, 1, 1, Params().Set(11, 1).Set(13, 2).Set(14, 1).Set(16, 1)),
              Pixels({{FracTrip(0x12), FracTrip(0x34), FracTrip(0x56), 255}}));
}

TEST_F(OwnFilterMaskTest, VignetteEllipseKeepsTheCentreAndColoursTheCorners) {
    // 20 x 20, p7 = 500: margins 0, the ellipse of radius 10 about (10, 10);
    // sigma 0.1 leaves the plane as drawn. Corner (0, 0) lies outside.
    std::vector<Px> px(400, {40, 80, 120, 160});
    const Image out = Apply("Vignette", Pixels(px), 20, 20, Params().Set(3, 1000).Set(7, 500).Set(11, 1).Set(13, 2));
    EXPECT_EQ(Image(out.begin(), out.begin() + 4), Pixels({{255, 0, 0, 255}}));
    const size_t centre = (10 * 20 + 10) * 4;
    EXPECT_EQ(Image(out.begin() + centre, out.begin() + centre + 4),
              Pixels({{FracTrip(40), FracTrip(80), FracTrip(120), FracTrip(160)}}));
}

TEST_F(OwnFilterMaskTest, MaskHighLowFadesHighlightsAndShadows) {
    // Brightnesses 200, 0, 255, 10.
    Canvas(4, 1, Grey({200, 0, 255, 10}));
    // p3 = 1000, p4 = 0: nothing changes.
    ASSERT_EQ(Run("Mask High Low", Params().Set(3, 1000)), 1);
    EXPECT_EQ(Mask(), std::vector<uint16_t>(4, 0));
    // p3 = p4 = 0: hi = 0, d1 = 255, 255 / 255 = 1: b > 0 becomes (255 - b)
    // x 257: 55 x 257 = 14135, 0, 245 x 257 = 62965; b = 0 keeps its value.
    ASSERT_EQ(Run("Mask High Low", Params()), 1);
    EXPECT_EQ(Mask(), (std::vector<uint16_t>{14135, 0, 0, 62965}));
    // p3 = p4 = 1000: hi = lo = 255, d2 = 255: b < 255 becomes b x 257.
    ASSERT_EQ(Run("Mask High Low", Params().Set(3, 1000).Set(4, 1000)), 1);
    EXPECT_EQ(Mask(), (std::vector<uint16_t>{51400, 0, 0, 2570}));
}

TEST_F(OwnFilterMaskTest, MaskDetailMarksThinLinesAndIsolatedPoints) {
    // 3 x 3: the centre's red is 100, everything else 100 except the red
    // of the pixels above and below (0). e = trunc(0.2 x 255) = 51.
    std::vector<Px> px(9, {100, 100, 100, 255});
    px[1].r = px[7].r = 0;
    Canvas(3, 3, Pixels(px));
    ASSERT_EQ(Run("Mask Detail", Params().Set(3, 200)), 1);  // M = 65535
    std::vector<uint16_t> expected(9, 0);
    expected[4] = 65535;
    EXPECT_EQ(Mask(), expected);
    // p4 = 500: M = trunc(0.5 x 65535) = 32767.
    ASSERT_EQ(Run("Mask Detail", Params().Set(3, 200).Set(4, 500)), 1);
    expected[4] = 32767;
    EXPECT_EQ(Mask(), expected);
    // Isolated points (s12 = 1) need all eight neighbours to differ: not here.
    std::memset(g_engine.mask, 0, 18);
    ASSERT_EQ(Run("Mask Detail", Params().Set(3, 200).Set(12, 1)), 1);
    EXPECT_EQ(Mask(), std::vector<uint16_t>(9, 0));
    // Only the pixel above differing is not a line either.
    px[7].r = 100;
    Canvas(3, 3, Pixels(px));
    ASSERT_EQ(Run("Mask Detail", Params().Set(3, 200)), 1);
    EXPECT_EQ(Mask(), std::vector<uint16_t>(9, 0));
    // A point differing from all eight is marked with s12 = 1.
    std::vector<Px> dot(9, {0, 0, 0, 255});
    dot[4] = {0, 0, 90, 255};
    Canvas(3, 3, Pixels(dot));
    ASSERT_EQ(Run("Mask Detail", Params().Set(3, 200).Set(12, 1)), 1);
    EXPECT_EQ(Mask()[4], 65535);
}

TEST_F(OwnFilterMaskTest, MaskFiltersNeedACanvasSizedImage) {
    NewCanvas(3, 3);
    std::memset(g_engine.mask, 0, 18);
    const Image img = Grey({200, 200, 200, 200});
    Apply("Mask High Low", img, 2, 2, Params());
    EXPECT_EQ(Mask(), std::vector<uint16_t>(9, 0));
}

}  // namespace
