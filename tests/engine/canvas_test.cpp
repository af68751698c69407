// Canvas lifecycle, errors, process services and the allocation routines.
#include <algorithm>
#include <cstdio>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "engine/canvas.h"
#include "core/random.h"
#include "engine_fixture.h"
#include "platform/window.h"

namespace {

using CanvasTest = EngineTest;

// One parameter row: the width passed to TSY_CreateImage and the width the canvas should end up
// with.
struct SizeCase {
    int requested;
    int expected;
};

class CanvasSizeTest : public EngineTest, public ::testing::WithParamInterface<SizeCase> {};

// Widths below 0 or above 10000 become 100, while 0, 1 and 9999 are kept; the stride is four
// entries per pixel, e.g. 9999 gives 39996, and the height of 7 passes through.
TEST_P(CanvasSizeTest, OutOfRangeSizesBecome100) {
    const SizeCase c = GetParam();
    TSY_CreateImage(nullptr, c.requested, 7, 16, 0);
    EXPECT_EQ(g_engine.canvasWidth, c.expected);
    EXPECT_EQ(g_engine.canvasStride, 4 * c.expected);
    EXPECT_EQ(g_engine.canvasHeight, 7);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasSizeTest,
                         ::testing::Values(SizeCase{-1, 100}, SizeCase{10001, 100}, SizeCase{0, 0},
                                           SizeCase{1, 1}, SizeCase{9999, 9999}));

// View, layer and option state are set first, then the test checks what NewCanvas resets (zoom,
// scale, offsets), what it keeps (view size, slot options) and what it builds fresh (mask, grit
// tables, brush shape, undo buffers).
TEST_F(CanvasTest, CreationSetsViewMaskAndEmptySlots) {
    TSY_SetScale(3, 2.5f);
    TSY_SetOffset(4, 5);
    TSY_SetViewSize(640, 480);
    TSY_CreateLayer(3, 4, 4);
    TSY_SetLayerOptions(3, 1, 0, 50, "Multiply");
    NewCanvas(20, 10, 32);
    EXPECT_EQ(g_engine.viewZoom, 1);
    EXPECT_FLOAT_EQ(g_engine.viewScale, 1.0f);
    EXPECT_EQ(g_engine.viewOffsetX, 0);
    EXPECT_EQ(g_engine.viewOffsetY, 0);
    EXPECT_EQ(g_engine.viewWidth, 640);  // creation keeps the view size
    // The maximum brush size is NewCanvas's third argument, and its stride is four entries per
    // pixel: 4 * 32 = 128.
    EXPECT_EQ(g_engine.maxBrushSize, 32);
    EXPECT_EQ(g_engine.maxBrushStride, 128);
    ASSERT_NE(g_engine.mask, nullptr);
    // 200 entries cover the whole 20 by 10 mask, each set to 65535.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(g_engine.mask[i], 65535);
    EXPECT_EQ(g_engine.maskActive, 1);
    EXPECT_EQ(TSY_GetLayerCount(), 0);
    // Options survive the release of the slot's buffer.
    EXPECT_EQ(g_engine.layers[3].blendMode, 1);
    // The 50 passed to TSY_SetLayerOptions is stored as 128, and mode 1 stays, even though the
    // slot's pixels are gone.
    EXPECT_EQ(g_engine.layers[3].opacity, 128);
    // A new canvas points the trace slot at slot 0 and leaves no current slot until TSY_SetLayer
    // picks one.
    EXPECT_EQ(g_engine.traceSlot, &g_engine.layers[0]);
    EXPECT_EQ(g_engine.currentSlot, nullptr);
    EXPECT_EQ(g_engine.blendBufferCount, 1);
    // Ten bytes per pixel over the two work buffers: 20 * 10 * 10 = 2000 bytes, which integer
    // division turns into 1 KiB.
    EXPECT_EQ(g_engine.undoMemoryKiB, 20 * 10 * 10 / 1024);
    for (auto *t : g_engine.tool.gritTables) EXPECT_NE(t, nullptr);
    EXPECT_NE(g_engine.brushShape, nullptr);
    EXPECT_NE(g_engine.undoWorkCanvas, nullptr);
    EXPECT_NE(g_engine.undoMaskCopy, nullptr);
}

TEST_F(CanvasTest, UndoMemoryCountsTheTwoWorkBuffers) {
    // 300 * 200 * 10 = 600000 bytes, and 600000 / 1024 = 585.9 truncates to 585.
    NewCanvas(300, 200);
    EXPECT_EQ(g_engine.undoMemoryKiB, 300 * 200 * 10 / 1024);  // 585
}

TEST_F(CanvasTest, ZeroSizedCanvasHasEmptyBuffers) {
    NewCanvas(0, 0);
    EXPECT_EQ(g_engine.canvasWidth, 0);
    EXPECT_EQ(g_engine.undoMemoryKiB, 0);
    // A zero-sized layer still counts as created and, having no pixels that could differ, reports
    // a single colour.
    EXPECT_EQ(TSY_CreateLayer(2, 0, 0), 1);
    EXPECT_EQ(TSY_IsSingleColor(2), 1);
}

TEST_F(CanvasTest, CreatingTwiceReleasesTheOldBuffers) {
    // Under AddressSanitizer a leak of the replaced buffers would be reported.
    NewCanvas(50, 40);
    TSY_CreateLayer(1, 50, 40);
    // Replacing the canvas frees every layer's pixels, so slot 1 reads null, and the new mask is
    // filled across all 60 by 30 entries.
    NewCanvas(60, 30);
    EXPECT_EQ(g_engine.layers[1].pixels, nullptr);
    EXPECT_EQ(g_engine.canvasWidth, 60);
    for (int i = 0; i < 60 * 30; ++i) ASSERT_EQ(g_engine.mask[i], 65535);
}

// Creating a canvas over another: every buffer sized by the canvas or the
// maximum brush must fit the new canvas (AddressSanitizer catches the rest).
struct RecreateCase {
    const char *name;
    // Width, height and maximum brush size of the first canvas, then of the second.
    int w1, h1, s1;
    int w2, h2, s2;
    bool texture;  // a texture layer (and its map) on the first canvas
};
// Uses each row's name as the test's suffix.
std::string RecreateName(const ::testing::TestParamInfo<RecreateCase> &info) { return info.param.name; }

class CanvasRecreateTest : public EngineTest, public ::testing::WithParamInterface<RecreateCase> {};

TEST_P(CanvasRecreateTest, BuffersFitTheNewCanvas) {
    const RecreateCase c = GetParam();
    TSY_CreateImage(nullptr, c.w1, c.h1, c.s1, 0);
    TSY_CreateLayer(1, c.w1, c.h1);
    TSY_CreateLayer(3, c.w1, c.h1);
    // The texture map must exist before recreation so the test can see TSY_CreateImage drop it.
    if (c.texture) {
        TSY_SetLayerOptions(3, 1, 0, 100, "Texturize3");
        TSY_CreateTexture(3);
        ASSERT_NE(g_engine.textureMap, nullptr);
    }
    TSY_SetLayer(1);
    TSY_CreatePaintLayer(100, 100, "Normal");
    TSY_SetBlendBufferCount(1);

    // The second creation releases the texture map and the paint layer and rebuilds the single
    // blend buffer at the new brush size, e.g. width 64 and stride 256 for LargerBrush.
    TSY_CreateImage(nullptr, c.w2, c.h2, c.s2, 0);
    EXPECT_EQ(g_engine.textureMap, nullptr);
    EXPECT_EQ(g_engine.paintLayer.pixels, nullptr);
    ASSERT_EQ(g_engine.blendBufferCount, 1);
    EXPECT_EQ(g_engine.blendBuffers[0].width, c.s2);
    EXPECT_EQ(g_engine.blendBuffers[0].stride, 4 * c.s2);
    // Slots are recreated at the new size before any drawing, so the routines below work on
    // buffers of the new geometry.
    for (int slot = 1; slot <= 3; ++slot) TSY_CreateLayer(slot, c.w2, c.h2);
    if (c.texture) {
        TSY_SetLayerOptions(3, 1, 0, 100, "Texturize3");
        TSY_CreateTexture(1);
    }
    TSY_SetLayer(2);
    TSY_SetSize(c.s2);
    TSY_SetBlendStrength(128);
    // The canvas centre keeps dabs of the new maximum brush size on the canvas.
    const int cx = c.w2 / 2, cy = c.h2 / 2;
    // Each blend buffer, dab, paint layer, merge and undo routine runs once on the rebuilt
    // buffers, so any buffer left at the old size is overrun and caught.
    TSY_CopyBlendBufferSurface(cx, cy, 128, 0);
    TSY_MixBlendBufferSurface(cx, cy, 100);
    TSY_DoColorBlendBuffer(cx, cy, 10, 20, 30, 0, 50);
    TSY_FilterBlendBuffer(290, 0);
    TSY_DrawDabGrit(cx, cy, 0xFF00, 0x8000, 0);
    TSY_ClearBlendBuffer();
    TSY_FillBlendBuffer(0, 0, 1, 2);
    TSY_SetBlendStrength(0);
    // The paint layer takes the new canvas size, c.w2 by c.h2.
    TSY_CreatePaintLayer(100, 100, "Normal");
    EXPECT_EQ(g_engine.paintLayer.width, c.w2);
    EXPECT_EQ(g_engine.paintLayer.height, c.h2);
    TSY_DrawDabGrit(cx, cy, 0xFF00, 0x8000, 0);
    TSY_MergePaintLayer(2);
    TSY_SaveUndoBuffer(1, 1);
    // No routine in the run set an error message.
    EXPECT_STREQ(TSY_GetLastError(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasRecreateTest, ::testing::Values(
    RecreateCase{"LargerBrush", 100, 100, 16, 100, 100, 64, false},
    RecreateCase{"SmallerBrush", 100, 100, 64, 100, 100, 16, false},
    RecreateCase{"LargerCanvas", 64, 64, 32, 200, 200, 32, false},
    RecreateCase{"SmallerCanvas", 200, 200, 32, 64, 64, 32, false},
    RecreateCase{"LargerCanvasWithTexture", 64, 64, 32, 200, 200, 32, true},
    RecreateCase{"SmallerCanvasWithTexture", 200, 150, 32, 64, 90, 32, true},
    RecreateCase{"BothLargerWithTexture", 40, 40, 8, 120, 90, 80, true},
    RecreateCase{"SameSizeWithTexture", 80, 80, 32, 80, 80, 32, true}
    ), RecreateName);

TEST_F(CanvasTest, MaximumBrushSizeIsLimitedToUsableSizes) {
    const struct {
        int requested, stored;
    } cases[] = {{-5, 0}, {0, 0}, {1000, 1000}, {1001, 1000}, {10000, 1000}, {INT32_MAX, 1000}, {INT32_MIN, 0}};
    for (const auto &c : cases) {
        TSY_CreateImage(nullptr, 64, 64, c.requested, 0);
        EXPECT_EQ(g_engine.maxBrushSize, c.stored) << c.requested;
        EXPECT_EQ(g_engine.maxBrushStride, 4 * c.stored) << c.requested;
        // TSY_NewSize applies the same limit as TSY_CreateImage.
        TSY_NewSize(nullptr, 32, 32, c.requested, 0);
        EXPECT_EQ(g_engine.maxBrushSize, c.stored) << c.requested;
    }
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(CanvasTest, NewSizeRebuildsBuffersButKeepsLayersAndTraceSlot) {
    NewCanvas(10, 10);
    TSY_CreateLayer(2, 10, 10);
    TSY_SetLayer(2);
    // Set by hand to a non-default slot to show that TSY_NewSize keeps it, while canvas creation
    // resets it to slot 0.
    g_engine.traceSlot = &g_engine.layers[5];
    // The out-of-range height of -5 becomes 100, the same rule as for widths.
    TSY_NewSize(nullptr, 20, -5, 40, 0);
    EXPECT_EQ(g_engine.canvasWidth, 20);
    EXPECT_EQ(g_engine.canvasHeight, 100);
    EXPECT_EQ(g_engine.maxBrushSize, 40);
    EXPECT_NE(g_engine.layers[2].pixels, nullptr);  // host recreates layers itself
    EXPECT_EQ(g_engine.layers[2].width, 10);
    // The current slot chosen before the resize is kept.
    EXPECT_EQ(g_engine.currentSlot, &g_engine.layers[2]);
    EXPECT_EQ(g_engine.traceSlot, &g_engine.layers[5]);
    for (int i = 0; i < 20 * 100; ++i) ASSERT_EQ(g_engine.mask[i], 65535);
    // Recreating the slot at the new size reallocates it.
    EXPECT_EQ(TSY_CreateLayer(2, 20, 100), 1);
    EXPECT_EQ(g_engine.layers[2].width, 20);
}

TEST_F(CanvasTest, DeleteReleasesEverythingAndKeepsGeometry) {
    NewCanvas(16, 8);
    TSY_CreateLayer(1, 16, 8);
    TSY_CreateLayer(9, 16, 8);
    // A texture on slot 9 means deletion must also release the texture map.
    TSY_CreateTexture(9);
    TSY_DeleteImage();
    EXPECT_EQ(TSY_GetLayerCount(), 0);
    EXPECT_EQ(g_engine.mask, nullptr);
    EXPECT_EQ(g_engine.textureMap, nullptr);
    EXPECT_EQ(g_engine.undoWorkCanvas, nullptr);
    EXPECT_EQ(g_engine.brushShape, nullptr);
    for (auto *t : g_engine.tool.gritTables) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(g_engine.blendBufferCount, 0);
    EXPECT_EQ(g_engine.undoMemoryKiB, 0);
    // Deletion frees the buffers and zeroes the counts but leaves width and height as they were.
    EXPECT_EQ(g_engine.canvasWidth, 16);
    EXPECT_EQ(g_engine.canvasHeight, 8);
}

TEST_F(CanvasTest, LargestCanvasIsCreatedAndDeleted) {
    // The largest accepted size, 10000 by 10000, with brush size 600: 10000 * 10000 * 10 = 1e9
    // bytes, and 1e9 / 1024 = 976562.5 truncates to 976562 KiB.
    NewCanvas(10000, 10000, 600);
    ASSERT_NE(g_engine.mask, nullptr);
    EXPECT_EQ(g_engine.mask[0], 65535);
    EXPECT_EQ(g_engine.mask[10000ull * 10000 - 1], 65535);
    EXPECT_EQ(g_engine.undoMemoryKiB, 976562);
    EXPECT_EQ(TSY_CreateLayer(1, 10000, 10000), 1);
    // The last entry of the layer, four entries per pixel, is also set to 65535.
    EXPECT_EQ(g_engine.layers[1].pixels[4ull * 10000 * 10000 - 1], 65535);
    TSY_DeleteImage();
    EXPECT_EQ(g_engine.mask, nullptr);
}

TEST_F(CanvasTest, LastErrorKeeps511Characters) {
    const std::string text(600, 'x');
    // Of the 600 characters given, only the first 511 are kept.
    TSY_SetLastError(text.c_str());
    EXPECT_EQ(std::strlen(TSY_GetLastError()), 511u);
    EXPECT_EQ(std::string(TSY_GetLastError()), text.substr(0, 511));
    TSY_SetLastError("CreateImage Excpt");
    EXPECT_STREQ(TSY_GetLastError(), "CreateImage Excpt");
    EXPECT_STREQ(TSY_GetLastError(), "CreateImage Excpt");  // reading does not clear
}

TEST_F(CanvasTest, StartDirKeepsOldValueForOverlongPath) {
    TSY_SetStartDir("/home/user/");
    EXPECT_STREQ(g_engine.startDir, "/home/user/");
    const std::string longPath(1024, 'a');
    // A 1024-character path is rejected and the old value stays; 1023 characters fit, and null
    // leaves the value unchanged.
    TSY_SetStartDir(longPath.c_str());
    EXPECT_STREQ(g_engine.startDir, "/home/user/");
    const std::string fits(1023, 'b');
    TSY_SetStartDir(fits.c_str());
    EXPECT_EQ(std::string(g_engine.startDir), fits);
    TSY_SetStartDir(nullptr);
    EXPECT_EQ(std::string(g_engine.startDir), fits);
}

TEST_F(CanvasTest, DisplayChangeIsReportedOnce) {
    // Reading clears the flag: after one raised change the first query gives 1 and the next gives
    // 0.
    EXPECT_EQ(TSY_IsDisplayChanged(), 0);
    PlatformRaiseDisplayChange();
    EXPECT_EQ(TSY_IsDisplayChanged(), 1);
    EXPECT_EQ(TSY_IsDisplayChanged(), 0);
}

TEST_F(CanvasTest, InternalWindowIsRegisteredAtLoad) {
    // The window exists from library load, with no canvas created, and carries fixed class name
    // and title strings.
    ASSERT_NE(g_engine.internalWindow, nullptr);
    const auto *w = static_cast<const InternalWindow *>(g_engine.internalWindow);
    EXPECT_STREQ(w->className, "Quillwise DLL window");
    EXPECT_STREQ(w->title, "QW Internal WND");
    EXPECT_NE(g_engine.moduleInstance, nullptr);
}

TEST_F(CanvasTest, WindowCallsFailWithoutAWindow) {
    // Both window calls return 0 for a null handle.
    EXPECT_EQ(TSY_RedrawWindow(nullptr), 0);
    EXPECT_EQ(TSY_SetWindowRedraw(nullptr, 1), 0);
}

TEST_F(CanvasTest, MemcpyIgnoresNullPointers) {
    char a[4] = {1, 2, 3, 4};
    char b[4] = {9, 9, 9, 9};
    // A null source or destination copies nothing; a count of 3 copies bytes 0 to 2 and leaves
    // b[3] alone.
    TSY_Memcpy(b, nullptr, 4);
    TSY_Memcpy(nullptr, a, 4);
    EXPECT_EQ(b[0], 9);
    TSY_Memcpy(b, a, 3);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 9);
}

TEST_F(CanvasTest, RenameFileReportsSuccess) {
    const std::string from = std::string(TSY_BINARY_DIR) + "/rename_from.tmp";
    const std::string to = std::string(TSY_BINARY_DIR) + "/rename_to.tmp";
    // Removes any target left by an earlier run, so the first rename does not meet an existing
    // file.
    std::remove(to.c_str());
    FILE *f = std::fopen(from.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(TSY_RenameFile(from.c_str(), to.c_str()), 1);
    // The second rename returns 0 because the source is already gone, and a null source also gives
    // 0.
    EXPECT_EQ(TSY_RenameFile(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(TSY_RenameFile(nullptr, to.c_str()), 0);
    std::remove(to.c_str());
}

TEST_F(CanvasTest, AllocAndFree) {
    void *p = TSY_Alloc(1000);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 1000);
    TSY_Free(p);
    TSY_Free(nullptr);
    // A negative size gives null instead of an allocation.
    EXPECT_EQ(TSY_Alloc(-1), nullptr);
    // BankAdrs hands back its argument; the freed pointer is only compared as an address, never
    // read.
    EXPECT_EQ(BankAdrs(p), p);
}

// The generator is the C runtime's: from state 1 the first draws are the
// well-known 41, 18467, 6334, 26500.
TEST(RandomTest, GeneratorMatchesTheRuntimeSequence) {
    // Seed 1 is the state from which the first draw is 41.
    EngineSeed(1);
    EXPECT_EQ(EngineRand(), 41);
    EXPECT_EQ(EngineRand(), 18467);
    EXPECT_EQ(EngineRand(), 6334);
    EXPECT_EQ(EngineRand(), 26500);
    EngineSeed(0);
    // state = 2531011 -> (2531011 >> 16) & 0x7FFF = 38
    EXPECT_EQ(EngineRand(), 38);
}

TEST(RandomTest, UnseededThreadStartsFromOne) {
    int first = -1;
    // A thread that never seeds draws 41, the same as after seed 1, whatever the test thread has
    // drawn before.
    std::thread t([&] { first = EngineRand(); });
    t.join();
    EXPECT_EQ(first, 41);
}

TEST_F(CanvasTest, RandomTablesFollowTheSeed) {
    TSY_SetRandomSeed(1234);
    NewCanvas(8, 8);
    ASSERT_NE(g_engine.randTable255.data, nullptr);
    // Each table holds 1,000,000 draws reduced by its own modulus, 255 or 254, so every byte stays
    // below it.
    EXPECT_EQ(g_engine.randTable255.length, 1000000);
    EXPECT_EQ(g_engine.randTable254.modulus, 254);
    // Hand-computed: seed 1234, first draw = ((1234 * 214013 + 2531011) >> 16) & 0x7FFF.
    uint32_t s = 1234u * 214013u + 2531011u;
    // Traced: s = 266623053, s >> 16 = 4068, the 0x7FFF mask leaves 4068, and 4068 % 255 = 243.
    EXPECT_EQ(g_engine.randTable255.data[0], ((s >> 16) & 0x7FFF) % 255);
    std::vector<uint8_t> a(g_engine.randTable255.data, g_engine.randTable255.data + 1000000);
    std::vector<uint8_t> b(g_engine.randTable254.data, g_engine.randTable254.data + 1000000);
    for (uint8_t v : a) ASSERT_LT(v, 255);
    for (uint8_t v : b) ASSERT_LT(v, 254);

    TSY_DeleteImage();
    // The image is deleted and the engine state reset before reseeding, which shows the tables
    // depend only on the seed and not on earlier draws.
    EngineStateResetForTests();
    TSY_SetRandomSeed(1234);
    NewCanvas(8, 8);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), g_engine.randTable255.data));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), g_engine.randTable254.data));

    TSY_SetRandomSeed(1235);
    NewCanvas(8, 8);
    // Seed 1235 yields a different table, so the seed is what the tables follow.
    EXPECT_FALSE(std::equal(a.begin(), a.end(), g_engine.randTable255.data));
}

// Allocation failure: with an empty history the routines give up at once.
int g_shortageCalls = 0;
// Counts each query and always reports a shortage, so every allocation that asks it fails.
bool AlwaysShort(size_t) {
    ++g_shortageCalls;
    return true;
}

TEST_F(CanvasTest, AllocationFailureWithoutHistoryReturnsNull) {
    NewCanvas(10, 10);
    g_shortageCalls = 0;
    SetAllocShortageHook(AlwaysShort);
    EXPECT_EQ(x_NewCharUndoReduce(100), nullptr);
    // One query, then null: with no history to release there is no retry.
    EXPECT_EQ(g_shortageCalls, 1);
    EXPECT_EQ(x_NewShortUndoReduce(100), nullptr);
    EXPECT_EQ(TSY_Alloc(10), nullptr);
    // Layer creation reports 0 and leaves the slot empty; once the hook is removed, the same call
    // succeeds.
    EXPECT_EQ(TSY_CreateLayer(4, 10, 10), 0);
    EXPECT_EQ(g_engine.layers[4].pixels, nullptr);
    SetAllocShortageHook(nullptr);
    EXPECT_EQ(TSY_CreateLayer(4, 10, 10), 1);
}

TEST_F(CanvasTest, CreationUnderShortageLeavesBuffersAbsent) {
    SetAllocShortageHook(AlwaysShort);
    // Under shortage NewCanvas leaves the mask and the work canvas null instead of failing
    // outright.
    NewCanvas(10, 10);
    EXPECT_EQ(g_engine.mask, nullptr);
    EXPECT_EQ(g_engine.undoWorkCanvas, nullptr);
    SetAllocShortageHook(nullptr);
    TSY_CreateLayer(1, 10, 10);
    TSY_SetLayer(1);  // work canvas absent: nothing to copy, nothing breaks
    EXPECT_EQ(TSY_GetLayerNum(), 1);
}

}  // namespace
