// Point filters of the own filter library against values worked out by hand.
#include <gtest/gtest.h>

#include "core/color.h"
#include "core/engine_state.h"
#include "engine_fixture.h"
#include "own_filter_test_util.h"

namespace {

using namespace own_filter_test;
using OwnFilterPointTest = EngineTest;

struct PointCase {
    const char *label;
    const char *filter;
    Params params;
    std::vector<Px> in, out;
};

TEST_F(OwnFilterPointTest, HandComputedPixels) {
    const PointCase cases[] = {
        // (10 + 20 + 40) / 3 = 23; p9 is ignored.
        {"grey", "Grayscale", Params().Set(9, 5), {{10, 20, 40, 77}}, {{23, 23, 23, 77}}},
        {"invert", "Invert", Params(), {{10, 20, 40, 77}}, {{245, 235, 215, 77}}},
        // p3 = 0: a = 0, every pixel is white.
        {"threshold 0", "Basic Threshold", Params(), {{0, 0, 0, 5}, {9, 9, 9, 6}}, {{255, 255, 255, 5}, {255, 255, 255, 6}}},
        // p3 = 500: a = trunc(127.5) = 127; brightness 127 is white, (126 + 126 + 127) / 3 = 126 black.
        {"threshold 500", "Basic Threshold", Params().Set(3, 500), {{127, 127, 127, 1}, {126, 126, 127, 1}},
         {{255, 255, 255, 1}, {0, 0, 0, 1}}},
        // p6 = p7 = p11 = 0 changes nothing.
        {"edge colour off", "Alpha Edge Color", Params(), {{1, 2, 3, 0}, {4, 5, 6, 90}}, {{1, 2, 3, 0}, {4, 5, 6, 90}}},
        // f = trunc(0.4 * 255) = 102, g = 255, colour (255, 0, 127), s11 = 1:
        // alpha 100 <= f clears; 150 between paints the colour, opaque; 255 >= g stays opaque.
        {"edge colour", "Alpha Edge Color", Params().Set(3, 1000).Set(5, 500).Set(6, 400).Set(7, 1000).Set(11, 1),
         {{1, 2, 3, 100}, {4, 5, 6, 150}, {7, 8, 9, 255}},
         {{1, 2, 3, 0}, {255, 0, 127, 255}, {7, 8, 9, 255}}},
        // Without s11 the painted pixel keeps its alpha.
        {"edge colour keeps alpha", "Alpha Edge Color", Params().Set(3, 1000).Set(6, 400).Set(7, 1000),
         {{4, 5, 6, 150}}, {{255, 0, 0, 150}}},
        // b = 250: 255 - 16129 / 250 = 191, 16384 / 250 = 65, o = 256 / 510:
        // (1 - o) 191 + o 65 = 127.75.
        {"hyper contrast", "Hyper Contrast", Params(), {{128, 128, 128, 9}}, {{127, 127, 127, 9}}},
        // p3 = 1000: b = 0 raised to 1; 128 -> (1 - o)(255 - 16129) + o 16384 = 318.2 -> 255;
        // black stays black (o = 0: 255 - 65025 < 0).
        {"hyper contrast strong", "Hyper Contrast", Params().Set(3, 1000), {{128, 128, 128, 9}, {0, 0, 0, 9}},
         {{255, 255, 255, 9}, {0, 0, 0, 9}}},
        // 500 per mille: each channel through the fraction trip, 33 -> 32, 255 stays.
        {"adjust rgba neutral", "Adjust RGBA", Params().Set(3, 500).Set(4, 500).Set(5, 500).Set(6, 500),
         {{33, 255, 0, 33}}, {{32, 255, 0, 32}}},
        // q = 0 empties the channel, q = 1 fills it.
        {"adjust rgba ends", "Adjust RGBA", Params().Set(3, 0).Set(4, 1000).Set(5, 500).Set(6, 1000),
         {{200, 10, 0, 10}}, {{0, 255, 0, 255}}},
        // lo = 102, loValue 0, hi = 204, hiValue 255; red, green and alpha switched.
        {"clamp", "Clamp", Params().Set(3, 400).Set(4, 0).Set(5, 800).Set(6, 1000).Set(11, 1).Set(12, 1).Set(14, 1),
         {{50, 210, 50, 250}}, {{0, 255, 50, 255}}},
        {"channel red empty", "Channel", Params().Set(11, 1), {{0, 10, 20, 255}}, {{0, 0, 0, 0}}},
        {"channel red", "Channel", Params().Set(11, 1), {{30, 10, 20, 255}}, {{255, 0, 0, 30}}},
        {"channel green", "Channel", Params().Set(12, 1), {{1, 40, 2, 9}}, {{0, 255, 0, 40}}},
        // s11 then s12: after the red step the green is 0, so all clears.
        {"channel red then green", "Channel", Params().Set(11, 1).Set(12, 1), {{30, 10, 20, 255}}, {{0, 0, 0, 0}}},
        {"channel none", "Channel", Params(), {{30, 10, 20, 255}}, {{30, 10, 20, 255}}},
        // L + 100 is above white whatever a grey pixel's L was.
        {"adjust lab light", "Adjust Lab", Params().Set(3, 1000).Set(4, 500).Set(5, 500), {{128, 128, 128, 7}},
         {{255, 255, 255, 7}}},
    };
    for (const PointCase &c : cases) {
        const int n = static_cast<int>(c.in.size());
        EXPECT_EQ(Apply(c.filter, Pixels(c.in), n, 1, c.params), Pixels(c.out)) << c.label;
    }
}

TEST_F(OwnFilterPointTest, AdjustLabNeutralIsTheRoundTripThroughLab) {
    const std::vector<Px> in = {{200, 30, 90, 40}, {0, 0, 0, 255}, {255, 255, 255, 0}};
    std::vector<Px> out;
    for (const Px &p : in) {
        double X, Y, Z, L, A, B;
        RgbToXyz(p.r, p.g, p.b, X, Y, Z);
        XyzToLab(X, Y, Z, L, A, B);
        uint8_t r, g, b;
        LabToRgb(L, A, B, r, g, b);
        out.push_back({r, g, b, p.a});
    }
    EXPECT_EQ(Apply("Adjust Lab", Pixels(in), 3, 1, Params().Set(3, 500).Set(4, 500).Set(5, 500)), Pixels(out));
}

TEST_F(OwnFilterPointTest, FaderScalesAlphaAcrossTheBox) {
    // Five columns: 500 per mille everywhere is the factor 1.
    const Image in = Pixels({{1, 1, 1, 100}, {1, 1, 1, 100}, {1, 1, 1, 100}, {1, 1, 1, 200}, {1, 1, 1, 200}});
    EXPECT_EQ(Apply("Fader", in, 5, 1, Params().Set(3, 500).Set(4, 500).Set(5, 500).Set(6, 500).Set(14, 1)), in);
    // p5 = 0, p6 = 1000: the column factor runs 0, 0.5, 1, 1.5, 2 (step 2 /
    // 4); alphas 0, 50, 100, 300 -> 255, 400 -> 255.
    const Image out = Pixels({{1, 1, 1, 0}, {1, 1, 1, 50}, {1, 1, 1, 100}, {1, 1, 1, 255}, {1, 1, 1, 255}});
    EXPECT_EQ(Apply("Fader", in, 5, 1, Params().Set(3, 500).Set(4, 500).Set(5, 0).Set(6, 1000).Set(14, 1)), out);
    // Rows fade the same way; lightness 0 at the top row (factor 0) is black.
    const Image col = Grey({200, 200, 200});
    const Image dark = Apply("Fader", col, 1, 3, Params().Set(3, 0).Set(4, 500).Set(5, 500).Set(6, 500).Set(13, 1));
    EXPECT_EQ(Image(dark.begin(), dark.begin() + 4), Pixels({{0, 0, 0, 255}}));
    // The bottom row has factor 1: the grey goes through HSL and back.
    double h, s, l;
    RgbToHsl(200, 200, 200, h, s, l);
    uint8_t r, g, b;
    HslToRgb(h, s, l, r, g, b);
    EXPECT_EQ(dark[8], r);
}

TEST_F(OwnFilterPointTest, FaderOnTheDataExtentsOfTheCurrentLayer) {
    NewCanvas(4, 1);
    TSY_CreateLayer(2, 4, 1);
    TSY_SetLayerOptions(2, 1, 0, 100, "Normal");
    TSY_SetLayer(2);
    // Layer data in columns 1 and 2 only: the box is x 1 .. 2.
    const Image layer = Pixels({{0, 0, 0, 0}, {5, 5, 5, 255}, {5, 5, 5, 255}, {0, 0, 0, 0}});
    TSY_LoadRGBA32Layer(layer.data(), 16, 2, 0, 0, 4, 1, 0);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    const Image src = Pixels({{1, 1, 1, 100}, {1, 1, 1, 100}, {1, 1, 1, 100}, {1, 1, 1, 100}});
    TSY_IPLSetSrcBuffer32(src.data());
    ASSERT_EQ(RunOwnFilter("Fader", 0, 0, 500, 500, 0, 1000, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0), 1);
    // Column 1 gets factor 0, column 2 factor 2; columns 0 and 3 are outside.
    const Image expected = Pixels({{1, 1, 1, 100}, {1, 1, 1, 0}, {1, 1, 1, 200}, {1, 1, 1, 100}});
    EXPECT_EQ(Image(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32 + 16), expected);
}

}  // namespace
