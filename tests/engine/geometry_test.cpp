// Whole-canvas geometry on small canvases: sizes, anchors, fills, flips with
// alpha lock, pan, blur of host images and the layer kept on shortage.
#include "engine/geometry.h"

#include <cstring>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "engine_fixture.h"

namespace {

class GeometryTest : public EngineTest {
protected:
    // A W x H canvas with used slots 1 (background), 2 and 254, each loaded
    // with the pattern PatternPixel(slot, x, y); slot 2 is current.
    void MakeCanvas(int w, int h) {
        NewCanvas(w, h);
        for (int slot : {1, 2, 254}) {
            TSY_CreateLayer(slot, w, h);
            TSY_SetLayerOptions(slot, 1, 0, 100, "Normal");
            std::vector<uint8_t> img(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto p = PatternPixel(slot, x, y);
                    std::memcpy(&img[(static_cast<size_t>(y) * w + x) * 4], p.data(), 4);
                }
            TSY_LoadRGBA32Layer(img.data(), w * 4, slot, 0, 0, w, h, 0);
        }
        TSY_SetLayer(2);
    }
    static std::vector<uint8_t> PatternPixel(int slot, int x, int y) {
        return {static_cast<uint8_t>(10 * x + slot), static_cast<uint8_t>(10 * y), static_cast<uint8_t>(slot),
                static_cast<uint8_t>(slot == 2 ? 200 : 255)};
    }
    // Pixel (x, y) of a slot as RGBA32 (high bytes), read straight from the
    // slot's own buffer.
    static std::vector<uint8_t> Px(int slot, int x, int y) {
        const LayerSlot &s = g_engine.layers[slot];
        const uint16_t *p = s.pixels + static_cast<size_t>(y) * s.stride + 4 * static_cast<size_t>(x);
        return {static_cast<uint8_t>(p[0] >> 8), static_cast<uint8_t>(p[1] >> 8), static_cast<uint8_t>(p[2] >> 8),
                static_cast<uint8_t>(p[3] >> 8)};
    }
    static std::vector<uint8_t> Bytes(int r, int g, int b, int a) {
        return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
    }
    static void ExpectSize(int slot, int w, int h) {
        EXPECT_EQ(g_engine.layers[slot].width, w) << "slot " << slot;
        EXPECT_EQ(g_engine.layers[slot].height, h) << "slot " << slot;
        EXPECT_EQ(g_engine.layers[slot].stride, 4 * w) << "slot " << slot;
    }
    static std::vector<uint16_t> Layer(int slot) {
        const LayerSlot &s = g_engine.layers[slot];
        return std::vector<uint16_t>(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height * 4);
    }
};

TEST_F(GeometryTest, FilterNamesGiveTheirModes) {
    const struct {
        const char *name;
        int mode;
    } cases[] = {{"Area Average", 15}, {"Nearest Neighbor", 18}, {"Bilinear", 18}, {"Bicubic", 17}, {"Box", 0},
                 {"Triangle", 1},      {"Hamming", 2},           {"Gaussian", 3},  {"Bell", 4},     {"B-Spline", 5},
                 {"Cubic 1", 6},       {"Cubic 2", 7},           {"Lanczos3", 8},  {"Mitchell", 9}, {"Sinc", 10},
                 {"Hermite", 11},      {"Hanning", 12},          {"Catrom", 13},   {"lanczos3", 8}, {"", 8},
                 {"bilinear", 8}};
    for (const auto &c : cases) EXPECT_EQ(ResampleModeForFilter(c.name), c.mode) << c.name;
    EXPECT_EQ(ResampleModeForFilter(nullptr), 8);
}

TEST_F(GeometryTest, ResizeChangesEveryUsedLayerAndNotTheCanvas) {
    MakeCanvas(6, 4);
    TSY_IPLResize(3, 2, "Box");
    for (int slot : {1, 2, 254}) ExpectSize(slot, 3, 2);
    EXPECT_EQ(g_engine.layers[0].pixels, nullptr);  // slot 0 is never touched
    EXPECT_EQ(g_engine.canvasWidth, 6);
    EXPECT_EQ(g_engine.canvasHeight, 4);
    // Box halving averages 2 x 2 blocks: red of slot 2 at (0, 0) is
    // (2 + 12 + 2 + 12) / 4 = 7, green (0 + 0 + 10 + 10) / 4 = 5.
    EXPECT_EQ(Px(2, 0, 0), Bytes(7, 5, 2, 200));
}

TEST_F(GeometryTest, NearestNeighborAndBilinearAgreeAndUnknownNamesUseLanczos3) {
    std::vector<uint16_t> results[4];
    const char *names[4] = {"Nearest Neighbor", "Bilinear", "Lanczos3", "no such filter"};
    for (int i = 0; i < 4; ++i) {
        MakeCanvas(7, 5);
        TSY_IPLResize(4, 9, names[i]);
        results[i] = Layer(2);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[2], results[3]);
    EXPECT_NE(results[0], results[2]);
}

TEST_F(GeometryTest, ImpossibleSizesDoNothing) {
    MakeCanvas(4, 3);
    const std::vector<uint16_t> before = Layer(2);
    for (auto [w, h] : {std::pair{0, 3}, {4, -1}, {INT32_MIN, INT32_MAX}, {10001, 3}}) {
        TSY_IPLResize(w, h, "Box");
        TSY_IPLResizePage(w, h, "TL", 0, 0, 0);
    }
    TSY_IPLCrop(3, 0, 1, 2);  // right left of left
    TSY_IPLCrop(INT32_MIN, 0, INT32_MAX, 2);
    ExpectSize(2, 4, 3);
    EXPECT_EQ(Layer(2), before);
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(GeometryTest, ResizePageAnchorsAndFillsEachSlotKind) {
    // 4 x 4 to 7 x 7 with "MC": the offset is 3 / 2 = 1 on both axes.
    MakeCanvas(4, 4);
    TSY_IPLResizePage(7, 7, "MC", 11, 22, 33);
    for (int slot : {1, 2, 254}) ExpectSize(slot, 7, 7);
    EXPECT_EQ(Px(2, 1, 1), PatternPixel(2, 0, 0));
    EXPECT_EQ(Px(2, 4, 4), PatternPixel(2, 3, 3));
    EXPECT_EQ(Px(1, 0, 0), Bytes(11, 22, 33, 255));     // background: the given colour
    EXPECT_EQ(Px(2, 0, 0), Bytes(0, 0, 0, 0));          // middle layers: transparent
    EXPECT_EQ(Px(254, 6, 6), Bytes(255, 255, 255, 255));  // top slots: opaque white
    EXPECT_EQ(Px(1, 5, 1), Bytes(11, 22, 33, 255));
}

TEST_F(GeometryTest, ResizePageShrinkingCentredCropsByTheTruncatedHalf) {
    // 4 x 4 to 1 x 1: -3 / 2 = -1, so the new pixel is old (1, 1).
    MakeCanvas(4, 4);
    TSY_IPLResizePage(1, 1, "MC", 0, 0, 0);
    ExpectSize(2, 1, 1);
    EXPECT_EQ(Px(2, 0, 0), PatternPixel(2, 1, 1));
}

TEST_F(GeometryTest, ResizePageAnchorsTable) {
    // 3 x 2 into 5 x 6: dw = 2, dh = 4. Where old (0, 0) lands.
    const struct {
        const char *anchor;
        int x, y;
    } cases[] = {{"TL", 0, 0}, {"TC", 1, 0}, {"TR", 2, 0}, {"ML", 0, 2}, {"MC", 1, 2}, {"MR", 2, 2},
                 {"BL", 0, 4}, {"BC", 1, 4}, {"BR", 2, 4}, {"mc", 0, 0}, {"X", 0, 0},  {"MCX", 0, 0}};
    for (const auto &c : cases) {
        MakeCanvas(3, 2);
        TSY_IPLResizePage(5, 6, c.anchor, 0, 0, 0);
        EXPECT_EQ(Px(2, c.x, c.y), PatternPixel(2, 0, 0)) << c.anchor;
        EXPECT_EQ(Px(2, c.x + 2, c.y + 1), PatternPixel(2, 2, 1)) << c.anchor;
    }
    MakeCanvas(3, 2);
    TSY_IPLResizePage(5, 6, nullptr, 0, 0, 0);
    EXPECT_EQ(Px(2, 0, 0), PatternPixel(2, 0, 0));
}

TEST_F(GeometryTest, CropKeepsTheRectangleAndMarksTheCanvasDirty) {
    MakeCanvas(20, 25);
    TSY_IPLCrop(10, 20, 18, 24);
    for (int slot : {1, 2, 254}) ExpectSize(slot, 8, 4);
    EXPECT_EQ(Px(2, 0, 0), PatternPixel(2, 10, 20));
    EXPECT_EQ(Px(254, 7, 3), PatternPixel(254, 17, 23));
    EXPECT_EQ(g_engine.undo.dirtyLeft, 0);
    EXPECT_EQ(g_engine.undo.dirtyTop, 0);
    EXPECT_EQ(g_engine.undo.dirtyRight, 19);
    EXPECT_EQ(g_engine.undo.dirtyBottom, 24);
}

TEST_F(GeometryTest, CropOf10_20_110_70LeavesLayers100By50) {
    MakeCanvas(120, 80);
    TSY_IPLCrop(10, 20, 110, 70);
    for (int slot : {1, 2, 254}) ExpectSize(slot, 100, 50);
}

TEST_F(GeometryTest, RotateLeftOn300By200LeavesLayers200By300AndTheCanvasAlone) {
    MakeCanvas(300, 200);
    TSY_IPLRotateLeft();
    for (int slot : {1, 2, 254}) ExpectSize(slot, 200, 300);
    EXPECT_EQ(g_engine.canvasWidth, 300);
    EXPECT_EQ(g_engine.canvasHeight, 200);
}

TEST_F(GeometryTest, QuarterTurnsMovePixelsTheRightWay) {
    // 3 x 2. Anticlockwise: old (x, y) goes to (y, W - 1 - x); clockwise to
    // (H - 1 - y, x).
    MakeCanvas(3, 2);
    TSY_IPLRotateLeft();
    ExpectSize(2, 2, 3);
    EXPECT_EQ(Px(2, 0, 2), PatternPixel(2, 0, 0));
    EXPECT_EQ(Px(2, 1, 0), PatternPixel(2, 2, 1));
    MakeCanvas(3, 2);
    TSY_IPLRotateRight();
    ExpectSize(2, 2, 3);
    EXPECT_EQ(Px(2, 1, 0), PatternPixel(2, 0, 0));
    EXPECT_EQ(Px(2, 0, 2), PatternPixel(2, 2, 1));
}

TEST_F(GeometryTest, RecreatedLayersKeepTheirAlphaLock) {
    MakeCanvas(3, 2);
    TSY_SetLayerOptions(2, 1, 1, 100, "Normal");
    TSY_IPLRotateRight();
    EXPECT_EQ(g_engine.layers[2].alphaLocked, 1);
    // The load ran unlocked: the rotated alpha is there.
    EXPECT_EQ(Px(2, 1, 0), PatternPixel(2, 0, 0));
}

TEST_F(GeometryTest, FlipsMirrorAndALockedLayerKeepsItsAlpha) {
    MakeCanvas(3, 2);
    // Slot 2 gets alphas varying by column and is locked.
    std::vector<uint8_t> img(3 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t *p = &img[(y * 3 + x) * 4];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 9;
            p[3] = static_cast<uint8_t>(100 + x);
        }
    TSY_LoadRGBA32Layer(img.data(), 12, 2, 0, 0, 3, 2, 0);
    TSY_SetLayerOptions(2, 1, 1, 100, "Normal");
    TSY_IPLFlipHorizontal();
    EXPECT_EQ(Px(2, 0, 1), Bytes(2, 1, 9, 100));  // colour of (2, 1), own alpha
    EXPECT_EQ(Px(2, 2, 0), Bytes(0, 0, 9, 102));
    EXPECT_EQ(g_engine.layers[2].alphaLocked, 1);
    EXPECT_EQ(Px(254, 0, 0), PatternPixel(254, 2, 0));  // unlocked: whole pixel
    TSY_IPLFlipVertical();
    EXPECT_EQ(Px(2, 0, 0), Bytes(2, 1, 9, 100));  // colour of old (2, 1) after both flips
    EXPECT_EQ(Px(254, 0, 0), PatternPixel(254, 2, 1));
    EXPECT_EQ(g_engine.undo.dirtyRight, 2);
    EXPECT_EQ(g_engine.undo.dirtyBottom, 1);
}

// Refuses exactly the new layer's buffer (RGBA64 of w x h).
size_t g_refusedBytes = 0;
bool RefuseNewLayer(size_t bytes) { return bytes == g_refusedBytes; }

TEST_F(GeometryTest, ALayerWhoseNewBufferCannotBeObtainedKeepsItsOldContent) {
    MakeCanvas(4, 4);
    const std::vector<uint16_t> before = Layer(2);
    g_refusedBytes = 2 * 3 * 4 * 2;
    SetAllocShortageHook(RefuseNewLayer);
    TSY_IPLCrop(1, 1, 3, 4);
    SetAllocShortageHook(nullptr);
    for (int slot : {1, 2, 254}) ExpectSize(slot, 4, 4);
    EXPECT_EQ(Layer(2), before);
}

TEST_F(GeometryTest, MissingScratchBuffersDoNothing) {
    MakeCanvas(4, 4);
    const std::vector<uint16_t> before = Layer(2);
    SetAllocShortageHook([](size_t) { return true; });
    TSY_IPLRotateLeft();
    TSY_IPLFlipHorizontal();
    SetAllocShortageHook(nullptr);
    ExpectSize(2, 4, 4);
    EXPECT_EQ(Layer(2), before);
}

TEST_F(GeometryTest, SeamCarvingRemovesTheLeastEnergyColumnAndHonoursTheMask) {
    // Rows [0, 0, 255, 0] (grey, opaque): the energies are 0, 765, 0, 765;
    // the leftmost of the two zero-energy columns goes.
    auto load = [](int slot) {
        std::vector<uint8_t> img;
        for (int y = 0; y < 2; ++y)
            for (int v : {0, 0, 255, 0}) img.insert(img.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
        TSY_LoadRGBA32Layer(img.data(), 16, slot, 0, 0, 4, 2, 0);
    };
    MakeCanvas(4, 2);
    load(2);
    TSY_EnableMask(0);
    TSY_IPLSeamCarvingRGBA(3, 2, 0);
    ExpectSize(2, 3, 2);
    EXPECT_EQ(Px(2, 0, 1), Bytes(0, 0, 0, 255));
    EXPECT_EQ(Px(2, 1, 1), Bytes(255, 255, 255, 255));
    // With column 0 protected by the mask the seam takes column 2.
    MakeCanvas(4, 2);
    load(2);
    g_engine.mask[0] = g_engine.mask[4] = 0;
    TSY_EnableMask(1);
    TSY_IPLSeamCarvingRGBA(3, 2, 0);
    ExpectSize(2, 3, 2);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(2, x, 0), Bytes(0, 0, 0, 255)) << x;
    // A different height is refused.
    MakeCanvas(4, 2);
    TSY_IPLSeamCarvingRGBA(3, 3, 0);
    ExpectSize(2, 4, 2);
}

TEST_F(GeometryTest, PanNeedsBothBuffers) {
    MakeCanvas(4, 3);
    const std::vector<uint16_t> before = Layer(2);
    TSY_IPLPan(1, 0, 0, 0, 0, 0, 0, 0);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLPan(1, 0, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(Layer(2), before);
}

TEST_F(GeometryTest, PanWithoutWrapLeavesTheUncoveredColumnsTransparent) {
    MakeCanvas(14, 2);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_Clear(0, 0, 0, 0);     // a clear layer shows the merge source as is
    TSY_IPLPan(10, 0, 0, 0, 0, 0, 0, 0);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(g_engine.IPLDstBuffer32[4 * x + 3], 0) << x;
    EXPECT_EQ(std::vector<uint8_t>(g_engine.IPLDstBuffer32 + 40, g_engine.IPLDstBuffer32 + 44), PatternPixel(2, 0, 0));
    EXPECT_EQ(Px(2, 0, 0), Bytes(0, 0, 0, 0));
    EXPECT_EQ(Px(2, 10, 1)[0], PatternPixel(2, 0, 1)[0]);
}

TEST_F(GeometryTest, PanWithWrapCarriesColumnsAround) {
    MakeCanvas(3, 1);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_IPLPan(1, 0, 1, 0, 0, 0, 0, 0);
    const uint8_t *d = g_engine.IPLDstBuffer32;
    EXPECT_EQ(std::vector<uint8_t>(d, d + 4), PatternPixel(2, 2, 0));
    EXPECT_EQ(std::vector<uint8_t>(d + 4, d + 8), PatternPixel(2, 0, 0));
    // Horizontal wrap only: a vertical shift brings in the background colour.
    MakeCanvas(2, 2);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_IPLPan(0, 1, 2, 1, 2, 3, 4, 0);
    EXPECT_EQ(std::vector<uint8_t>(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32 + 4), Bytes(1, 2, 3, 4));
}

TEST_F(GeometryTest, BlurMoreBufferMixesTheBoxBlurByTheAmount) {
    // One row (0, 90, 180) in every channel, radius 5 / 5 = 1: the box
    // means (edges repeated) are 30, 90, 150; half of the way there gives
    // 15, 90 and 165.
    std::vector<uint8_t> img = {0, 0, 0, 90, 90, 90, 180, 180, 180};
    TSY_BlurMoreBufferRGB24(img.data(), 3, 1, 9, 50);
    EXPECT_EQ(img, (std::vector<uint8_t>{15, 15, 15, 90, 90, 90, 165, 165, 165}));
    TSY_BlurMoreBufferRGB24(nullptr, 3, 1, 9, 50);
    TSY_BlurMoreBufferRGB24(img.data(), -3, 1, 9, 50);
    TSY_BlurMoreBufferRGB24(img.data(), 3, 1, -5, 50);  // a negative radius fails: unchanged
    EXPECT_EQ(img, (std::vector<uint8_t>{15, 15, 15, 90, 90, 90, 165, 165, 165}));
    EXPECT_STREQ(TSY_GetLastError(), "");
}

}  // namespace
