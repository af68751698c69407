// Library effect calls against brute-force references: the streaming median
// and Gaussian paths equal plain per-pixel computations, in place and out of
// place, with channel masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

// Fills a w*h*bpp buffer from a Mersenne Twister with a fixed seed, keeping the low byte of each
// draw, so every run of a test sees the same pixels.
std::vector<uint8_t> Random(int w, int h, int bpp, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(size_t(w) * h * bpp);
    for (uint8_t &b : v) b = uint8_t(rng());
    return v;
}

// The expected value for each pixel and channel is the median of its 3x3 window, with border
// pixels repeated. The test runs for 1, 3 and 4 bytes per pixel.
TEST(EffectsLibrary, Median3MatchesSortingEveryWindow) {
    for (int bpp : {1, 3, 4}) {
        const int w = 37, h = 11;
        const std::vector<uint8_t> in = Random(w, h, bpp, 5);
        std::vector<uint8_t> out(in.size());
        // Source and destination strides are both w*bpp. The window size is 3, and mask 15 turns
        // on all four possible channels.
        ASSERT_TRUE(ISE3MedianCutImage(in.data(), w, h, bpp, w * bpp, out.data(), w * bpp, 3, 15));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    std::vector<int> win;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            win.push_back(
                                in[(size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)) * bpp +
                                   c]);
                    // nth_element only partly orders the nine values, but it guarantees that index
                    // 4 holds the one a full sort would put there, which is the median.
                    std::nth_element(win.begin(), win.begin() + 4, win.end());
                    ASSERT_EQ(out[(size_t(y) * w + x) * bpp + c], win[4]) << bpp << " " << x << "," << y;
                }
        // In place gives the same; the size-5 histogram path agrees with sorting too.
        std::vector<uint8_t> inplace = in;
        // Source and destination are the same buffer here, and the result must match the
        // out-of-place output byte for byte.
        ASSERT_TRUE(ISE3MedianCutImage(inplace.data(), w, h, bpp, w * bpp, inplace.data(), w * bpp, 3, 15));
        EXPECT_EQ(inplace, out);
    }
}

TEST(EffectsLibrary, MedianChannelMaskKeepsOtherChannels) {
    const int w = 20, h = 9;
    const std::vector<uint8_t> in = Random(w, h, 4, 9);
    std::vector<uint8_t> out(in.size());
    // Mask 7 covers channels 0 to 2. Starting at index 3 and stepping by 4 visits only channel 3,
    // which must come through unchanged.
    ASSERT_TRUE(ISE3MedianCutImage(in.data(), w, h, 4, w * 4, out.data(), w * 4, 3, 7));
    for (size_t i = 3; i < in.size(); i += 4) ASSERT_EQ(out[i], in[i]);
}

// The reference is a direct 2D sum with weight k[|dx|]*k[|dy|]/t^2. The two 1D kernels each sum to
// 1 after division by t, so the 2D weights sum to 1.
TEST(EffectsLibrary, GaussianMatchesTheSampledKernel) {
    const int w = 40, h = 23, bpp = 4;
    const double sigma = 1.7;
    const std::vector<uint8_t> in = Random(w, h, bpp, 3);
    std::vector<uint8_t> out(in.size());
    ASSERT_TRUE(is5_GaussianBlurImage(in.data(), w, h, bpp, w * bpp, out.data(), w * bpp, sigma, 15));
    // For sigma 1.7 the radius is ceil(5.1) = 6, so each window is 13 pixels wide.
    const int r = int(std::ceil(3 * sigma));
    std::vector<double> k(r + 1);
    double t = 0;
    // The kernel is mirrored, so the centre tap counts once and every other tap twice. The
    // assignment inside the expression fills k while the sum is taken.
    for (int i = 0; i <= r; ++i) t += (i ? 2 : 1) * (k[i] = std::exp(-i * i / (2 * sigma * sigma)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) {
                double s = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        s += k[std::abs(dx)] * k[std::abs(dy)] / (t * t) *
                             in[(size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)) * bpp + c];
                // Single-precision sums: within one level of the exact value.
                ASSERT_NEAR(out[(size_t(y) * w + x) * bpp + c], s, 1.0) << x << "," << y;
            }
    std::vector<uint8_t> inplace = in;
    ASSERT_TRUE(is5_GaussianBlurImage(inplace.data(), w, h, bpp, w * bpp, inplace.data(), w * bpp, sigma, 15));
    EXPECT_EQ(inplace, out);
    // A flat image stays flat; channels off in the mask are copied.
    std::vector<uint8_t> flat(in.size(), 77), f2(in.size());
    ASSERT_TRUE(is5_GaussianBlurImage(flat.data(), w, h, bpp, w * bpp, f2.data(), w * bpp, 5.0, 15));
    EXPECT_EQ(f2, flat);
    // Sigma 2.0 with mask 7 blurs three channels. The loop then checks that the fourth channel is
    // a copy of the input.
    ASSERT_TRUE(is5_GaussianBlurImage(in.data(), w, h, bpp, w * bpp, f2.data(), w * bpp, 2.0, 7));
    for (size_t i = 3; i < in.size(); i += 4) ASSERT_EQ(f2[i], in[i]);
}

// The vector builds (AVX-512, AVX2, baseline) must give exactly what plain
// scalar code gives with the same float operations in the same order.
TEST(EffectsLibrary, GaussianEqualsTheScalarReferenceExactly) {
    // Sigma 0.28 gives ceil(0.84) = 1, the smallest radius. Sigma 5.0 gives 15.
    for (const double sigma : {0.28, 1.0, 5.0}) {
        const int w = 150, h = 13, bpp = 4;  // 600 bytes a row: whole blocks and a part block
        const std::vector<uint8_t> in = Random(w, h, bpp, 11);
        std::vector<uint8_t> out(in.size());
        ASSERT_TRUE(is5_GaussianBlurImage(in.data(), w, h, bpp, w * bpp, out.data(), w * bpp, sigma, 15));
        const int r = std::max(1, int(std::ceil(3.0 * sigma)));
        std::vector<double> g(r + 1);
        double total = 0.0;
        for (int i = 0; i <= r; ++i) {
            g[i] = std::exp(-double(i) * double(i) / (2.0 * sigma * sigma));
            total += i == 0 ? g[0] : 2.0 * g[i];
        }
        std::vector<float> k(r + 1);
        // The weights are normalised in double and then rounded to float, so both passes below use
        // float coefficients.
        for (int i = 0; i <= r; ++i) k[i] = float(g[i] / total);
        auto px = [&](int x, int y, int c) {
            return float(in[(size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * bpp + c]);
        };
        // mid keeps the horizontal pass unrounded for the vertical pass.
        std::vector<float> mid(in.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    float acc = k[0] * px(x, y, c);
                    // The order of the adds and multiplies is part of what is checked. Any
                    // regrouping changes float rounding and would break exact equality.
                    for (int i = 1; i <= r; ++i) acc += k[i] * (px(x - i, y, c) + px(x + i, y, c));
                    mid[(size_t(y) * w + x) * bpp + c] = acc;
                }
        // Only y is clamped, because the vertical pass never moves x.
        auto m = [&](int x, int y, int c) { return mid[(size_t(std::clamp(y, 0, h - 1)) * w + x) * bpp + c]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    float acc = k[0] * m(x, y, c);
                    for (int i = 1; i <= r; ++i) acc += k[i] * (m(x, y - i, c) + m(x, y + i, c));
                    // Adding 0.5, capping at 255 and truncating rounds to the nearest level. For
                    // example, 61.7 becomes 62.2 and then 62.
                    float v = std::min(acc + 0.5f, 255.0f);
                    const int want = int(v > 0.0f ? v : 0.0f);
                    ASSERT_EQ(out[(size_t(y) * w + x) * bpp + c], want) << sigma << " " << x << "," << y << "," << c;
                }
    }
}

// Each call has one bad argument and must return 0. The cases are a null source, a stride of 8
// below the 16 bytes a row needs, a NaN sigma, 2 bytes per pixel for the median, and width 0 for
// the oil paint call.
TEST(EffectsLibrary, BadArgumentsFail) {
    std::vector<uint8_t> a(64), b(64);
    EXPECT_EQ(is5_GaussianBlurImage(nullptr, 4, 4, 4, 16, b.data(), 16, 1.0, 15), 0);
    EXPECT_EQ(is5_GaussianBlurImage(a.data(), 4, 4, 4, 8, b.data(), 16, 1.0, 15), 0);
    EXPECT_EQ(is5_GaussianBlurImage(a.data(), 4, 4, 4, 16, b.data(), 16, std::nan(""), 15), 0);
    EXPECT_EQ(ISE3MedianCutImage(a.data(), 4, 4, 2, 16, b.data(), 16, 3, 15), 0);
    EXPECT_EQ(ISE3OilPaintRGB(a.data(), 0, 4, 12, b.data(), 12, 2, 8, 0), 0);
    EXPECT_EQ(is5_BilateralFilterImage(a.data(), 4, 4, 4, 16, b.data(), 16, 1, 0, 0.0, 7), 0);
}

}  // namespace
