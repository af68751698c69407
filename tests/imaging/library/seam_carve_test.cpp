// Seam carving: removal, insertion, protection and argument checks.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ImagingSeamCarve, RemovesTheLeastEnergyPath) {
    // One channel, 4 x 3; energy of (x, y) = |right - left| + |below - above|
    // with edges repeated:
    //   image      energy     summed from the top (least of the three above)
    //   9 9 0 9    0 18 9 9   0 18  9  9
    //   9 0 9 9    9  0 9 0   9  0 18  9
    //   9 9 0 9    0 18 9 9   0 18  9 18
    // The least sum ends at (0, 2); back up through (1, 1) to (0, 0).
    const Bytes src = {9, 9, 0, 9, 9, 0, 9, 9, 9, 9, 0, 9};
    Bytes dst(9, 0);
    ASSERT_EQ(ISE40_SeamCarve(src.data(), 4, 3, 1, 4, nullptr, 0, dst.data(), 3, -1, 1000, 1), 1);
    EXPECT_EQ(dst, (Bytes{9, 0, 9, 9, 9, 9, 9, 0, 9}));
}

TEST(ImagingSeamCarve, InsertsTheMeanBesideTheSeam) {
    // Row (0, 100, 200): energies 100, 200, 100; the leftmost minimum
    // (column 0) is doubled with the mean (0 + 100 + 1) / 2 = 50.
    const Bytes src = {0, 100, 200};
    Bytes dst(4, 0);
    ASSERT_EQ(ISE40_SeamCarve(src.data(), 3, 1, 1, 3, nullptr, 0, dst.data(), 4, 1, 1000, 1), 1);
    EXPECT_EQ(dst, (Bytes{0, 50, 100, 200}));
    // More seams than columns come in rounds: 1 pixel to 4.
    const Bytes one = {7};
    Bytes four(4, 0);
    ASSERT_EQ(ISE40_SeamCarve(one.data(), 1, 1, 1, 1, nullptr, 0, four.data(), 4, 3, 1000, 1), 1);
    EXPECT_EQ(four, Bytes(4, 7));
}

TEST(ImagingSeamCarve, ProtectionKeepsPixelsOutOfSeams) {
    // Row (0, 0, 255, 0): columns 0 and 2 have energy 0; protecting column
    // 0 (map value 0) sends the seam through column 2.
    const Bytes src = {0, 0, 255, 0};
    const std::vector<uint16_t> map = {0, 65535, 65535, 65535};
    Bytes dst(3, 1);
    ASSERT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, nullptr, 0, dst.data(), 3, -1, 1000, 1), 1);
    EXPECT_EQ(dst, (Bytes{0, 255, 0}));
    ASSERT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, map.data(), 4, dst.data(), 3, -1, 1000, 1), 1);
    EXPECT_EQ(dst, (Bytes{0, 0, 0}));
}

TEST(ImagingSeamCarve, BadArgumentsFail) {
    const Bytes src(4, 0);
    Bytes dst(8, 0);
    EXPECT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, nullptr, 0, dst.data(), 0, -4, 1000, 1), 0);  // width 0
    EXPECT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, nullptr, 0, dst.data(), 2, -1, 1000, 1), 0);  // stride
    EXPECT_EQ(ISE40_SeamCarve(nullptr, 4, 1, 1, 4, nullptr, 0, dst.data(), 3, -1, 1000, 1), 0);
    EXPECT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 5, 4, nullptr, 0, dst.data(), 3, -1, 1000, 1), 0);
    const std::vector<uint16_t> map(4, 0);
    EXPECT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, map.data(), 3, dst.data(), 3, -1, 1000, 1), 0);
    EXPECT_EQ(ISE40_SeamCarve(src.data(), 4, 1, 1, 4, nullptr, 0, dst.data(), 8, INT32_MAX, 1000, 1), 0);
}

}  // namespace
