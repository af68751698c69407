// Calls a careless host can make with extreme arguments: each must return
// quietly, without undefined behaviour (the UndefinedBehaviorSanitizer builds,
// GCC's and clang's, abort on any) and without writing outside a buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "tessary.h"

namespace {

// Two 100 x 80 layers with layer 2 current, so any stray pixel write shows up in layers[2].
class HostileArguments : public EngineTest {
protected:
    static constexpr int kW = 100, kH = 80;
    void SetUp() override {
        EngineTest::SetUp();
        NewCanvas(kW, kH, 64);
        TSY_CreateLayer(1, kW, kH);
        TSY_CreateLayer(2, kW, kH);
        TSY_SetLayer(2);
        TSY_SetSize(40);
        TSY_SetBlendStrength(128);
    }
};

TEST_F(HostileArguments, DabsAndBlendBuffersAtExtremePositions) {
    // The values include both ends of int, their neighbours, and a far but non-overflowing offset,
    // so overflow in position arithmetic is exercised from either side.
    const int extremes[] = {INT_MIN, INT_MIN + 1, -1000000, INT_MAX - 1, INT_MAX};
    for (const int v : extremes) {
        TSY_DrawDabGrit(v, 10, 0xFF00, 0, 0);
        TSY_DrawDabGrit(10, v, 0xFF00, 0, 0);
        TSY_DrawDabGritMask(v, v);
        TSY_CopyBlendBufferSurface(v, 50, 128, 0);
        TSY_CopyBlendBufferSurface(50, v, 128, 1);
        TSY_MixBlendBufferSurface(v, v, 128);
        TSY_DoColorBlendBuffer(v, 10, 1, 2, 3, 0, 50);
        TSY_DoCopyBlendBufferMask(v, v, 10);
    }
    // Nothing reached the layer: every dab above lay outside the canvas.
    for (int i = 0; i < kW * kH * 4; ++i) ASSERT_EQ(g_engine.layers[2].pixels[i], 0);
    // An empty last error means none of the calls above reported a failure.
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(HostileArguments, ExtremeToolSettingsThenADab) {
    // Each setting is taken to one extreme and then the other, with a dab after each. Colour vary
    // is reset to 0 before density is tried, so the two are exercised apart.
    TSY_SetColorVary(INT_MAX);
    TSY_DrawDabGrit(50, 40, 0x8000, 0x8000, 0x8000);
    TSY_SetColorVary(INT_MIN);
    TSY_DrawDabGrit(50, 40, 0x8000, 0x8000, 0x8000);
    TSY_SetColorVary(0);
    TSY_SetDensity(INT_MIN);
    TSY_DrawDabGrit(50, 40, 0x8000, 0x8000, 0x8000);
    TSY_SetDensity(INT_MAX);
    TSY_DrawDabGrit(50, 40, 0x8000, 0x8000, 0x8000);
    TSY_SetBlendStrength(INT_MAX);
    TSY_SetBlendPrimaryColorStrength(INT_MIN);
    TSY_CopyBlendBufferSurface(50, 40, INT_MAX, 0);
    TSY_MixBlendBufferSurface(50, 40, INT_MIN);
    TSY_DoColorBlendBuffer(50, 40, INT_MIN, INT_MAX, -1, 0, INT_MAX);
    TSY_DrawDabGrit(50, 40, INT_MAX, INT_MIN, -1);
    TSY_FilterBlendBuffer(291, INT_MAX);
    TSY_FilterBlendBuffer(292, INT_MIN);
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(HostileArguments, FillBlendBufferTakesTheLowByteOfAnyValue) {
    // The fourth argument's low byte, 0x12, fills both bytes of the 16-bit pixel, giving 0x1212.
    // INT_MIN has low byte 0, which gives 0.
    TSY_FillBlendBuffer(0, 0, INT_MAX, 0x12);
    EXPECT_EQ(g_engine.currentBlendBuffer->pixels[0], 0x1212);
    TSY_FillBlendBuffer(0, 0, INT_MIN, INT_MIN);
    EXPECT_EQ(g_engine.currentBlendBuffer->pixels[0], 0);
    TSY_FillBlendBuffer(0, 0, 0, INT_MAX);  // low byte 0xFF
    EXPECT_EQ(g_engine.currentBlendBuffer->pixels[0], 0xFFFF);
}

TEST_F(HostileArguments, MergeIntoAnImpossiblyWideRectangleDoesNothing) {
    // Sixteen sentinel values of 7; any write into the buffer would change one of them.
    std::vector<uint16_t> buf(16, 7);
    EXPECT_EQ(TSY_MergeLayerIntoRect(2, buf.data(), 0, 0, 0x20000000, 1), 0);
    EXPECT_EQ(TSY_MergeLayerIntoRect(2, buf.data(), INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
    EXPECT_EQ(TSY_MergeLayerIntoRect(2, buf.data(), INT_MAX, INT_MAX, 1, 1), 0);
    for (const uint16_t v : buf) EXPECT_EQ(v, 7);
}

TEST_F(HostileArguments, PaintLayerOpacitiesAreLimited) {
    // Per the checks, opacity is clamped to 0..256 and preOpacity to 0..255.
    TSY_CreatePaintLayer(INT_MAX, INT_MIN, "Normal");
    EXPECT_EQ(g_engine.paintLayer.opacity, 256);
    EXPECT_EQ(g_engine.paintLayer.preOpacity, 0);
    TSY_CreatePaintLayer(INT_MIN, INT_MAX, "Normal");
    EXPECT_EQ(g_engine.paintLayer.opacity, 0);
    EXPECT_EQ(g_engine.paintLayer.preOpacity, 255);
}

TEST_F(HostileArguments, RenderAtExtremeScales) {
    // RGB output for the whole view, with 64 spare bytes at the end.
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 3 + 64, 0);
    TSY_SetViewSize(kW, kH);
    const struct {
        int zoom;
        float scale;
    } cases[] = {{1, 3e9f},       {1, 1e30f},      {1, INFINITY}, {1, NAN},  {1, -3e9f},
                 {INT_MAX, 1.0f}, {INT_MIN, 1.0f}, {1, 1e-30f},   {0, 0.0f}, {3, 2.5f}};
    // The cases cover huge, infinite, NaN, negative, tiny and zero scales and both int extremes of
    // zoom, with 3 and 2.5 as an ordinary case.
    for (const auto &c : cases) {
        TSY_SetScale(c.zoom, c.scale);
        TSY_Render(out.data(), kW * 3, 0, 0, kW, kH);
        // Requests the widest possible rectangle, starting from INT_MIN.
        TSY_Render(out.data(), kW * 3, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    }
    EXPECT_STREQ(TSY_GetLastError(), "");
}

}  // namespace
