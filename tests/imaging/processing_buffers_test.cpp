// The six working buffers: allocation, filling, host copies, release, and
// their life across canvas changes.
#include "imaging/processing_buffers.h"

#include <cstring>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "engine_fixture.h"

namespace {

// Checks the six working buffers of the engine against a 3 x 2 canvas whose current layer 2 is
// filled in SetUp. Source allocations copy the layer's high bytes, destinations start zeroed and
// are kept when they already fit, host copies need both an allocated buffer and a non-null
// pointer, and freeing sets pointer and size to zero. A canvas resize frees the IPL buffers while
// a tool buffer keeps its old size until it is allocated again. A forced allocation failure leaves
// each buffer null and records a text naming it.
class ProcessingBufferTest : public EngineTest {
protected:
    // A 3 x 2 canvas whose current layer 2 holds pixel i = (i*256 + 0x11,
    // i*512 + 0x22, 0x3344, 0xFF00 - i).
    void SetUp() override {
        // The base fixture runs first so the canvas and layer are built on a fresh engine state.
        EngineTest::SetUp();
        NewCanvas(3, 2);
        TSY_CreateLayer(2, 3, 2);
        TSY_SetLayerOptions(2, 1, 0, 100, "Normal");
        TSY_SetLayer(2);
        // Four 16-bit channels for each of the six pixels.
        std::vector<uint16_t> px(3 * 2 * 4);
        for (int i = 0; i < 6; ++i) {
            px[4 * i + 0] = static_cast<uint16_t>(i * 256 + 0x11);
            px[4 * i + 1] = static_cast<uint16_t>(i * 512 + 0x22);
            px[4 * i + 2] = 0x3344;
            px[4 * i + 3] = static_cast<uint16_t>(0xFF00 - i);
        }
        // The row stride is 3 pixels x 4 channels x 2 bytes = 24.
        TSY_SetRGBA64Layer(px.data(), 3 * 8, 2);
    }
    // The high bytes of pixel i as the buffers should hold them.
    static std::vector<uint8_t> Expected(int bytesPerPixel) {
        // Each byte is a channel's high byte: i*256 + 0x11 gives i, i*512 + 0x22 gives 2i, 0x3344
        // gives 0x33, and 0xFF00 - i gives 0xFF for i = 0 but 0xFE from i = 1 on (0xFEFF).
        std::vector<uint8_t> e;
        for (int i = 0; i < 6; ++i) {
            e.push_back(static_cast<uint8_t>(i));
            e.push_back(static_cast<uint8_t>(2 * i));
            e.push_back(0x33);
            // The 24-bit buffers drop alpha, so they hold 3 bytes per pixel.
            if (bytesPerPixel == 4) e.push_back(i == 0 ? 0xFF : 0xFE);
        }
        return e;
    }
};

std::vector<uint8_t> Bytes(const uint8_t *p, size_t n) { return std::vector<uint8_t>(p, p + n); }

TEST_F(ProcessingBufferTest, SourceAllocationsFillFromTheCurrentLayer) {
    TSY_IPLAllocSrcBuffer32();
    TSY_ToolAllocSrcBuffer32();
    TSY_IPLAllocSrcBuffer24();
    ASSERT_NE(g_engine.IPLSrcBuffer32, nullptr);
    // 6 pixels x 4 bytes = 24; the 24-bit source is 6 x 3 = 18.
    EXPECT_EQ(g_engine.IPLSrcBuffer32Size, 24);
    EXPECT_EQ(g_engine.ToolSrcBuffer32Size, 24);
    EXPECT_EQ(g_engine.IPLSrcBuffer24Size, 18);
    EXPECT_EQ(Bytes(g_engine.IPLSrcBuffer32, 24), Expected(4));
    EXPECT_EQ(Bytes(g_engine.ToolSrcBuffer32, 24), Expected(4));
    EXPECT_EQ(Bytes(g_engine.IPLSrcBuffer24, 18), Expected(3));
}

TEST_F(ProcessingBufferTest, DestinationAllocationsKeepTheContentOfAFittingBuffer) {
    TSY_IPLAllocDstBuffer32();
    TSY_IPLAllocDstBuffer24();
    TSY_ToolAllocDstBuffer32();
    EXPECT_EQ(g_engine.IPLDstBuffer32Size, 24);
    EXPECT_EQ(g_engine.IPLDstBuffer24Size, 18);
    EXPECT_EQ(g_engine.ToolDstBuffer32Size, 24);
    // A fresh destination is zeroed rather than filled from the layer.
    EXPECT_EQ(Bytes(g_engine.IPLDstBuffer32, 24), std::vector<uint8_t>(24, 0));
    uint8_t *before = g_engine.IPLDstBuffer32;
    g_engine.IPLDstBuffer32[5] = 99;
    // A second allocation at the same size returns the same block with the byte written above
    // intact.
    TSY_IPLAllocDstBuffer32();
    EXPECT_EQ(g_engine.IPLDstBuffer32, before);
    EXPECT_EQ(g_engine.IPLDstBuffer32[5], 99);
}

TEST_F(ProcessingBufferTest, UpdateRefillsOnlyAnExistingSource) {
    // Update does not allocate, so the pointer stays null.
    TSY_IPLUpdateSrcBuffer32();
    EXPECT_EQ(g_engine.IPLSrcBuffer32, nullptr);
    TSY_IPLAllocSrcBuffer32();
    std::memset(g_engine.IPLSrcBuffer32, 7, 24);
    TSY_IPLUpdateSrcBuffer32();
    EXPECT_EQ(Bytes(g_engine.IPLSrcBuffer32, 24), Expected(4));
}

TEST_F(ProcessingBufferTest, HostCopiesNeedBufferAndImage) {
    std::vector<uint8_t> host(24);
    for (int i = 0; i < 24; ++i) host[i] = static_cast<uint8_t>(100 + i);
    // Without a buffer the host copy is dropped; with a null host pointer the layer content stays.
    TSY_IPLSetSrcBuffer32(host.data());  // no buffer: nothing
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_IPLSetSrcBuffer32(nullptr);
    EXPECT_EQ(Bytes(g_engine.IPLSrcBuffer32, 24), Expected(4));
    TSY_IPLSetSrcBuffer32(host.data());
    TSY_IPLSetDstBuffer32(host.data());
    EXPECT_EQ(Bytes(g_engine.IPLSrcBuffer32, 24), host);
    EXPECT_EQ(Bytes(g_engine.IPLDstBuffer32, 24), host);
}

TEST_F(ProcessingBufferTest, FreeReleasesAndZeroes) {
    TSY_IPLFreeSrcBuffer32();  // absent: nothing
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_IPLAllocSrcBuffer24();
    TSY_IPLAllocDstBuffer24();
    TSY_ToolAllocSrcBuffer32();
    TSY_ToolAllocDstBuffer32();
    TSY_IPLFreeSrcBuffer32();
    TSY_IPLFreeDstBuffer32();
    TSY_IPLFreeSrcBuffer24();
    TSY_IPLFreeDstBuffer24();
    TSY_ToolFreeSrcBuffer32();
    TSY_ToolFreeDstBuffer32();
    for (uint8_t *p : {g_engine.IPLSrcBuffer32, g_engine.IPLDstBuffer32, g_engine.IPLSrcBuffer24,
                       g_engine.IPLDstBuffer24, g_engine.ToolSrcBuffer32, g_engine.ToolDstBuffer32})
        EXPECT_EQ(p, nullptr);
    for (int32_t s : {g_engine.IPLSrcBuffer32Size, g_engine.IPLDstBuffer32Size, g_engine.IPLSrcBuffer24Size,
                      g_engine.IPLDstBuffer24Size, g_engine.ToolSrcBuffer32Size, g_engine.ToolDstBuffer32Size})
        EXPECT_EQ(s, 0);
    // Freeing an absent buffer and the frees that follow record no error text.
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(ProcessingBufferTest, CanvasResizeFreesTheIplBuffersAndToolBuffersFollowOnNextAllocation) {
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer24();
    TSY_ToolAllocDstBuffer32();
    // The canvas becomes 4 x 5, so the tool buffer's next allocation grows to 4 x 5 x 4 = 80
    // bytes.
    TSY_NewSize(nullptr, 4, 5, 64, 0);
    EXPECT_EQ(g_engine.IPLSrcBuffer32, nullptr);
    EXPECT_EQ(g_engine.IPLDstBuffer24, nullptr);
    EXPECT_EQ(g_engine.IPLSrcBuffer32Size, 0);
    ASSERT_NE(g_engine.ToolDstBuffer32, nullptr);  // survives
    EXPECT_EQ(g_engine.ToolDstBuffer32Size, 24);
    TSY_ToolAllocDstBuffer32();
    EXPECT_EQ(g_engine.ToolDstBuffer32Size, 4 * 5 * 4);
}

TEST_F(ProcessingBufferTest, FailedAllocationLeavesTheBufferAbsentAndRecordsItsText) {
    struct Case {
        void (*alloc)();
        uint8_t *EngineState::*buffer;
        const char *text;
    };
    const Case cases[] = {
        {TSY_IPLAllocSrcBuffer32, &EngineState::IPLSrcBuffer32, "IPLAllocSrcBuffer32 Excpt"},
        {TSY_IPLAllocDstBuffer32, &EngineState::IPLDstBuffer32, "IPLAllocDstBuffer32 Excpt"},
        {TSY_IPLAllocSrcBuffer24, &EngineState::IPLSrcBuffer24, "IPLAllocSrcBuffer24 Excpt"},
        {TSY_IPLAllocDstBuffer24, &EngineState::IPLDstBuffer24, "IPLAllocDstBuffer24 Excpt"},
        {TSY_ToolAllocSrcBuffer32, &EngineState::ToolSrcBuffer32, "ToolAllocSrcBuffer32 Excpt"},
        {TSY_ToolAllocDstBuffer32, &EngineState::ToolDstBuffer32, "ToolAllocDstBuffer32 Excpt"},
    };
    // The hook reports a shortage for every request; it is removed afterwards so later tests
    // allocate normally.
    SetAllocShortageHook([](size_t) { return true; });
    for (const Case &c : cases) {
        // The error text is cleared so each case sees only the text its own allocation records.
        TSY_SetLastError("");
        c.alloc();
        EXPECT_EQ(g_engine.*c.buffer, nullptr) << c.text;
        EXPECT_STREQ(TSY_GetLastError(), c.text);
    }
    SetAllocShortageHook(nullptr);
}

}  // namespace
