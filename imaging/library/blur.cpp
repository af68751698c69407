// IS3BlurImage: a 3 x 3 binomial blur mixed with the original by strength;
// ISE3BlurImage: a box blur of a given radius mixed by an amount.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

int32_t IS3BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                     uint8_t *dst, int32_t dstStride, int32_t strength, int32_t channelMask) {
    // Only 1, 3 or 4 bytes per pixel are accepted; any other value returns 0 before the images are
    // checked.
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return 0;
    if (!ValidImage(src, width, height, bytesPerPixel, srcStride) ||
        !ValidImage(dst, width, height, bytesPerPixel, dstStride))
        return 0;
    // Strength is clamped to 0..100. At 0 the formula below reduces to (centre x 1600 + 800) /
    // 1600, which is centre, so the output copies the source.
    const uint32_t s = uint32_t(std::clamp(strength, 0, 100));
    const size_t bpp = size_t(bytesPerPixel);
    try {
        // Work from a copy when the target overlaps the source.
        std::vector<uint8_t> copy;
        const uint8_t *in = src;
        int32_t inStride = srcStride;
        const uint8_t *srcEnd = src + RowOffset(height - 1, srcStride) + size_t(width) * bpp;
        const uint8_t *dstEnd = dst + RowOffset(height - 1, dstStride) + size_t(width) * bpp;
        // The byte ranges [src, srcEnd) and [dst, dstEnd) intersect. Writing output row y in place
        // would change source row y before row y + 1 reads it as its upper neighbour, so the
        // source is first copied into a tightly packed buffer.
        if (dst < srcEnd && src < dstEnd) {
            inStride = int32_t(size_t(width) * bpp);
            copy.resize(size_t(inStride) * size_t(height));
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(&copy[RowOffset(y, inStride)], src + RowOffset(y, srcStride), size_t(inStride));
            in = copy.data();
        }
        for (int32_t y = 0; y < height; ++y) {
            // Neighbour rows are clamped, so edge rows are repeated. With height 1, all three
            // pointers name the same row.
            const uint8_t *rows[3] = {in + RowOffset(std::max(y - 1, 0), inStride), in + RowOffset(y, inStride),
                                      in + RowOffset(std::min(y + 1, height - 1), inStride)};
            uint8_t *out = dst + RowOffset(y, dstStride);
            for (int32_t x = 0; x < width; ++x) {
                const size_t cols[3] = {size_t(std::max(x - 1, 0)) * bpp, size_t(x) * bpp,
                                        size_t(std::min(x + 1, width - 1)) * bpp};
                for (size_t c = 0; c < bpp; ++c) {
                    const uint32_t centre = rows[1][cols[1] + c];
                    // Bit c of the mask selects byte c of each pixel. A cleared bit copies the
                    // source byte unchanged.
                    if (!(channelMask & (1 << c))) {
                        out[size_t(x) * bpp + c] = uint8_t(centre);
                        continue;
                    }
                    // Weights 1 2 1 / 2 4 2 / 1 2 1: sum is 16 x the blurred value.
                    const uint32_t sum = rows[0][cols[0] + c] + 2 * rows[0][cols[1] + c] + rows[0][cols[2] + c] +
                                         2 * (rows[1][cols[0] + c] + 2 * centre + rows[1][cols[2] + c]) +
                                         rows[2][cols[0] + c] + 2 * rows[2][cols[1] + c] + rows[2][cols[2] + c];
                    // src + (sum / 16 - src) x s / 100, rounded.
                    out[size_t(x) * bpp + c] = uint8_t((centre * 16 * (100 - s) + sum * s + 800) / 1600);
                }
            }
        }
    } catch (const std::bad_alloc &) {
        // The only allocation happens before any output byte is written, so on failure dst is left
        // untouched.
        return 0;
    }
    return 1;
}

namespace {

// A packed working copy of the source (the target may overlap it).
std::vector<uint8_t> PackedCopy(const uint8_t *src, int32_t width, int32_t height, size_t bpp, int32_t srcStride) {
    const size_t row = size_t(width) * bpp;
    std::vector<uint8_t> copy(row * size_t(height));
    for (int32_t y = 0; y < height; ++y) std::memcpy(&copy[size_t(y) * row], src + RowOffset(y, srcStride), row);
    return copy;
}

}  // namespace

int32_t ISE3BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask) {
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return 0;
    if (!ValidImage(src, width, height, bytesPerPixel, srcStride) ||
        !ValidImage(dst, width, height, bytesPerPixel, dstStride) || radius < 0 || !(amount == amount))
        return 0;
    const double a = std::clamp(amount, 0.0, 1.0);
    const size_t bpp = size_t(bytesPerPixel);
    // The radius is capped at the larger image side, which bounds the window loops. For example, a
    // 10 x 4 image with radius 1000 uses r = 10.
    const int64_t r = std::min<int64_t>(radius, std::max(width, height));
    try {
        // Every read comes from this packed copy, so dst may overlap src freely. All buffers are
        // allocated before the first write, so a bad_alloc leaves dst unchanged.
        const std::vector<uint8_t> in = PackedCopy(src, width, height, bpp, srcStride);
        const size_t row = size_t(width) * bpp;
        // Horizontal sums of 2r + 1 samples (edges repeated), then vertical
        // sums of those: (2r + 1)^2 samples at most 255 each fit 32 bits for
        // any r the image size allows below 1448; wider sums use 64 bits.
        std::vector<uint64_t> hs(row * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *p = &in[size_t(y) * row];
            uint64_t *h = &hs[size_t(y) * row];
            for (size_t c = 0; c < bpp; ++c) {
                uint64_t s = 0;
                // This is the window for x = 0, with out-of-range columns clamped. With r = 1 it
                // sums p[0] + p[0] + p[1].
                for (int64_t k = -r; k <= r; ++k) s += p[size_t(std::clamp<int64_t>(k, 0, width - 1)) * bpp + c];
                for (int32_t x = 0; x < width; ++x) {
                    h[size_t(x) * bpp + c] = s;
                    const int64_t out = std::clamp<int64_t>(x - r, 0, width - 1);
                    const int64_t nxt = std::clamp<int64_t>(x + r + 1, 0, width - 1);
                    // The window slides one column: the leftmost sample is dropped and the next
                    // one added. Continuing r = 1: p0 + p0 + p1 - p0 + p2 = p0 + p1 + p2, which is
                    // the window for x = 1.
                    s = s - p[size_t(out) * bpp + c] + p[size_t(nxt) * bpp + c];
                }
            }
        }
        // This is the sample count of the square window, used as the divisor. For r = 2 it is 25.
        const uint64_t n = uint64_t(2 * r + 1) * uint64_t(2 * r + 1);
        std::vector<uint64_t> vs(row);
        // These are the column sums of horizontal sums for output row 0, with rows above the image
        // clamped to row 0.
        for (size_t i = 0; i < row; ++i) {
            uint64_t s = 0;
            for (int64_t k = -r; k <= r; ++k) s += hs[size_t(std::clamp<int64_t>(k, 0, height - 1)) * row + i];
            vs[i] = s;
        }
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *p = &in[size_t(y) * row];
            uint8_t *o = dst + RowOffset(y, dstStride);
            for (size_t i = 0; i < row; ++i) {
                if (!(channelMask & (1 << (i % bpp)))) {
                    o[i] = p[i];
                    continue;
                }
                const double blur = double(vs[i]) / double(n);
                // The blur is mixed into the source by a and rounded half up. With a = 0 the
                // output is the source byte.
                const double v = std::floor(p[i] + (blur - p[i]) * a + 0.5);
                o[i] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
            // Once row y is written, the vertical sums move down one row for y + 1. Both the
            // dropped and the added rows are clamped, mirroring the horizontal slide.
            const size_t out = size_t(std::clamp<int64_t>(y - r, 0, height - 1)) * row;
            const size_t nxt = size_t(std::clamp<int64_t>(int64_t(y) + r + 1, 0, height - 1)) * row;
            for (size_t i = 0; i < row; ++i) vs[i] = vs[i] - hs[out + i] + hs[nxt + i];
        }
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}
