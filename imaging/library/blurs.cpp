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
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The row loops are built twice (baseline and AVX2) and chosen at run time.
// They are integer sums, so every build gives the same bytes.
#define TSY_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TSY_ROW_CLONES
#endif

namespace islib {
namespace {

constexpr double kPi = 3.14159265358979323846;

// acc[j] = k0 * c[j] + sum over i of k[i] * (a_i[j] + b_i[j]): one pass of the
// symmetric kernel over a padded row whose taps lie `tap` bytes apart.
TSY_ROW_CLONES void HorizontalRow(const uint8_t *pad, uint16_t *out, size_t n, const int32_t *k, int radius, size_t tap,
                                  uint32_t *acc) {
    const uint8_t *c = pad + size_t(radius) * tap;
    const uint32_t k0 = uint32_t(k[0]);
    for (size_t j = 0; j < n; ++j) acc[j] = k0 * c[j];
    for (int i = 1; i <= radius; ++i) {
        const uint8_t *a = c - size_t(i) * tap;
        const uint8_t *b = c + size_t(i) * tap;
        const uint32_t ki = uint32_t(k[i]);
        for (size_t j = 0; j < n; ++j) acc[j] += ki * uint32_t(a[j] + b[j]);
    }
    // Sum of weights is 2^14: keep 8 fraction bits.
    for (size_t j = 0; j < n; ++j) out[j] = uint16_t((acc[j] + 32) >> 6);
}

TSY_ROW_CLONES void VerticalRow(const uint16_t *const *rows, uint8_t *out, size_t n, const int32_t *k, int radius,
                                uint32_t *acc) {
    const uint16_t *c = rows[radius];
    const uint32_t k0 = uint32_t(k[0]);
    for (size_t j = 0; j < n; ++j) acc[j] = k0 * c[j];
    for (int i = 1; i <= radius; ++i) {
        const uint16_t *a = rows[radius - i];
        const uint16_t *b = rows[radius + i];
        const uint32_t ki = uint32_t(k[i]);
        for (size_t j = 0; j < n; ++j) acc[j] += ki * uint32_t(a[j] + b[j]);
    }
    // Weights 2^14 times values x 256: round away 22 bits.
    for (size_t j = 0; j < n; ++j) out[j] = uint8_t((acc[j] + (1u << 21)) >> 22);
}

// Half of a symmetric integer kernel (k[0] the centre) summing to 2^14.
std::vector<int32_t> GaussianKernel(double sigma, int radius) {
    std::vector<double> g(size_t(radius) + 1);
    double total = 0.0;
    for (int i = 0; i <= radius; ++i) {
        g[size_t(i)] = std::exp(-double(i) * double(i) / (2.0 * sigma * sigma));
        total += i == 0 ? g[0] : 2.0 * g[size_t(i)];
    }
    std::vector<int32_t> k(size_t(radius) + 1);
    int32_t side = 0;
    for (int i = 1; i <= radius; ++i) {
        k[size_t(i)] = int32_t(std::lround(16384.0 * g[size_t(i)] / total));
        side += k[size_t(i)];
    }
    k[0] = 16384 - 2 * side;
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

void GaussianBlurPacked(const Packed &in, Packed &out, double sigma) {
    if (!(sigma > 0.0)) {
        out = in;
        return;
    }
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    const std::vector<int32_t> k = GaussianKernel(sigma, radius);
    const size_t n = in.stride(), tap = size_t(in.bpp);
    out.w = in.w;
    out.h = in.h;
    out.bpp = in.bpp;
    out.px.resize(in.px.size());
    std::vector<uint16_t> mid(size_t(in.h) * n);
    std::vector<uint8_t> pad((size_t(in.w) + 2 * size_t(radius)) * tap);
    std::vector<uint32_t> acc(n);
    for (int y = 0; y < in.h; ++y) {
        const uint8_t *r = in.row(y);
        for (int x = -radius; x < in.w + radius; ++x)
            std::memcpy(&pad[size_t(x + radius) * tap], r + size_t(std::clamp(x, 0, in.w - 1)) * tap, tap);
        HorizontalRow(pad.data(), &mid[size_t(y) * n], n, k.data(), radius, tap, acc.data());
    }
    std::vector<const uint16_t *> rows(2 * size_t(radius) + 1);
    for (int y = 0; y < in.h; ++y) {
        for (int i = -radius; i <= radius; ++i)
            rows[size_t(i + radius)] = &mid[size_t(std::clamp(y + i, 0, in.h - 1)) * n];
        VerticalRow(rows.data(), &out.px[size_t(y) * n], n, k.data(), radius, acc.data());
    }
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
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out;
        GaussianBlurPacked(in, out, sigma);
        StoreMasked(in, out, dst, dstStride, flags & 15);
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
        std::vector<const uint8_t *> rows(static_cast<size_t>(side));
        std::vector<int> cols(size_t(width) + 2 * size_t(radius));
        for (int x = -radius; x < width + radius; ++x) cols[size_t(x + radius)] = std::clamp(x, 0, width - 1) * bpp;
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < side; ++i) rows[size_t(i)] = in.row(std::clamp(y + i - radius, 0, height - 1));
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < bpp; ++c) {
                    if (!ChannelOn(flags, c)) continue;
                    const int centre = in.at(x, y, c);
                    uint64_t sw = 0, sv = 0;
                    for (int i = 0; i < side; ++i) {
                        const uint8_t *r = rows[size_t(i)] + c;
                        const uint32_t *spw = &spaceW[size_t(i) * side];
                        for (int j = 0; j < side; ++j) {
                            const int v = r[cols[size_t(x + j)]];
                            const uint32_t wgt = (spw[j] * rangeW[std::abs(v - centre)]) >> 8;
                            sw += wgt;
                            sv += uint64_t(wgt) * uint32_t(v);
                        }
                    }
                    out.px[size_t(y) * out.stride() + size_t(x) * bpp + c] = uint8_t((sv + sw / 2) / sw);
                }
        }
        UnpackImage(out, dst, dstStride);
    });
}
