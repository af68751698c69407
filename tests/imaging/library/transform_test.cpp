// The transform list: offsets, wrap modes, edge modes, bilinear sampling, the
// other adders composed in one list, the push and the bump-map displacement.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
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
    EXPECT_EQ(is5_TransformProcess(a.data(), 3, 1, 1, 3, b.data(), 3, 3, 0), 0);  // edge mode
    EXPECT_EQ(is5_AddSpinTransform(3, 1, nan, 10, 0, 0), 0);
    EXPECT_EQ(is5_AddWaveTransform(0, 1, 1, 4, 0), 0);
    EXPECT_EQ(is5_AddBumpMapDisplacementTransform(3, 1, 1.0, nullptr, 3, 1), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(is5_AddOffsetTransform(3, 1, 0, 0, 0), 1);
    EXPECT_EQ(is5_AddOffsetTransform(3, 1, 0, 0, 0), 0);  // list full
    is5_ClearAllTransforms();
}

TEST(ImagingTransform, EdgeModeTwoMirrors) {
    // Index -1 reads pixel 0, -2 reads pixel 1.
    const Bytes row = {10, 20, 30};
    EXPECT_EQ(Shift(row, 3, 1, 1, 0, kISWrapNone, 2, 5), (Bytes{10, 10, 20}));
    EXPECT_EQ(Shift(row, 3, 1, 2, 0, kISWrapNone, 2, 5), (Bytes{20, 10, 10}));
}

Bytes Process(const Bytes &src, int w, int h, int edge) {
    Bytes dst(src.size(), 77);
    EXPECT_EQ(is5_TransformProcess(src.data(), w, h, 1, w, dst.data(), w, edge, 0), 1);
    is5_ClearAllTransforms();
    return dst;
}

TEST(ImagingTransform, TransformsComposeLastFirst) {
    // Zig zag of amplitude 2, wavelength 4: the triangle at row centres 0.5,
    // 1.5, 2.5, 3.5 is 0.5, 0.5, -0.5, -0.5, so rows shift by 1, 1, -1, -1.
    Bytes img;
    for (int y = 0; y < 4; ++y)
        for (int v : {10, 20, 30, 40}) img.push_back(uint8_t(v));
    is5_ClearAllTransforms();
    ASSERT_EQ(is5_AddZigZagTransform(4, 4, 2.0, 4, 0), 1);
    const Bytes z = Process(img, 4, 4, 1);
    EXPECT_EQ(Bytes(z.begin(), z.begin() + 4), (Bytes{10, 10, 20, 30}));
    EXPECT_EQ(Bytes(z.begin() + 8, z.begin() + 12), (Bytes{20, 30, 40, 40}));
    // Then an offset by 1: mapped back first, so rows 2 and 3 come back in place.
    ASSERT_EQ(is5_AddZigZagTransform(4, 4, 2.0, 4, 0), 1);
    ASSERT_EQ(is5_AddOffsetTransform(4, 4, 1.0, 0.0, kISWrapNone), 1);
    const Bytes zo = Process(img, 4, 4, 1);
    EXPECT_EQ(Bytes(zo.begin(), zo.begin() + 4), (Bytes{10, 10, 10, 20}));
    EXPECT_EQ(Bytes(zo.begin() + 8, zo.begin() + 12), (Bytes{10, 20, 30, 40}));
    // A spin by 0 degrees composed with a whole offset samples pixel centres
    // exactly, as the offset alone does.
    const Bytes row = {10, 20, 30};
    ASSERT_EQ(is5_AddSpinTransform(3, 1, 5.0, 0.0, 0, 0), 1);
    ASSERT_EQ(is5_AddOffsetTransform(3, 1, 1.0, 0.0, kISWrapNone), 1);
    EXPECT_EQ(Process(row, 3, 1, 0), (Bytes{0, 10, 20}));
}

TEST(ImagingTransform, NeutralAddersLeaveTheImage) {
    Bytes img(7 * 7);
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 5);
    const std::vector<std::function<int32_t()>> adders = {
        [] { return is5_AddRandomTransform(7, 7, 0.0); },
        [] { return is5_AddWaveTransform(7, 7, 0.0, 4, 2); },
        [] { return is5_AddRippleTransform(7, 7, 0.0, 5, 0, 0, 0, 0); },
        [] { return is5_AddPinchTransform(7, 7, 3.0, 0.0, 0, 0); },
        [] { return is5_AddWowTransform(7, 7, 0.0, 0); },
        [] { return is5_AddMarbleTransform(7, 7, 0.0, 3, 3); },
    };
    for (size_t i = 0; i < adders.size(); ++i) {
        is5_ClearAllTransforms();
        ASSERT_EQ(adders[i](), 1);
        EXPECT_EQ(Process(img, 7, 7, 0), img) << "adder " << i;
    }
}

TEST(ImagingTransform, LensMagnifiesTheMiddle) {
    // 9 x 1 ramp, lens of radius 4 around x = 4.5: the middle pixel stays,
    // its neighbours sample half as far out (scale 1 - 0.5 sqrt(1 - n^2)).
    Bytes ramp;
    for (int x = 0; x < 9; ++x) ramp.push_back(uint8_t(x * 20));
    is5_ClearAllTransforms();
    ASSERT_EQ(is5_AddLensTransform(9, 1, 4.0, 0, 0), 1);
    const Bytes out = Process(ramp, 9, 1, 0);
    EXPECT_EQ(out[4], 80);
    // x = 5: distance 1, n = 0.25, scale 1 - 0.5 sqrt(0.9375) = 0.51588;
    // source 4.5 + 0.51588 = 5.01588 -> 80 + 0.51588 x 20 = 90.3 -> 90.
    EXPECT_EQ(out[5], 90);
    EXPECT_EQ(out[0], 0);  // outside the lens
}

TEST(ImagingTransform, PushMovesContentFromOnePointToTheOther) {
    const int w = 21, h = 21;
    Bytes img(size_t(w) * h, 0);
    img[10 * w + 5] = 255;
    const int32_t to[2] = {9, 10}, from[2] = {5, 10};
    Bytes out(img.size(), 77);
    ASSERT_EQ(is5_PushImage(img.data(), w, h, 1, w, out.data(), 0, 0, to, from, 0), 1);
    EXPECT_EQ(out[10 * w + 9], 255);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(is5_PushImage(img.data(), w, h, 1, w, out.data(), 0, 0, nullptr, from, 0), 0);
}

TEST(ImagingTransform, BumpMapSlopeDisplaces) {
    // Grey ramp 0, 51, ... 255: a slope of 102 between neighbours, strength
    // 20 moves samples 20 x 102 / 1020 = 2 pixels to the right.
    const Bytes grey = {0, 51, 102, 153, 204, 255};
    const Bytes row = {0, 10, 20, 30, 40, 50};
    is5_ClearAllTransforms();
    ASSERT_EQ(is5_AddBumpMapDisplacementTransform(6, 1, 20.0, grey.data(), 6, 1), 1);
    const Bytes out = Process(row, 6, 1, 1);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(out[2], 40);
    EXPECT_EQ(out[3], 50);
    const Bytes flat(6, 128);
    ASSERT_EQ(is5_AddBumpMapDisplacementTransform(6, 1, 20.0, flat.data(), 6, 1), 1);
    EXPECT_EQ(Process(row, 6, 1, 1), row);
}

}  // namespace
