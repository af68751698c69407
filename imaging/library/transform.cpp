// The transform list: offset transforms with their wrap modes, processed by
// inverse mapping with bilinear sampling.
//
// Every target pixel centre (x + 0.5, y + 0.5) is mapped back through the
// list (last transform first) to a source position; the source is sampled
// bilinearly between the four pixel centres around it. A sample that falls
// outside the source along an axis the transform wraps is taken modulo the
// transform's size; outside otherwise, the edge mode decides: 0 gives the
// background colour, 1 repeats the edge pixels.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

namespace {

struct OffsetTransform {
    int32_t width, height;
    double dx, dy;
    int32_t wrapMode;
};

constexpr int kMaxTransforms = 16;
OffsetTransform g_transforms[kMaxTransforms];
int g_transformCount = 0;

bool WrapsX(int32_t mode) { return mode == kISWrapBoth || mode == kISWrapHorizontal; }
bool WrapsY(int32_t mode) { return mode == kISWrapBoth || mode == kISWrapVertical; }

// a mod n in 0 .. n - 1.
inline int64_t Mod(int64_t a, int64_t n) {
    const int64_t m = a % n;
    return m < 0 ? m + n : m;
}

// One axis of a sample: the two pixel indices around position p (in pixel
// units, centres at i + 0.5) and the weight of the second. Index -1 marks a
// sample outside the image (background).
struct AxisTap {
    int64_t i0, i1;
    double f;
};

AxisTap Tap(double p, int64_t size, bool wrap, int32_t edgeMode) {
    const double c = p - 0.5;
    const double fl = std::floor(c);
    AxisTap t{int64_t(fl), int64_t(fl) + 1, c - fl};
    for (int64_t *i : {&t.i0, &t.i1}) {
        if (*i >= 0 && *i < size) continue;
        if (wrap)
            *i = Mod(*i, size);
        else if (edgeMode == 1)
            *i = *i < 0 ? 0 : size - 1;
        else
            *i = -1;
    }
    return t;
}

}  // namespace

int32_t is5_ClearAllTransforms() {
    g_transformCount = 0;
    return 1;
}

int32_t is5_AddOffsetTransform(int32_t width, int32_t height, double dx, double dy, int32_t wrapMode) {
    if (g_transformCount >= kMaxTransforms || width <= 0 || height <= 0 || !std::isfinite(dx) ||
        !std::isfinite(dy) || wrapMode < kISWrapNone || wrapMode > kISWrapVertical)
        return 0;
    g_transforms[g_transformCount++] = {width, height, dx, dy, wrapMode};
    return 1;
}

int32_t is5_TransformProcess(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t edgeMode,
                             uint32_t background) {
    if ((bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) ||
        !ValidImage(src, width, height, bytesPerPixel, srcStride) ||
        !ValidImage(dst, width, height, bytesPerPixel, dstStride) || src == dst || edgeMode < 0 || edgeMode > 1)
        return 0;
    uint8_t bg[4];
    for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
    const size_t bpp = size_t(bytesPerPixel);
    // Offsets compose by adding; the wrap of the last transform that wraps an
    // axis decides that axis (a list holds one offset in practice).
    double dx = 0.0, dy = 0.0;
    bool wrapX = false, wrapY = false;
    for (int t = 0; t < g_transformCount; ++t) {
        const OffsetTransform &o = g_transforms[t];
        dx += o.dx;
        dy += o.dy;
        wrapX = wrapX || WrapsX(o.wrapMode);
        wrapY = wrapY || WrapsY(o.wrapMode);
    }
    // Whole-pixel offsets sample exactly one source pixel: copy rows.
    const bool whole = dx == std::floor(dx) && dy == std::floor(dy) && std::fabs(dx) < 1e9 && std::fabs(dy) < 1e9;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *out = dst + RowOffset(y, dstStride);
        const AxisTap ty = Tap(y + 0.5 - dy, height, wrapY, edgeMode);
        if (whole) {
            const uint8_t *row = ty.i0 >= 0 ? src + RowOffset(ty.i0, srcStride) : nullptr;
            const int64_t ox = int64_t(dx);
            for (int32_t x = 0; x < width; ++x, out += bpp) {
                int64_t sx = int64_t(x) - ox;
                if (sx < 0 || sx >= width) sx = wrapX ? Mod(sx, width) : (edgeMode == 1 ? (sx < 0 ? 0 : width - 1) : -1);
                if (row == nullptr || sx < 0)
                    std::memcpy(out, bg, bpp);
                else
                    std::memcpy(out, row + size_t(sx) * bpp, bpp);
            }
            continue;
        }
        for (int32_t x = 0; x < width; ++x, out += bpp) {
            const AxisTap tx = Tap(x + 0.5 - dx, width, wrapX, edgeMode);
            const int64_t xs[2] = {tx.i0, tx.i1}, ys[2] = {ty.i0, ty.i1};
            const double wx[2] = {1.0 - tx.f, tx.f}, wy[2] = {1.0 - ty.f, ty.f};
            for (size_t c = 0; c < bpp; ++c) {
                double acc = 0.0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        const double v = (xs[i] < 0 || ys[j] < 0)
                                             ? bg[c]
                                             : src[RowOffset(ys[j], srcStride) + size_t(xs[i]) * bpp + c];
                        acc += wx[i] * wy[j] * v;
                    }
                const double r = std::floor(acc + 0.5);
                out[c] = uint8_t(r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
            }
        }
    }
    return 1;
}
