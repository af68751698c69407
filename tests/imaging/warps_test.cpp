// The push warp, the displacement bump and photo pop on a small layer.
#include "imaging/warps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "engine_fixture.h"
#include "tessary.h"

namespace {

// The 32 x 32 canvas and layer index 2 are shared by every test, and Flat, Layer and Px all size
// and index their images from kW and kH, so changing them resizes every picture at once.
constexpr int kW = 32, kH = 32, kLayer = 2;
using Image = std::vector<uint8_t>;

class Warps : public EngineTest {
protected:
    // Builds a fresh canvas, creates and selects the layer, and loads the picture into it; with
    // buffers false it stops before the IPL source and destination buffers are allocated, so a
    // test can see how a warp behaves without them.
    static void Setup(const Image &pic, bool buffers = true) {
        NewCanvas(kW, kH);
        TSY_CreateLayer(kLayer, kW, kH);
        TSY_SetLayer(kLayer);
        // The picture is loaded with a row pitch of kW * 4 bytes and covers the whole layer from
        // (0, 0).
        LoadRGBA32Layer(pic.data(), kW * 4, kLayer, 0, 0, kW, kH, 0);
        if (!buffers) return;
        TSY_IPLAllocSrcBuffer32();
        TSY_IPLAllocDstBuffer32();
    }
    static Image Layer() {
        Image im(size_t(kW) * kH * 4);
        GetRGBA32Layer(im.data(), kW * 4, kLayer);
        return im;
    }
    static Image Flat(uint8_t r, uint8_t g, uint8_t b) {
        Image im(size_t(kW) * kH * 4);
        for (size_t i = 0; i < im.size(); i += 4) im[i] = r, im[i + 1] = g, im[i + 2] = b, im[i + 3] = 255;
        return im;
    }
    // The byte offset of pixel (x, y) in a packed RGBA image: for (5, 10) it is (10 * 32 + 5) * 4
    // = 1300.
    static uint8_t *Px(Image &im, int x, int y) { return &im[(size_t(y) * kW + x) * 4]; }
    // Inverts the dirty rectangle, with left and top at the far edge and right and bottom at 0, so
    // a test can tell whether an operation widened it; left untouched, it still reads left 31 and
    // right 0.
    static void MarkDirtyEmpty() {
        g_engine.undo.dirtyLeft = kW - 1, g_engine.undo.dirtyTop = kH - 1;
        g_engine.undo.dirtyRight = 0, g_engine.undo.dirtyBottom = 0;
    }
    static bool DirtyWholeCanvas() {
        return g_engine.undo.dirtyLeft == 0 && g_engine.undo.dirtyTop == 0 && g_engine.undo.dirtyRight == kW - 1 &&
               g_engine.undo.dirtyBottom == kH - 1;
    }
    static std::string WriteScript(const char *name, const std::string &text) {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(Warps, PushCarriesADotToTheTargetAndMarksTheCanvas) {
    Image pic = Flat(0, 0, 0);
    // A single white pixel at (5, 10) on black, so the push from (5, 10) to (9, 10) can be
    // followed by its red byte.
    std::memset(Px(pic, 5, 10), 255, 4);
    Setup(pic);
    MarkDirtyEmpty();
    TSY_WarpPointToPoint(5, 10, 9, 10);
    Image out = Layer();
    EXPECT_EQ(Px(out, 9, 10)[0], 255);
    EXPECT_EQ(Px(out, 5, 10)[0], 0);
    // A pixel far from the push stays black.
    EXPECT_EQ(Px(out, 30, 30)[0], 0);
    EXPECT_TRUE(DirtyWholeCanvas());
}

TEST_F(Warps, PushWithoutBuffersDoesNothing) {
    Image pic = Flat(10, 20, 30);
    std::memset(Px(pic, 5, 10), 255, 4);
    Setup(pic, false);
    MarkDirtyEmpty();
    TSY_WarpPointToPoint(5, 10, 9, 10);
    // Without buffers the layer comes back byte for byte, and the dirty rectangle keeps its
    // inverted values.
    EXPECT_EQ(Layer(), pic);
    EXPECT_EQ(g_engine.undo.dirtyLeft, kW - 1);
    EXPECT_EQ(g_engine.undo.dirtyRight, 0);
}

TEST_F(Warps, DisplacementBumpByAFlatReliefKeepsTheLayer) {
    Image pic(size_t(kW) * kH * 4);
    // Every byte except alpha gets i * 7 wrapped to 8 bits, so any pixel that moved would change
    // the comparison; alpha stays at 255.
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = (i % 4 == 3) ? 255 : uint8_t(i * 7);
    Setup(pic);
    const std::string flat = WriteScript("flat.isl", "isl 1\nsize 10 10\neffect 1 Fill\n");
    // The source buffer is prepared with TSY_AdjustRGBA32PreFilter before each bump, in the same
    // order in both halves of the test.
    TSY_AdjustRGBA32PreFilter(g_engine.IPLSrcBuffer32, kW, kH);
    TSY_IPLDisplacementBummp(flat.c_str(), 50.0, 0);
    EXPECT_EQ(Layer(), pic);
    // A missing script renders no relief: nothing moves either.
    Setup(pic);
    TSY_AdjustRGBA32PreFilter(g_engine.IPLSrcBuffer32, kW, kH);
    TSY_IPLDisplacementBummp("/no/such/script.isl", 50.0, 0);
    EXPECT_EQ(Layer(), pic);
}

TEST_F(Warps, DisplacementBumpByPlasmaMovesPixels) {
    Image pic(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t *p = Px(pic, x, y);
            // A checkerboard of 4 x 4 squares: x / 4 + y / 4 odd gives white, so (4, 0) is white
            // and (0, 0) black, and any shift of pixels changes some byte.
            p[0] = p[1] = p[2] = ((x / 4 + y / 4) & 1) ? 255 : 0;
            p[3] = 255;
        }
    Setup(pic);
    const std::string plasma = WriteScript("plasma.isl", "isl 1\nsize 12 7\neffect 5 Plasma\n  4 = 60\n");
    TSY_AdjustRGBA32PreFilter(g_engine.IPLSrcBuffer32, kW, kH);
    TSY_IPLDisplacementBummp(plasma.c_str(), 100.0, 0);
    const Image out = Layer();
    EXPECT_NE(out, pic);
    // ASSERT stops at the first pixel whose alpha is no longer opaque.
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255);
}

// The expected values lie on two lines that meet at 50: 0.04 per step above it (75 gives 2.0, 100
// gives 3.0) and 0.06 per step below it (25 gives -0.5, 0 gives -2.0).
TEST(PhotoPop, SaturationFactorIsLinearOnBothSidesOfFifty) {
    EXPECT_DOUBLE_EQ(PhotoPopSaturationFactor(50), 1.0);
    EXPECT_DOUBLE_EQ(PhotoPopSaturationFactor(75), 2.0);
    EXPECT_DOUBLE_EQ(PhotoPopSaturationFactor(25), -0.5);
    EXPECT_DOUBLE_EQ(PhotoPopSaturationFactor(0), -2.0);
    EXPECT_DOUBLE_EQ(PhotoPopSaturationFactor(100), 3.0);
}

TEST_F(Warps, PhotoPopRaisesContrastAndAmountsBelowTwentyAgree) {
    Image pic(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t *p = Px(pic, x, y);
            // Red runs 100..131 across x, green runs 110..141 down y, and blue is flat at 120,
            // which gives a narrow red spread of 31 for a contrast change to widen.
            p[0] = uint8_t(100 + x), p[1] = uint8_t(110 + y), p[2] = 120, p[3] = 255;
        }
    Setup(pic);
    EXPECT_EQ(TSY_IPLPhotoPop(900, 50.0, 1), 1);
    const Image hard = Layer();
    // The A pair tracks the lowest and highest red of the input, and the B pair those of the
    // output.
    int loA = 255, hiA = 0, loB = 255, hiB = 0;
    for (size_t i = 0; i < pic.size(); i += 4) {
        loA = std::min<int>(loA, pic[i]), hiA = std::max<int>(hiA, pic[i]);
        loB = std::min<int>(loB, hard[i]), hiB = std::max<int>(hiB, hard[i]);
    }
    // The red spread must grow by more than 20 levels, from 31 to above 51.
    EXPECT_GT(hiB - loB, hiA - loA + 20);
    // Each PhotoPop run starts from a fresh Setup, so it sees the untouched picture rather than
    // the previous result.
    Setup(pic);
    TSY_IPLPhotoPop(10, 50.0, 0);
    const Image ten = Layer();
    Setup(pic);
    TSY_IPLPhotoPop(0, 50.0, 0);
    // Amount 0 must give exactly the layer that amount 10 gave.
    EXPECT_EQ(Layer(), ten);
}

}  // namespace
