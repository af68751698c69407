// Drawing: ellipses and solid rectangles; blurs by radius and by sigma.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ImagingDraw, FilledEllipseCoversThePixelsInside) {
    // Centre (2, 2), radii 2: the pixels with dx^2 + dy^2 <= 4, 13 of them.
    Bytes img(25, 0);
    const ISPoint c{2, 2};
    ASSERT_EQ(IS40_DrawEllipseOnImage(img.data(), 5, 5, 1, 5, 200, &c, 2, 2, 1, 1.0, 0, 0, 0), 1);
    const Bytes expected = {0,   0,   200, 0,   0,   0,   200, 200, 200, 0,   200, 200, 200,
                            200, 200, 0,   200, 200, 200, 0,   0,   0,   200, 0,   0};
    EXPECT_EQ(img, expected);
    // The outline leaves the inner plus sign alone.
    Bytes ring(25, 0);
    ASSERT_EQ(IS40_DrawEllipseOnImage(ring.data(), 5, 5, 1, 5, 9, &c, 2, 2, 0, 1.0, 0, 0, 0), 1);
    EXPECT_EQ(ring[12], 0);
    EXPECT_EQ(ring[2], 9);
    EXPECT_EQ(ring[6], 9);
    EXPECT_EQ(IS40_DrawEllipseOnImage(img.data(), 5, 5, 1, 5, 9, nullptr, 2, 2, 1, 1.0, 0, 0, 0), 0);
    EXPECT_EQ(IS40_DrawEllipseOnImage(img.data(), 5, 5, 1, 5, 9, &c, 0, 2, 1, 1.0, 0, 0, 0), 0);
}

TEST(ImagingDraw, SolidRectIsClippedWithExclusiveEnds) {
    Bytes img(12, 0);  // 4 x 3, one byte
    const ISRect r{2, 1, 9, 3};
    ASSERT_EQ(IS40_FillSolidRect(img.data(), 4, 3, 1, 4, &r, 0x0105, 0), 1);
    EXPECT_EQ(img, (Bytes{0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 5, 5}));
    Bytes rgb(3, 0);
    const ISRect all{0, 0, 1, 1};
    ASSERT_EQ(IS40_FillSolidRect(rgb.data(), 1, 1, 3, 3, &all, 0x030201, 0), 1);
    EXPECT_EQ(rgb, (Bytes{1, 2, 3}));
}

TEST(ImagingBlur, BoxBlurByRadiusAndAmount) {
    // 3 x 3 one channel, centre 90, rest 0, radius 1, full amount: every
    // 3 x 3 window holding the centre averages to 10 (edges repeated: the
    // corner window (0, 0) counts the centre once too).
    Bytes img(9, 0);
    img[4] = 90;
    Bytes out(9, 0);
    ASSERT_EQ(ISE3BlurImage(img.data(), 3, 3, 1, 3, out.data(), 3, 1, 1.0, 15), 1);
    EXPECT_EQ(out, Bytes(9, 10));
    // Radius 0 copies; channels outside the mask are copied.
    ASSERT_EQ(ISE3BlurImage(img.data(), 3, 3, 1, 3, out.data(), 3, 0, 1.0, 15), 1);
    EXPECT_EQ(out, img);
    ASSERT_EQ(ISE3BlurImage(img.data(), 3, 3, 1, 3, out.data(), 3, 1, 1.0, 0), 1);
    EXPECT_EQ(out, img);
    EXPECT_EQ(ISE3BlurImage(img.data(), 3, 3, 1, 3, out.data(), 3, -1, 1.0, 15), 0);
}

TEST(ImagingBlur, GaussianKeepsConstantsAndSpreadsSymmetrically) {
    Bytes flat(20, 77), out(20, 0);
    ASSERT_EQ(is5_GaussianBlurImage(flat.data(), 5, 4, 1, 5, out.data(), 5, 1.5, 271), 1);
    EXPECT_EQ(out, flat);
    // An impulse spreads evenly to both sides and stays brightest at the centre.
    Bytes dot(7, 0);
    dot[3] = 255;
    ASSERT_EQ(is5_GaussianBlurImage(dot.data(), 7, 1, 1, 7, dot.data(), 7, 1.0, 15), 1);
    EXPECT_EQ(dot[2], dot[4]);
    EXPECT_EQ(dot[1], dot[5]);
    EXPECT_GT(dot[3], dot[2]);
    EXPECT_GT(dot[2], dot[1]);
    // exp(-1/2) / (1 + 2 (exp(-1/2) + exp(-2) + exp(-9/2))) x 255 = 61.7...
    EXPECT_EQ(dot[2], 62);
}

}  // namespace
