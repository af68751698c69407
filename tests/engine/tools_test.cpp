// The fill, shape and selection tools on small canvases, expected values
// worked out by hand.
#include "engine/tools.h"

#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "engine_fixture.h"

namespace {

using Px = std::vector<int>;

// Helpers for the tool tests. They build a canvas whose slots 1 and 2 hold the same picture. They
// read the current layer back as 16-bit samples cut to their high byte, and they read single mask
// values. Slot 1 is the layer the fill cases treat as the background.
class ToolsTest : public EngineTest {
protected:
    // A w x h canvas with slots 1 and 2 holding the picture `pixels` (RGBA32,
    // packed rows); `current` becomes the current layer.
    void MakeCanvas(int w, int h, const std::vector<uint8_t> &pixels, int current = 2) {
        // The fixture's default brush limit of 64 and seed 0 apply.
        NewCanvas(w, h);
        // Both slots get the same picture and options, so a case can run on slot 1 or slot 2 and
        // differ only in which slot is current.
        for (int slot : {1, 2}) {
            TSY_CreateLayer(slot, w, h);
            TSY_SetLayerOptions(slot, 1, 0, 100, "Normal");
            // Rows are packed, so the source stride is w x 4 bytes. The picture is placed at the
            // layer's origin.
            TSY_LoadRGBA32Layer(pixels.data(), w * 4, slot, 0, 0, w, h, 0);
        }
        // The current layer is chosen only after both slots are loaded.
        TSY_SetLayer(current);
    }
    // A w x h picture of one colour.
    static std::vector<uint8_t> Plain(int w, int h, Px c) {
        // The width is widened to size_t before the multiply, so w x h x 4 is computed in size_t
        // rather than int.
        std::vector<uint8_t> img(static_cast<size_t>(w) * h * 4);
        // i % 4 picks the channel, so byte 5 gets c[1] (green) and byte 7 gets c[3] (alpha).
        for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(c[i % 4]);
        return img;
    }
    static void Put(std::vector<uint8_t> &img, int w, int x, int y, Px c) {
        // The byte offset is (y x w + x) x 4 + k; for w = 3 and pixel (1, 0) that is bytes 4 to 7.
        for (int k = 0; k < 4; ++k) img[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<uint8_t>(c[k]);
    }
    // Pixel of the current layer as high bytes.
    static Px At(int x, int y) {
        const LayerSlot &s = g_engine.layers[g_engine.currentLayer];
        // s.stride is added to a uint16_t pointer, so it counts samples, not bytes; each pixel has
        // 4 samples.
        const uint16_t *p = s.pixels + static_cast<size_t>(y) * s.stride + 4 * static_cast<size_t>(x);
        // Shifting right by 8 keeps the high byte of each 16-bit sample, so a sample of 0xC8xx
        // reads as 200.
        return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
    }
    static std::vector<uint16_t> Layer() {
        const LayerSlot &s = g_engine.layers[g_engine.currentLayer];
        // Copies width x height x 4 samples as one vector, so before-and-after states can be
        // compared with ==.
        return std::vector<uint16_t>(s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height * 4);
    }
    // The mask has one uint16_t per canvas pixel in rows of canvasWidth.
    static uint16_t Mask(int x, int y) { return g_engine.mask[static_cast<size_t>(y) * g_engine.canvasWidth + x]; }
};

// A and B differ only in which channel holds 200, so their channel sums match. The luminance wand
// case relies on this.
const Px kA = {200, 0, 0, 255};
const Px kB = {0, 0, 200, 255};
const Px kFill = {10, 20, 30, 255};

// Rows of A A B A: columns 0 and 1 form one region, column 3 another.
std::vector<uint8_t> TwoRegions() {
    // The result is a 4 x 2 picture whose two rows are the same.
    std::vector<uint8_t> img;
    for (int y = 0; y < 2; ++y)
        for (const Px &c : {kA, kA, kB, kA})
            for (int v : c) img.push_back(static_cast<uint8_t>(v));
    return img;
}

// 195075 is 3 x 255 x 255, the largest squared distance between two RGB colours. Host value 50000
// is scaled by 50000 x 0.00002 = 1, so it maps to that full distance.
TEST(ToolsLibraryTolerance, ScalesTheHostValueToSquaredDistance) {
    // trunc(T x 0.00002 x 195075)
    EXPECT_EQ(LibraryTolerance(0), 0);
    EXPECT_EQ(LibraryTolerance(6), 23);      // 23.409
    EXPECT_EQ(LibraryTolerance(7), 27);      // 27.3105
    EXPECT_EQ(LibraryTolerance(50000), 195075);
    // The product would exceed the int range, so it is held at INT32_MAX rather than wrapping.
    EXPECT_EQ(LibraryTolerance(INT32_MAX), INT32_MAX);  // held inside the range
    // Negative host values stay negative.
    EXPECT_LT(LibraryTolerance(INT32_MIN), 0);
}

// The search runs over red first, then green. It returns red in the low byte and green in the next
// byte.
TEST(ToolsPlaceholder, FirstRedAbsentFromTheImage) {
    // Reds 0 and 1 at green 0, blue 0 are taken: red 2 is free.
    const std::vector<uint8_t> img = {0, 0, 0, 255, 1, 0, 0, 255, 2, 1, 0, 255};
    // The third pixel has red 2 but green 1, so (2, 0, 0) is not in the image and red 2 is
    // returned.
    EXPECT_EQ(PlaceholderColour(img.data(), 3, 1), 2u);
    // Every red at (green 0, blue 0) taken: the search moves to green 1.
    std::vector<uint8_t> all;
    for (int r = 0; r < 256; ++r) all.insert(all.end(), {static_cast<uint8_t>(r), 0, 0, 255});
    all.insert(all.end(), {0, 1, 0, 255});
    // (0, 1, 0) is taken as well, so the first free colour is red 1 at green 1, which packs to 1 |
    // 256 = 257.
    EXPECT_EQ(PlaceholderColour(all.data(), 257, 1), 1u | (1u << 8));
}

// Every seed here lies outside the 4 x 2 canvas: x = -1, x = 4 (the width) and y = 2 (the height).
TEST_F(ToolsTest, FillOutsideTheCanvasChangesNothing) {
    MakeCanvas(4, 2, TwoRegions());
    const auto before = Layer();
    for (const char *mode : {"Paint Connected", "Paint Non-connected", "Erase Connected"}) {
        // The arguments are the fill colour (10, 20, 30), the seed x and y, the host tolerance and
        // the mode name.
        TSY_IPLFloodFill(10, 20, 30, -1, 0, 0, mode);
        TSY_IPLFloodFill(10, 20, 30, 4, 0, 0, mode);
        TSY_IPLFloodFill(10, 20, 30, 0, 2, 0, mode);
    }
    EXPECT_EQ(Layer(), before);
}

TEST_F(ToolsTest, FillModesOnTwoRegions) {
    // A negative red marks an erased pixel, for which only alpha 0 is checked.
    const Px kErased = {-1, -1, -1, 0};  // colour not checked
    const struct {
        const char *mode;
        int slot;
        Px expected[4];  // columns 0..3
    } cases[] = {
        {"Paint Connected", 2, {kFill, kFill, kB, kA}},
        {"Paint Non-connected", 2, {kFill, kFill, kB, kFill}},
        {"Erase Connected", 2, {kErased, kErased, kB, kA}},
        {"Erase Non-connected", 2, {kErased, kErased, kB, kErased}},
        // The background cannot be erased: it is painted instead.
        {"Erase Connected", 1, {kFill, kFill, kB, kA}},
        {"Erase Non-connected", 1, {kFill, kFill, kB, kFill}},
        {"No such mode", 2, {kA, kA, kB, kA}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " on slot " + std::to_string(c.slot));
        MakeCanvas(4, 2, TwoRegions(), c.slot);
        // The seed is column 0 of row 1, an A pixel. Column 3 can be reached only by the
        // non-connected modes, because the B column lies between.
        TSY_IPLFloodFill(10, 20, 30, 0, 1, 0, c.mode);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const Px got = At(x, y);
                // A negative first entry means only the alpha of the pixel is checked.
                if (c.expected[x][0] < 0)
                    EXPECT_EQ(got[3], 0) << x << "," << y;
                else
                    EXPECT_EQ(got, c.expected[x]) << x << "," << y;
            }
    }
}

TEST_F(ToolsTest, FillToleranceIsSquaredDistance) {
    // C = (203, 4, 0) lies at squared distance 9 + 16 = 25 from A.
    auto img = Plain(3, 1, kA);
    Put(img, 3, 1, 0, {203, 4, 0, 255});
    // The row reads A, C, A, and the seed is at column 0.
    MakeCanvas(3, 1, img);
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 6, "Paint Connected");  // t = 23: stops at C
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(1, 0), (Px{203, 4, 0, 255}));
    // Column 2 matches the seed colour exactly but stays A, because a connected fill can reach it
    // only through C.
    EXPECT_EQ(At(2, 0), kA);
    MakeCanvas(3, 1, img);
    // Host value 7 scales to 27, which is at least 25, so the fill passes C and reaches column 2.
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 7, "Paint Connected");  // t = 27: passes C
    EXPECT_EQ(At(1, 0), kFill);
    EXPECT_EQ(At(2, 0), kFill);
}

// Alpha 255 255 0 255 in one row of grey.
std::vector<uint8_t> AlphaRow() {
    std::vector<uint8_t> img;
    // Every pixel is grey 50; only alpha differs between pixels.
    for (int a : {255, 255, 0, 255}) img.insert(img.end(), {50, 50, 50, static_cast<uint8_t>(a)});
    return img;
}

TEST_F(ToolsTest, AlphaFillsFollowTheLayerAlpha) {
    MakeCanvas(4, 1, AlphaRow());
    // From (0, 0) the fill follows opaque neighbours. The transparent column 2 stops it, so column
    // 3 is left even though its alpha matches.
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 0, "Paint Alpha Connected");
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(1, 0), kFill);
    EXPECT_EQ(At(2, 0)[3], 0);
    EXPECT_EQ(At(3, 0), (Px{50, 50, 50, 255}));

    MakeCanvas(4, 1, AlphaRow());
    // Non-connected mode takes every pixel with the seed's alpha, so column 3 is filled across the
    // gap.
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 0, "Paint Alpha Non-Connected");
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(2, 0)[3], 0);
    EXPECT_EQ(At(3, 0), kFill);

    // Not on the background.
    MakeCanvas(4, 1, AlphaRow(), 1);
    const auto before = Layer();
    // On slot 1 the alpha fill leaves the layer unchanged, unlike the erase modes, which paint
    // there instead.
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 0, "Paint Alpha Connected");
    EXPECT_EQ(Layer(), before);
}

TEST_F(ToolsTest, FillMarksTheWholeCanvasDirty) {
    MakeCanvas(4, 2, TwoRegions());
    // Even an unknown mode sets the dirty rectangle to the whole canvas. Right and bottom are
    // width - 1 and height - 1, here 3 and 1.
    TSY_IPLFloodFill(10, 20, 30, 0, 0, 0, "No such mode");
    EXPECT_EQ(g_engine.undo.dirtyLeft, 0);
    EXPECT_EQ(g_engine.undo.dirtyTop, 0);
    EXPECT_EQ(g_engine.undo.dirtyRight, 3);
    EXPECT_EQ(g_engine.undo.dirtyBottom, 1);
}

// The start column is included and the end column is not, in both drag directions. Dragging 10 to
// 20 fills 10 to 19; dragging 20 to 10 fills 11 to 20.
TEST_F(ToolsTest, RectangleColumnRangesFollowTheDragDirection) {
    const Px white = {255, 255, 255, 255};
    const struct {
        int x0, x1, first, last;
    } cases[] = {{10, 20, 10, 19}, {20, 10, 11, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x0);
        MakeCanvas(24, 4, Plain(24, 4, white));
        // The arguments are the colour, x0, y0, x1, y1 and an opacity of 100. Rows 1 and 2 are
        // both filled, so rows keep both ends.
        TSY_IPLRectangle(10, 20, 30, c.x0, 1, c.x1, 2, 100);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool inside = x >= c.first && x <= c.last && y >= 1 && y <= 2;
                EXPECT_EQ(At(x, y), inside ? kFill : white) << x << "," << y;
            }
    }
}

TEST_F(ToolsTest, EllipseOfAOnePixelBoxHasRadiusTwo) {
    const Px white = {255, 255, 255, 255};
    MakeCanvas(20, 15, Plain(20, 15, white));
    // left = right = 10, top = bottom = 5: rx = ry = 2, centre (12, 7).
    TSY_IPLEllipse(10, 20, 30, 10, 5, 11, 5, 100);
    // The filled points lie on the axes at distance 2 from (12, 7), and on the diagonals at offset
    // (1, 1).
    for (auto [x, y] : {std::pair{12, 7}, {10, 7}, {14, 7}, {12, 5}, {12, 9}, {11, 6}, {13, 8}})
        EXPECT_EQ(At(x, y), kFill) << x << "," << y;
    // (11, 5) sits at offset (1, 2): 1 + 4 = 5 exceeds radius 2 squared. (9, 7) is 3 away on the
    // axis.
    for (auto [x, y] : {std::pair{9, 7}, {15, 7}, {12, 4}, {12, 10}, {11, 5}, {10, 6}})
        EXPECT_EQ(At(x, y), white) << x << "," << y;
}

// With green and blue zero, the packed stop colour equals the red value. This lets red alone
// identify which input each stop took.
TEST(ToolsGradientStops, PositionsAndAlphasByCount) {
    const int32_t r[4] = {1, 2, 3, 4}, g[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    const struct {
        int count, stops;
        int position[4];
        int alpha[4];
    } cases[] = {
        {0, 2, {0, 100}, {255, 0}},
        {1, 2, {0, 100}, {0, 255}},
        {2, 2, {0, 100}, {0, 0}},
        {3, 3, {0, 50, 100}, {0, 0, 0}},
        {4, 4, {0, 33, 66, 99}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        GradientStopsPlan plan;
        ASSERT_TRUE(PlanGradientStops(r, g, b, c.count, plan));
        ASSERT_EQ(plan.count, c.stops);
        for (int k = 0; k < c.stops; ++k) {
            EXPECT_EQ(plan.position[k], c.position[k]);
            EXPECT_EQ(plan.alpha[k], c.alpha[k]);
            EXPECT_EQ(plan.colour[k], c.count < 2 ? 1u : uint32_t(r[k]));
        }
    }
    GradientStopsPlan plan;
    // Counts above 4 or below 0 are refused.
    EXPECT_FALSE(PlanGradientStops(r, g, b, 5, plan));
    EXPECT_FALSE(PlanGradientStops(r, g, b, -1, plan));
}

TEST_F(ToolsTest, LinearGradientOfTwoColours) {
    const Px white = {255, 255, 255, 255};
    MakeCanvas(11, 1, Plain(11, 1, white));
    // Pixel x sits at 10x per cent: red 200 x / 10, green 100 x / 10.
    TSY_IPLGradient(0, 0, 0, 200, 100, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 10, 0, "Linear");
    EXPECT_EQ(At(0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(At(5, 0), (Px{100, 50, 0, 255}));
    EXPECT_EQ(At(10, 0), (Px{200, 100, 0, 255}));
}

TEST_F(ToolsTest, OneColourGradientFadesIn) {
    const Px white = {255, 255, 255, 255};
    MakeCanvas(11, 1, Plain(11, 1, white));
    // Count 0: transparent at the start point, opaque at the end.
    TSY_IPLGradient(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, "Linear");
    // At the start point the gradient's alpha is 0, so the white picture shows through unchanged.
    EXPECT_EQ(At(0, 0), white);
    EXPECT_EQ(At(10, 0), (Px{0, 0, 0, 255}));
    // Radial, count 1: opaque at the centre.
    MakeCanvas(11, 1, Plain(11, 1, white));
    // The same black colour in radial mode with count 1 ramps the other way: opaque at the centre
    // (0, 0), clear at radius 10.
    TSY_IPLGradient(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, "Radial");
    EXPECT_EQ(At(0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(At(10, 0), white);
}

TEST_F(ToolsTest, MaskRectangleAndEllipseReplaceTheMask) {
    MakeCanvas(8, 8, Plain(8, 8, kA));
    // Level 100: grey 255, "Replace" gives 65280 - 255 x 256 = 0 inside.
    TSY_IPLMaskRectangle(5, 6, 2, 1, 100, 0, "Replace");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 6;
            // Replace leaves the outside at the cleared value 65535.
            EXPECT_EQ(Mask(x, y), inside ? 0 : 65535) << x << "," << y;
        }
    MakeCanvas(8, 8, Plain(8, 8, kA));
    // A one-pixel box: radius 2 around (3, 3).
    TSY_IPLMaskEllipse(1, 1, 1, 1, 100, 0, "Replace");
    // The one-pixel box at (1, 1) gives radius 2 around (3, 3). Columns 1 and 5 are 2 away and
    // inside; columns 0 and 6 are 3 away and outside.
    EXPECT_EQ(Mask(3, 3), 0);
    EXPECT_EQ(Mask(1, 3), 0);
    EXPECT_EQ(Mask(5, 3), 0);
    EXPECT_EQ(Mask(0, 3), 65535);
    EXPECT_EQ(Mask(6, 3), 65535);
}

// The seed is (0, 0), colour A. Column 2 is B and column 3 is A cut off by column 2.
TEST_F(ToolsTest, WandModesSelectTheirPixels) {
    // Level 100 writes 0 into selected mask values; the rest stay 65535.
    const struct {
        const char *mode;
        bool selected[4];
    } cases[] = {
        {"Connected", {true, true, false, false}},
        {"Non-connected", {true, true, false, true}},
        {"Color Range", {true, true, false, true}},
        {"Hue Range", {true, true, false, true}},
        {"HSL Range", {true, true, false, true}},
        // A and B share the channel mean 200 / 3, so luminance cannot tell them apart.
        {"Luminance Range", {true, true, true, true}},
        {"Something else", {false, false, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        MakeCanvas(4, 2, TwoRegions());
        // The arguments are the seed x and y, the tolerance, the level and the mode name.
        TSY_IPLMaskWand(0, 0, 0, 100, c.mode);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(Mask(x, y), c.selected[x] ? 0 : 65535) << x << "," << y;
    }
}

TEST_F(ToolsTest, WandAlphaModes) {
    MakeCanvas(4, 1, AlphaRow());
    // From (0, 0) the connected alpha mode takes the two opaque pixels before the transparent gap.
    // The opaque column 3 beyond it stays unselected.
    TSY_IPLMaskWand(0, 0, 0, 100, "Alpha Connected");
    EXPECT_EQ(Mask(0, 0), 0);
    EXPECT_EQ(Mask(1, 0), 0);
    EXPECT_EQ(Mask(2, 0), 65535);
    EXPECT_EQ(Mask(3, 0), 65535);
    MakeCanvas(4, 1, AlphaRow());
    // The seed is the opaque column 3. Non-connected mode also takes columns 0 and 1, with equal
    // alpha, but not the transparent column 2.
    TSY_IPLMaskWand(3, 0, 0, 100, "Alpha Non-connected");
    EXPECT_EQ(Mask(0, 0), 0);
    EXPECT_EQ(Mask(2, 0), 65535);
    EXPECT_EQ(Mask(3, 0), 0);
}

// The recorder captures which builder a wand mode calls and the tolerance it receives. 2500
// arrives as 5 for hue and colour range, 999 and 500 arrive as 1, and Connected gets 27, the same
// as LibraryTolerance(7).
TEST_F(ToolsTest, WandTolerancePassing) {
    MakeCanvas(4, 2, TwoRegions());
    WandCallRecord record{};
    // The recorder is a local object on this test's stack, so it is detached again at the end of
    // the test.
    SetWandCallRecorder(&record);
    const struct {
        const char *mode;
        int tolerance;
        const char *builder;
        int passed;
    } cases[] = {
        {"Hue Range", 2500, "HueRange", 5},   {"Color Range", 2500, "ColorRange", 5},
        {"Luminance Range", 999, "LuminanceRange", 1}, {"Alpha Non-connected", 500, "AlphaRange", 1},
        {"Connected", 7, "Color", 27},
    };
    for (const auto &c : cases) {
        // The record is cleared before each call, so a mode that calls no builder leaves builder
        // null and fails the ASSERT.
        record = {};
        TSY_IPLMaskWand(1, 1, c.tolerance, 100, c.mode);
        ASSERT_NE(record.builder, nullptr) << c.mode;
        EXPECT_STREQ(record.builder, c.builder);
        EXPECT_EQ(record.tolerance, c.passed) << c.mode;
    }
    record = {};
    TSY_IPLMaskWand(1, 1, 2500, 100, "HSL Range");
    // HSL range receives the host value scaled by 0.00002 as a double: 2500 gives 0.05.
    EXPECT_DOUBLE_EQ(record.hslTolerance, 2500 * 0.00002);
    SetWandCallRecorder(nullptr);
}

TEST_F(ToolsTest, WandOutsideTheCanvasSelectsNothing) {
    MakeCanvas(4, 2, TwoRegions());
    // x = 4 equals the width and y = -1 is above the canvas. Even tolerance 50000, which would
    // otherwise take every pixel, selects nothing.
    TSY_IPLMaskWand(4, 0, 50000, 100, "Non-connected");
    TSY_IPLMaskWand(0, -1, 50000, 100, "Connected");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Mask(x, y), 65535);
}

TEST_F(ToolsTest, FloodMapColouring) {
    // A 3 x 1 canvas is made first; the colouring call itself is given no pixel count.
    MakeCanvas(3, 1, Plain(3, 1, kA));
    std::vector<uint8_t> img = Plain(3, 1, kA);
    const uint8_t map[3] = {1, 2, 1};
    TSY_ColorRGBA32FromFloodMask(img.data(), map, 1, 2, 3, 4);
    // Only pixels whose map entry is 1 take (1, 2, 3, 4); the middle pixel, mapped 2, keeps A.
    EXPECT_EQ(img, (std::vector<uint8_t>{1, 2, 3, 4, 200, 0, 0, 255, 1, 2, 3, 4}));
    TSY_ColorRGBA32FromFloodMask(nullptr, map, 1, 2, 3, 4);  // no crash
}

// The fixture has deleted any canvas before the test, so every tool runs with no canvas and no
// layer.
TEST_F(ToolsTest, NoCanvasNoCrash) {
    TSY_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
    TSY_IPLRectangle(1, 2, 3, 0, 0, 5, 5, 100);
    TSY_IPLEllipse(1, 2, 3, INT32_MIN, 0, INT32_MAX, 5, 100);
    TSY_IPLGradient(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 5, 5, nullptr);
    TSY_IPLMaskRectangle(0, 0, 5, 5, 100, 0, nullptr);
    TSY_IPLMaskWand(0, 0, 0, 100, nullptr);
    SUCCEED();
}

TEST_F(ToolsTest, HostileShapeCoordinatesAreClipped) {
    const Px white = {255, 255, 255, 255};
    MakeCanvas(6, 4, Plain(6, 4, white));
    // The whole int range is clipped to the canvas, so both corners are filled.
    TSY_IPLRectangle(10, 20, 30, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 100);
    EXPECT_EQ(At(0, 0), kFill);
    EXPECT_EQ(At(5, 3), kFill);
    // The whole-range box gives an ellipse far larger than the canvas.
    TSY_IPLEllipse(1, 2, 3, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 100);
    // The corners are given right-to-left and bottom-to-top, yet (0, 0) lies inside and takes (1,
    // 2, 3).
    EXPECT_EQ(At(0, 0), (Px{1, 2, 3, 255}));
    // Start and end points are both (3, 3), so the line has zero length.
    TSY_IPLGradient(9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 3, 3, "Linear");  // zero length: nothing
    EXPECT_EQ(At(0, 0), (Px{1, 2, 3, 255}));
    // These calls make no assertions; the test passes if each one returns with the extreme
    // position, tolerance, level or mode arguments.
    TSY_IPLMaskEllipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 1, "Add");
    TSY_IPLMaskRectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, "Subtract");
    TSY_IPLMaskWand(0, 0, INT32_MAX, INT32_MAX, "Connected");
    TSY_IPLMaskWand(0, 0, INT32_MIN, INT32_MIN, "HSL Range");
    TSY_IPLFloodFill(1, 2, 3, 0, 0, INT32_MAX, "Paint Non-connected");
    TSY_IPLFloodFill(1, 2, 3, 0, 0, INT32_MIN, "Paint Alpha Non-Connected");
}

TEST_F(ToolsTest, OpacityOutsideThePercentRangeIsHeld) {
    // INT32_MAX paints as 100 % and INT32_MIN as 0 %.
    const Px white = {255, 255, 255, 255};
    for (auto [extreme, held] : {std::pair{INT32_MAX, 100}, {INT32_MIN, 0}}) {
        MakeCanvas(4, 1, Plain(4, 1, white));
        // Columns 0 and 1 are painted at the held percentage, and columns 2 and 3 at the extreme
        // value. Matching columns 0 and 3 shows the extreme was held to the same percentage.
        TSY_IPLRectangle(10, 20, 30, 0, 0, 2, 0, held);
        TSY_IPLRectangle(10, 20, 30, 2, 0, 4, 0, extreme);
        EXPECT_EQ(At(0, 0), At(3, 0)) << held;
    }
}

}  // namespace
