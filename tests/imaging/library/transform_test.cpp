// The transform list: offsets, wrap modes, edge modes and bilinear sampling.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Shift(const Bytes &src, int w, int h, double dx, double dy, int wrap, int edge, uint32_t bg) {
    Bytes dst(src.size(), 77);
    is5_ClearAllTransforms();
    EXPECT_EQ(is5_AddOffsetTransform(w, h, dx, dy, wrap), 1);
    EXPECT_EQ(is5_TransformProcess(src.data(), w, h, 1, w, dst.data(), w, edge, bg), 1);
    return dst;
}

TEST(ImagingTransform, WholePixelOffsetsByWrapAndEdgeMode) {
    const Bytes row = {10, 20, 30};
    EXPECT_EQ(Shift(row, 3, 1, 1, 0, kISWrapNone, 0, 5), (Bytes{5, 10, 20}));
    EXPECT_EQ(Shift(row, 3, 1, 1, 0, kISWrapNone, 1, 5), (Bytes{10, 10, 20}));
    EXPECT_EQ(Shift(row, 3, 1, 1, 0, kISWrapBoth, 0, 5), (Bytes{30, 10, 20}));
    EXPECT_EQ(Shift(row, 3, 1, -4, 0, kISWrapHorizontal, 0, 5), (Bytes{20, 30, 10}));
    EXPECT_EQ(Shift(row, 3, 1, 1, 0, kISWrapVertical, 0, 5), (Bytes{5, 10, 20}));
    const Bytes col = {10, 20, 30};
    EXPECT_EQ(Shift(col, 1, 3, 0, -1, kISWrapVertical, 0, 5), (Bytes{20, 30, 10}));
}

TEST(ImagingTransform, HalfPixelOffsetsSampleBilinearly) {
    // Target centre x + 0.5 maps to source position x: halfway between
    // pixels x - 1 and x. Outside is background 0 (or wraps).
    const Bytes row = {0, 100};
    EXPECT_EQ(Shift(row, 2, 1, 0.5, 0, kISWrapNone, 0, 0), (Bytes{0, 50}));
    EXPECT_EQ(Shift(row, 2, 1, 0.5, 0, kISWrapBoth, 0, 0), (Bytes{50, 50}));
    EXPECT_EQ(Shift(row, 2, 1, 0.25, 0, kISWrapNone, 1, 0), (Bytes{0, 75}));
}

TEST(ImagingTransform, BackgroundIsPackedWithAlphaOnTop) {
    const Bytes px = {1, 2, 3, 4};
    Bytes dst(4, 0);
    is5_ClearAllTransforms();
    ASSERT_EQ(is5_AddOffsetTransform(1, 1, 0, 1, kISWrapNone), 1);
    ASSERT_EQ(is5_TransformProcess(px.data(), 1, 1, 4, 4, dst.data(), 4, 0, 0x44332211u), 1);
    EXPECT_EQ(dst, (Bytes{0x11, 0x22, 0x33, 0x44}));
}

TEST(ImagingTransform, BadArgumentsFail) {
    is5_ClearAllTransforms();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(is5_AddOffsetTransform(3, 1, nan, 0, 0), 0);
    EXPECT_EQ(is5_AddOffsetTransform(3, 1, 0, 0, 4), 0);
    EXPECT_EQ(is5_AddOffsetTransform(0, 1, 0, 0, 0), 0);
    Bytes a(3), b(3);
    EXPECT_EQ(is5_TransformProcess(a.data(), 3, 1, 1, 3, a.data(), 3, 0, 0), 0);  // in place
    EXPECT_EQ(is5_TransformProcess(a.data(), 3, 1, 2, 6, b.data(), 6, 0, 0), 0);  // 2 bytes per pixel
    EXPECT_EQ(is5_TransformProcess(a.data(), 3, 1, 1, 3, b.data(), 3, 2, 0), 0);  // edge mode
    for (int i = 0; i < 16; ++i) EXPECT_EQ(is5_AddOffsetTransform(3, 1, 0, 0, 0), 1);
    EXPECT_EQ(is5_AddOffsetTransform(3, 1, 0, 0, 0), 0);  // list full
    is5_ClearAllTransforms();
}

}  // namespace
