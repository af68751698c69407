// Helpers shared by the filter calls of the imaging library. Library-internal.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/library/image_checks.h"

namespace islib {

inline uint8_t ClampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline uint8_t ClampByteD(double v) { return uint8_t(v <= 0.0 ? 0 : (v >= 255.0 ? 255 : int(v + 0.5))); }

// 8-bit images of 1, 3 or 4 bytes per pixel, checked.
inline bool Valid8(const void *p, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    return (bpp == 1 || bpp == 3 || bpp == 4) && ValidImage(p, w, h, bpp, stride);
}

// A packed copy of an image (rows w * bpp bytes): filters that read
// neighbours work from it so that source and target may be the same image.
struct Packed {
    std::vector<uint8_t> px;
    int w = 0, h = 0, bpp = 0;
    size_t stride() const { return size_t(w) * size_t(bpp); }
    const uint8_t *row(int y) const { return px.data() + size_t(y) * stride(); }
    uint8_t at(int x, int y, int c) const { return px[size_t(y) * stride() + size_t(x) * bpp + c]; }
    // Edge pixels repeated.
    uint8_t clampAt(int x, int y, int c) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return at(x, y, c);
    }
};

inline Packed PackImage(const uint8_t *src, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    Packed p;
    p.w = w;
    p.h = h;
    p.bpp = bpp;
    p.px.resize(size_t(w) * size_t(h) * size_t(bpp));
    for (int32_t y = 0; y < h; ++y) std::memcpy(&p.px[size_t(y) * p.stride()], src + RowOffset(y, stride), p.stride());
    return p;
}

// Writes a packed image into a strided target.
inline void UnpackImage(const Packed &p, uint8_t *dst, int32_t stride) {
    for (int y = 0; y < p.h; ++y) std::memcpy(dst + RowOffset(y, stride), p.row(y), p.stride());
}

// Copies an image between two strided buffers (they may be the same).
inline void CopyImage(const uint8_t *src, int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t w, int32_t h,
                      int32_t bpp) {
    if (src == dst && srcStride == dstStride) return;
    for (int32_t y = 0; y < h; ++y)
        std::memmove(dst + RowOffset(y, dstStride), src + RowOffset(y, srcStride), size_t(w) * size_t(bpp));
}

// Integer luma of red, green, blue: (77 R + 150 G + 29 B + 128) >> 8.
inline int Luma(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

// Luma of the pixel at p (1 byte: the byte itself).
inline int PixelLuma(const uint8_t *p, int bpp) { return bpp >= 3 ? Luma(p[0], p[1], p[2]) : p[0]; }

// The library's own random generator (every call that draws numbers starts it
// from a seed, so a call repeats exactly): state * 1664525 + 1013904223.
struct Rng {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // A value in [0, 1) from the top 24 bits.
    double Unit() { return double(Next() >> 8) * (1.0 / 16777216.0); }
    // A standard normal value (Box-Muller, one of the pair).
    double Normal() {
        double u = Unit();
        if (u < 1e-12) u = 1e-12;
        const double v = Unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

// The channels a channel mask selects among bpp bytes.
inline bool ChannelOn(int mask, int c) { return (mask >> c) & 1; }

// Separable Gaussian blur, edges repeated: single-precision weights (sum 1)
// of the sampled Gaussian exp(-x^2 / (2 sigma^2)) over |x| <= ceil(3 sigma),
// a horizontal pass into floats and a vertical pass rounded to bytes.
// sigma <= 0 copies. Channels off in mask keep the source. src and dst may
// be the same image (not partly overlapping). Defined in blurs.cpp.
void GaussianBlurImage(const uint8_t *src, int32_t srcStride, uint8_t *dst, int32_t dstStride, int w, int h, int bpp,
                       double sigma, int mask);
void GaussianBlurPacked(const Packed &in, Packed &out, double sigma);

// Box mean over (2r+1) x (2r+1), edges repeated, rounded; running sums.
// Defined in blurs.cpp.
void BoxBlurPacked(const Packed &in, Packed &out, int r);

}  // namespace islib
