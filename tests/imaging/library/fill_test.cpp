// Colour replace, flood fill, the colour-match map and gradient fills on
// tiny images.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

TEST(LibraryFill, ReplaceKeepsOrSetsAlphaByMode) {
    // (10, 0, 0) lies at squared distance 100 from black.
    std::vector<uint8_t> img = {0, 0, 0, 7, 10, 0, 0, 9, 50, 0, 0, 9};
    ASSERT_EQ(IS3ColorReplaceImage(img.data(), 3, 1, 4, 12, 0x000000, 0x030201, 100, 1), 1);
    EXPECT_EQ(img, (std::vector<uint8_t>{1, 2, 3, 7, 1, 2, 3, 9, 50, 0, 0, 9}));
    ASSERT_EQ(IS3ColorReplaceImage(img.data(), 3, 1, 4, 12, 0x030201, 0xFF060504, 0, 2), 1);
    EXPECT_EQ(img, (std::vector<uint8_t>{4, 5, 6, 255, 4, 5, 6, 255, 50, 0, 0, 9}));
    EXPECT_EQ(IS3ColorReplaceImage(img.data(), 3, 1, 2, 12, 0, 0, 0, 1), 0);  // 2 bytes per pixel
}

TEST(LibraryFill, FloodStaysInsideItsRegion) {
    // 3 x 3 RGB: a wall of 9 in the middle column except the bottom row.
    std::vector<uint8_t> img(27, 0);
    for (int y = 0; y < 2; ++y) img[(y * 3 + 1) * 3] = 9;
    ASSERT_EQ(IS3FloodFillImage(img.data(), 3, 3, 3, 9, 0, 0, 0x000005, 0), 1);
    // Everything but the wall is reached around the bottom.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(img[i * 3], (i == 1 || i == 4) ? 9 : 5) << i;
    EXPECT_EQ(IS3FloodFillImage(img.data(), 3, 3, 3, 9, 3, 0, 0, 0), 0);  // seed outside
}

TEST(LibraryFill, ColourMatchMapConnectedAndEverywhere) {
    const std::vector<uint8_t> img = {1, 1, 1, 200, 200, 200, 1, 1, 1};
    std::vector<uint8_t> map(3, 7);
    ASSERT_EQ(IS3GetColorMatchMaskFromImage(img.data(), 3, 1, 3, 9, map.data(), 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(map, (std::vector<uint8_t>{1, 0, 0}));
    ASSERT_EQ(IS3GetColorMatchMaskFromImage(img.data(), 3, 1, 3, 9, map.data(), 0, 0, 0x010101, 0, 0), 1);
    EXPECT_EQ(map, (std::vector<uint8_t>{1, 0, 1}));
}

TEST(LibraryFill, GradientStopsAndEnds) {
    // Stops red 0 at 0, red 100 at 50, red 100 at 100 along x over 0 .. 10.
    const ISGradientStop stops[3] = {{0, 0, 0}, {100, 50, 200}, {100, 100, 200}};
    std::vector<uint8_t> img(11 * 3);
    ASSERT_EQ(ISE3GradientFillImageLinear(img.data(), 11, 1, 3, 33, 0, 0, 10, 0, stops, 3, 1, 1, 0), 1);
    // x = 2: 20 % -> red 100 x 20 / 50 = 40; x >= 5: 100.
    EXPECT_EQ(img[2 * 3], 40);
    EXPECT_EQ(img[5 * 3], 100);
    EXPECT_EQ(img[10 * 3], 100);
    std::vector<uint8_t> rgba(4 * 4);
    // Radial around (0, 0), radius 2: x = 1 lies at 50 %, alpha 200.
    ASSERT_EQ(ISE3GradientFillImageRadial(rgba.data(), 4, 1, 4, 16, 0, 0, 2, stops, 3, 0, 1, 0), 1);
    EXPECT_EQ(rgba[4], 100);
    EXPECT_EQ(rgba[7], 200);
    EXPECT_EQ(rgba[3], 0);
    // Zero length, falling positions and too few stops fail.
    EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 11, 1, 3, 33, 1, 1, 1, 1, stops, 3, 1, 1, 0), 0);
    const ISGradientStop falling[2] = {{0, 50, 0}, {0, 10, 0}};
    EXPECT_EQ(ISE3GradientFillImageRadial(img.data(), 11, 1, 3, 33, 0, 0, 5, falling, 2, 0, 1, 0), 0);
    EXPECT_EQ(ISE3GradientFillImageRadial(img.data(), 11, 1, 3, 33, 0, 0, 5, stops, 1, 0, 1, 0), 0);
}

}  // namespace
