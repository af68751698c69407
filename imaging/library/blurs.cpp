// Blurs: box blur with mixing, Gaussian blur, motion, spin and zoom blurs,
// and the bilateral (surface) filter.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/library/filter_common.h"
#include "imaging/library/imaging_library.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize")
// The eight-float blocks are passed between inline helpers only.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
// (Not under ThreadSanitizer: its runtime is not ready when the clones'
// resolver runs at load.)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_THREAD__)
// The row loops are built twice (baseline and AVX2) and chosen at run time.
// They are integer sums, so every build gives the same bytes.
#define TSY_ROW_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TSY_ROW_CLONES
#endif

namespace islib {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The horizontal results live in blocks of kBlock columns; within a block
// the rows of the ring follow one another, so the vertical pass reads one
// contiguous stretch per block. Every sum is k0 * c + sum over i of
// k[i] * (left_i + right_i) in single precision, in this order for every
// column, so every vector width gives the same floats.
constexpr size_t kBlock = 64;

// Eight floats; a block is eight of them, held in registers across the taps.
typedef float F8 __attribute__((vector_size(32)));
__attribute__((always_inline)) inline F8 Load8(const float *p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// acc[0..63] = k0 * c + sum of k[i] * (a_i + b_i), a_i and b_i from at(i).
template <typename RowsAt>
__attribute__((always_inline)) inline void BlockSums(const float *k, int radius, const float *c, RowsAt at, F8 *acc) {
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) acc[v] = k[0] * Load8(c + 8 * v);
    for (int i = 1; i <= radius; ++i) {
        const float *a, *b;
        at(i, a, b);
        const float ki = k[i];
#pragma GCC unroll 8
        for (int v = 0; v < 8; ++v) acc[v] += ki * (Load8(a + 8 * v) + Load8(b + 8 * v));
    }
}

TSY_ROW_CLONES void HorizontalRow(const float *pad, float *ring, size_t n, const float *k, int radius, size_t tap,
                                  size_t slot, size_t ringRows) {
    const float *c = pad + size_t(radius) * tap;
    for (size_t j0 = 0; j0 < n; j0 += kBlock) {
        // The last block runs over the padding (its extra columns are unused).
        F8 acc[8];
        BlockSums(
            k, radius, c + j0,
            [&](int i, const float *&a, const float *&b) {
                a = c + j0 - size_t(i) * tap;
                b = c + j0 + size_t(i) * tap;
            },
            acc);
        std::memcpy(ring + ((j0 / kBlock) * ringRows + slot) * kBlock, acc, sizeof acc);
    }
}

inline uint8_t RoundToByte(float v) {
    v = std::min(v + 0.5f, 255.0f);
    return uint8_t(int32_t(v > 0.0f ? v : 0.0f));
}

// The vertical pass: slots[0 .. 2 radius] are the ring rows of the window.
TSY_ROW_CLONES void VerticalRow(const float *ring, const int *slots, size_t ringRows, uint8_t *out, size_t n,
                                const float *k, int radius) {
    for (size_t j0 = 0; j0 < n; j0 += kBlock) {
        const float *block = ring + (j0 / kBlock) * ringRows * kBlock;
        F8 acc[8];
        BlockSums(
            k, radius, block + size_t(slots[radius]) * kBlock,
            [&](int i, const float *&a, const float *&b) {
                a = block + size_t(slots[radius - i]) * kBlock;
                b = block + size_t(slots[radius + i]) * kBlock;
            },
            acc);
        float sums[kBlock];
        std::memcpy(sums, acc, sizeof sums);
        uint8_t bytes[kBlock];
        for (size_t j = 0; j < kBlock; ++j) bytes[j] = RoundToByte(sums[j]);
        std::memcpy(out + j0, bytes, std::min(kBlock, n - j0));
    }
}

TSY_ROW_CLONES void WidenRow(const uint8_t *in, float *out, size_t n) {
    for (size_t j = 0; j < n; ++j) out[j] = float(in[j]);
}

// Half of a symmetric kernel (k[0] the centre) of the sampled Gaussian,
// normalised to sum 1.
std::vector<float> GaussianKernel(double sigma, int radius) {
    std::vector<double> g(static_cast<size_t>(radius) + 1);
    double total = 0.0;
    for (int i = 0; i <= radius; ++i) {
        g[size_t(i)] = std::exp(-double(i) * double(i) / (2.0 * sigma * sigma));
        total += i == 0 ? g[0] : 2.0 * g[size_t(i)];
    }
    std::vector<float> k(static_cast<size_t>(radius) + 1);
    for (int i = 0; i <= radius; ++i) k[size_t(i)] = float(g[size_t(i)] / total);
    return k;
}

// Bilinear sample at (x, y) (pixel centres at integers), edges repeated.
inline void Sample(const Packed &p, double x, double y, double *out) {
    x = std::clamp(x, 0.0, double(p.w - 1));
    y = std::clamp(y, 0.0, double(p.h - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, p.w - 1), y1 = std::min(y0 + 1, p.h - 1);
    const double fx = x - x0, fy = y - y0;
    for (int c = 0; c < p.bpp; ++c) {
        const double top = p.at(x0, y0, c) + (p.at(x1, y0, c) - p.at(x0, y0, c)) * fx;
        const double bot = p.at(x0, y1, c) + (p.at(x1, y1, c) - p.at(x0, y1, c)) * fx;
        out[c] = top + (bot - top) * fy;
    }
}

// Writes a filtered packed image into dst; channels off in the mask keep the
// source bytes.
void StoreMasked(const Packed &orig, const Packed &res, uint8_t *dst, int32_t dstStride, int mask) {
    const int all = (1 << orig.bpp) - 1;
    for (int y = 0; y < orig.h; ++y) {
        uint8_t *o = dst + RowOffset(y, dstStride);
        if ((mask & all) == all) {
            std::memcpy(o, res.row(y), res.stride());
            continue;
        }
        const uint8_t *a = orig.row(y), *b = res.row(y);
        for (size_t j = 0; j < orig.stride(); ++j) o[j] = ChannelOn(mask, int(j % size_t(orig.bpp))) ? b[j] : a[j];
    }
}

// Averages `samples` bilinear samples per pixel along a path given by `at`
// (sample index, pixel x, y -> sample position).
template <typename PathFn>
void PathBlur(const Packed &in, Packed &out, int samples, PathFn at) {
    out = in;
    const double inv = 1.0 / samples;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            double sum[4] = {0, 0, 0, 0}, s[4];
            for (int i = 0; i < samples; ++i) {
                double sx, sy;
                at(i, x, y, sx, sy);
                Sample(in, sx, sy, s);
                for (int c = 0; c < in.bpp; ++c) sum[c] += s[c];
            }
            uint8_t *o = &out.px[size_t(y) * out.stride() + size_t(x) * size_t(in.bpp)];
            for (int c = 0; c < in.bpp; ++c) o[c] = ClampByteD(sum[c] * inv);
        }
}

void LinearBlur(const Packed &in, Packed &out, double angleRad, double length, int samples) {
    const double dx = std::cos(angleRad), dy = std::sin(angleRad);
    PathBlur(in, out, samples, [&](int i, int x, int y, double &sx, double &sy) {
        const double t = length * (double(i) / (samples - 1) - 0.5);
        sx = x + t * dx;
        sy = y + t * dy;
    });
}

void SpinBlur(const Packed &in, Packed &out, double arcRad, double cx, double cy, int samples) {
    PathBlur(in, out, samples, [&](int i, int x, int y, double &sx, double &sy) {
        const double a = arcRad * (double(i) / (samples - 1) - 0.5);
        const double ca = std::cos(a), sa = std::sin(a);
        const double rx = x - cx, ry = y - cy;
        sx = cx + rx * ca - ry * sa;
        sy = cy + rx * sa + ry * ca;
    });
}

void ZoomBlur(const Packed &in, Packed &out, double amount, double cx, double cy, int samples) {
    PathBlur(in, out, samples, [&](int i, int x, int y, double &sx, double &sy) {
        const double s = 1.0 - amount * double(i) / (samples - 1);
        sx = cx + (x - cx) * s;
        sy = cy + (y - cy) * s;
    });
}

template <typename Fn>
int32_t Guarded(Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

}  // namespace

void GaussianBlurImage(const uint8_t *src, int32_t srcStride, uint8_t *dst, int32_t dstStride, int w, int h, int bpp,
                       double sigma, int mask) {
    const size_t n = size_t(w) * size_t(bpp), tap = size_t(bpp);
    const int all = (1 << bpp) - 1;
    if (!(sigma > 0.0)) {
        CopyImage(src, srcStride, dst, dstStride, w, h, bpp);
        return;
    }
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    const std::vector<float> k = GaussianKernel(sigma, radius);
    // Horizontal results of the last 2 radius + 1 source rows, source row r
    // in slot r % ring. Output row y needs rows y - radius .. y + radius
    // (clamped), so every source row is read before any output row at or
    // below it is written: src and dst may be the same image.
    const int ring = 2 * radius + 1;
    const size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<float> rows(blocks * size_t(ring) * kBlock, 0.0f);
    // The padded row has room for the last block's run past the columns.
    std::vector<float> pad((size_t(w) + 2 * size_t(radius)) * tap + kBlock, 0.0f);
    std::vector<uint8_t> outRow(n);
    std::vector<int> window(static_cast<size_t>(ring));
    int done = -1;  // last source row in the ring
    auto addRow = [&](int r) {
        const uint8_t *in = src + RowOffset(r, srcStride);
        WidenRow(in, &pad[size_t(radius) * tap], n);
        for (int x = 1; x <= radius; ++x)
            for (size_t c = 0; c < tap; ++c) {
                pad[size_t(radius - x) * tap + c] = float(in[c]);
                pad[(size_t(radius) + size_t(w) - 1 + size_t(x)) * tap + c] = float(in[(size_t(w) - 1) * tap + c]);
            }
        HorizontalRow(pad.data(), rows.data(), n, k.data(), radius, tap, size_t(r % ring), size_t(ring));
    };
    for (int y = 0; y < h; ++y) {
        while (done < std::min(y + radius, h - 1)) addRow(++done);
        for (int i = -radius; i <= radius; ++i) window[size_t(i + radius)] = std::clamp(y + i, 0, h - 1) % ring;
        uint8_t *o = dst + RowOffset(y, dstStride);
        if ((mask & all) == all) {
            VerticalRow(rows.data(), window.data(), size_t(ring), o, n, k.data(), radius);
        } else {
            // Unselected channels keep the source row, still unchanged here.
            VerticalRow(rows.data(), window.data(), size_t(ring), outRow.data(), n, k.data(), radius);
            const uint8_t *in = src + RowOffset(y, srcStride);
            for (size_t j = 0; j < n; ++j) o[j] = ChannelOn(mask, int(j % tap)) ? outRow[j] : in[j];
        }
    }
}

void GaussianBlurPacked(const Packed &in, Packed &out, double sigma) {
    out.w = in.w;
    out.h = in.h;
    out.bpp = in.bpp;
    out.px.resize(in.px.size());
    GaussianBlurImage(in.px.data(), int32_t(in.stride()), out.px.data(), int32_t(in.stride()), in.w, in.h, in.bpp,
                      sigma, (1 << in.bpp) - 1);
}

void BoxBlurPacked(const Packed &in, Packed &out, int r) {
    out = in;
    if (r <= 0) return;
    const int bpp = in.bpp, w = in.w, h = in.h;
    const uint32_t area = uint32_t(2 * r + 1) * uint32_t(2 * r + 1);
    // Horizontal sums of every row, then a running vertical sum per column.
    std::vector<uint32_t> hs(size_t(w) * size_t(h) * size_t(bpp));
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < bpp; ++c) {
            uint32_t s = 0;
            for (int i = -r; i <= r; ++i) s += in.clampAt(i, y, c);
            for (int x = 0; x < w; ++x) {
                hs[(size_t(y) * w + x) * bpp + c] = s;
                s += in.clampAt(x + r + 1, y, c);
                s -= in.clampAt(x - r, y, c);
            }
        }
    std::vector<uint32_t> col(size_t(w) * bpp, 0);
    const size_t n = size_t(w) * bpp;
    for (int i = -r; i <= r; ++i) {
        const uint32_t *row = &hs[size_t(std::clamp(i, 0, h - 1)) * n];
        for (size_t j = 0; j < n; ++j) col[j] += row[j];
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *o = &out.px[size_t(y) * n];
        for (size_t j = 0; j < n; ++j) o[j] = uint8_t((col[j] + area / 2) / area);
        const uint32_t *add = &hs[size_t(std::min(y + r + 1, h - 1)) * n];
        const uint32_t *sub = &hs[size_t(std::max(y - r, 0)) * n];
        for (size_t j = 0; j < n; ++j) col[j] += add[j] - sub[j];
    }
}

}  // namespace islib

using namespace islib;

int32_t ISE40_BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || radius < 0 || radius > 10000 || !(amount >= 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed blur;
        BoxBlurPacked(in, blur, std::max(1, radius));
        const double a = std::min(amount, 1.0);
        for (size_t i = 0; i < blur.px.size(); ++i)
            blur.px[i] = ClampByteD(in.px[i] + (double(blur.px[i]) - in.px[i]) * a);
        StoreMasked(in, blur, dst, dstStride, channelMask);
    });
}

int32_t is5_GaussianBlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                              int32_t srcStride, uint8_t *dst, int32_t dstStride, double sigma, int32_t flags) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !(sigma >= 0.0) || sigma > 1000.0)
        return 0;
    return Guarded([&] {
        // Distinct or identical images stream through the row ring; partly
        // overlapping ones are separated by a copy first.
        const uint8_t *srcEnd = src + RowOffset(height - 1, srcStride) + size_t(width) * bytesPerPixel;
        const uint8_t *dstEnd = dst + RowOffset(height - 1, dstStride) + size_t(width) * bytesPerPixel;
        if (src != dst && dst < srcEnd && src < dstEnd) {
            const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
            GaussianBlurImage(in.px.data(), int32_t(in.stride()), dst, dstStride, width, height, bytesPerPixel, sigma,
                              flags & 15);
        } else {
            GaussianBlurImage(src, srcStride, dst, dstStride, width, height, bytesPerPixel, sigma, flags & 15);
        }
    });
}

int32_t ISE3MotionBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double angle, double distance, int32_t samples, int32_t kind) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !(distance >= 0.0) || distance > 10000.0 ||
        !std::isfinite(angle) || kind < 0 || kind > 2)
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out;
        const int n = samples >= 2 ? std::min(samples, 256) : std::clamp(int(std::ceil(distance)) + 1, 2, 256);
        const double cx = (width - 1) * 0.5, cy = (height - 1) * 0.5;
        if (kind == 0)
            LinearBlur(in, out, angle * kPi / 180.0, distance, n);
        else if (kind == 1)
            SpinBlur(in, out, distance * kPi / 180.0, cx, cy, n);
        else
            ZoomBlur(in, out, distance * 0.01, cx, cy, n);
        UnpackImage(out, dst, dstStride);
    });
}

int32_t is5_MotionBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double angle, double length, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !(length >= 0.0) || length > 10000.0 ||
        !std::isfinite(angle))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out;
        LinearBlur(in, out, angle, length, std::clamp(int(std::ceil(length)) + 1, 2, 256));
        StoreMasked(in, out, dst, dstStride, channelMask);
    });
}

int32_t is5_RadialBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double turns, double amount, int32_t cx, int32_t cy,
                       int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !std::isfinite(turns) || std::fabs(turns) > 4.0 ||
        !(amount >= 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed spin;
        const double arc = turns * 2.0 * kPi;
        // Enough samples that neighbouring samples lie about a pixel apart at
        // the farthest corner.
        const double reach = std::hypot(double(std::max(cx, width - cx)), double(std::max(cy, height - cy)));
        const int n = std::clamp(int(std::ceil(std::fabs(arc) * reach)) + 1, 2, 64);
        SpinBlur(in, spin, arc, cx, cy, n);
        const double a = std::min(amount, 1.0);
        for (size_t i = 0; i < spin.px.size(); ++i)
            spin.px[i] = ClampByteD(in.px[i] + (double(spin.px[i]) - in.px[i]) * a);
        StoreMasked(in, spin, dst, dstStride, channelMask);
    });
}

int32_t is5_ZoomBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                     uint8_t *dst, int32_t dstStride, double amount, int32_t cx, int32_t cy, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !(amount >= 0.0) || amount > 1.0)
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out;
        const double reach = std::hypot(double(std::max(cx, width - cx)), double(std::max(cy, height - cy)));
        const int n = std::clamp(int(std::ceil(amount * reach)) + 1, 2, 64);
        ZoomBlur(in, out, amount, cx, cy, n);
        StoreMasked(in, out, dst, dstStride, channelMask);
    });
}

int32_t is5_BilateralFilterImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                 int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t radius,
                                 int32_t spatialSigma, double rangeSigma, int32_t flags) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || radius < 1 || radius > 50 || spatialSigma < 0 ||
        !(rangeSigma > 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out = in;
        // Range weights 0..4096 by the absolute difference of a channel.
        uint32_t rangeW[256];
        for (int d = 0; d < 256; ++d)
            rangeW[d] = uint32_t(std::lround(4096.0 * std::exp(-double(d) * d / (2.0 * rangeSigma * rangeSigma))));
        // Spatial weights 0..256 (all 256 for a flat window).
        const int side = 2 * radius + 1;
        std::vector<uint32_t> spaceW(size_t(side) * side, 256);
        if (spatialSigma > 0)
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    spaceW[size_t(dy + radius) * side + size_t(dx + radius)] = uint32_t(std::lround(
                        256.0 * std::exp(-double(dx * dx + dy * dy) / (2.0 * spatialSigma * spatialSigma))));
        const int bpp = in.bpp;
        // A copy with radius repeated edge pixels on every side, so the window
        // needs no clamping.
        const int pw = width + 2 * radius, ph = height + 2 * radius;
        const size_t pstride = size_t(pw) * size_t(bpp);
        std::vector<uint8_t> padded(pstride * size_t(ph));
        for (int y = 0; y < ph; ++y) {
            const uint8_t *r = in.row(std::clamp(y - radius, 0, height - 1));
            for (int x = 0; x < pw; ++x)
                std::memcpy(&padded[size_t(y) * pstride + size_t(x) * bpp],
                            r + size_t(std::clamp(x - radius, 0, width - 1)) * bpp, size_t(bpp));
        }
        // Sums fit 32 bits up to radius 31 (63 x 63 weights of at most 4096
        // times 255); the flat window leaves out the spatial product (its
        // weight 256 x g >> 8 is g).
        const bool flat = spatialSigma == 0, narrow = radius <= 31;
        auto pixel = [&](auto sumType, bool isFlat, int x, int y, int c) {
            using Sum = decltype(sumType);
            const int centre = in.at(x, y, c);
            Sum sw = 0, sv = 0;
            for (int i = 0; i < side; ++i) {
                const uint8_t *r = &padded[size_t(y + i) * pstride + size_t(x) * bpp + size_t(c)];
                const uint32_t *spw = &spaceW[size_t(i) * side];
                for (int j = 0; j < side; ++j) {
                    const int v = r[size_t(j) * bpp];
                    const uint32_t g = rangeW[std::abs(v - centre)];
                    const uint32_t wgt = isFlat ? g : (spw[j] * g) >> 8;
                    sw += wgt;
                    sv += Sum(wgt) * Sum(v);
                }
            }
            return uint8_t((sv + sw / 2) / sw);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < bpp; ++c) {
                    if (!ChannelOn(flags, c)) continue;
                    uint8_t v;
                    if (narrow)
                        v = flat ? pixel(uint32_t{}, true, x, y, c) : pixel(uint32_t{}, false, x, y, c);
                    else
                        v = flat ? pixel(uint64_t{}, true, x, y, c) : pixel(uint64_t{}, false, x, y, c);
                    out.px[size_t(y) * out.stride() + size_t(x) * bpp + c] = v;
                }
        UnpackImage(out, dst, dstStride);
    });
}
