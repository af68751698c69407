// Artistic calls: bevel shading, inner and outer glow, oil paint, stipple,
// halftone, mosaic, crackle, gauzy glow and scribble.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/library/filter_common.h"
#include "imaging/library/imaging_library.h"

namespace islib {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Runs fn and turns a std::bad_alloc into the library's failure result 0; a normal return gives 1.
// Other exceptions are not caught. The callers below do their allocation inside fn, so running out
// of memory reports failure instead of throwing out of the call.
template <typename Fn>
int32_t Guarded(Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Box-blurred alpha plane of an RGBA32 image.
Packed BlurredAlpha(const uint8_t *image, int w, int h, int stride, int radius) {
    // The alpha byte (offset 3 of each 4-byte pixel) goes into a one-byte plane indexed y * w + x,
    // skipping row padding. Callers read the blurred plane with that same index.
    Packed a;
    a.w = w;
    a.h = h;
    a.bpp = 1;
    a.px.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a.px[size_t(y) * w + x] = image[RowOffset(y, stride) + size_t(x) * 4 + 3];
    Packed b;
    BoxBlurPacked(a, b, radius);
    return b;
}

}  // namespace
}  // namespace islib

using namespace islib;

// Only kind 0 with at least three bytes per pixel is accepted. Each pixel within bevelWidth of an
// edge is lightened or darkened by how its face turns toward the light. Any fourth byte is left as
// it was.
int32_t ISE3ShadeBevelEdge(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t bevelWidth,
                           int32_t bytesPerPixel, int32_t kind, double light, double shadow, double direction,
                           double opacity, double curvature) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3 || kind != 0 ||
        !std::isfinite(light) || !std::isfinite(shadow) || !std::isfinite(direction) || !std::isfinite(opacity) ||
        !std::isfinite(curvature))
        return 0;
    // A zero or negative width bevels nothing and still counts as success.
    if (bevelWidth <= 0) return 1;
    // direction runs over 256 steps per full turn. For example, 64 gives theta = pi / 2, so the
    // light vector is (0, -1) and the top face is lit.
    const double theta = direction / 256.0 * 2.0 * kPi;
    const double tlx = -std::cos(theta), tly = -std::sin(theta);  // toward the light
    const double lit = std::clamp(light, 0.0, 255.0) / 255.0, dark = std::clamp(shadow, 0.0, 255.0) / 255.0;
    const double op = std::clamp(opacity, 0.0, 255.0) / 255.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The nearest side decides the face: its outward normal.
            const int dl = x, dt = y, dr = width - 1 - x, db = height - 1 - y;
            // Ties go to the first match in the order left, top, right, bottom. A corner pixel at
            // equal distance from the left and top is therefore shaded as the left face.
            const int d = std::min({dl, dt, dr, db});
            if (d >= bevelWidth) continue;
            double nx = 0, ny = 0;
            if (d == dl)
                nx = -1;
            else if (d == dt)
                ny = -1;
            else if (d == dr)
                nx = 1;
            else
                ny = 1;
            // f is the cosine between the face normal and the light direction. A positive f
            // lightens toward 255 by lit, and a negative f darkens toward 0 by dark.
            const double f = nx * tlx + ny * tly;  // -1 .. 1
            const double t = double(d) / bevelWidth;
            // The falloff is strongest at the outer edge. With bevelWidth 4 and curvature 100, d =
            // 0 gives s = 1 and d = 2 gives s = 0.5. A curvature of zero or below keeps the whole
            // bevel at full strength.
            const double s = curvature > 0 ? std::pow(1.0 - t, curvature / 100.0) : 1.0;
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                const double v = p[c];
                p[c] = ClampByteD(f > 0 ? v + (255.0 - v) * lit * f * s * op : v - v * dark * (-f) * s * op);
            }
        }
    return 1;
}

// Tints opaque pixels toward the glow colour where the blurred alpha shows transparency nearby.
// The two reserved arguments are ignored.
int32_t ISE40_InnerGlowRGBA(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t size,
                            double strength, int32_t red, int32_t green, int32_t blue, int32_t reserved1,
                            int32_t reserved2) {
    (void)reserved1;
    (void)reserved2;
    if (!Valid8(image, width, height, 4, stride) || size < 0 || size > 1000 || !(strength >= 0.0)) return 0;
    // A zero size means no glow and is reported as success.
    if (size == 0) return 1;
    return Guarded([&] {
        // All allocation happens here, before any pixel is changed. A failed allocation therefore
        // returns 0 with the image untouched.
        const Packed a = BlurredAlpha(image, width, height, stride, size);
        const int glow[3] = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
        // Strength above 1 acts as 1. For example, strength 0.5 with blurred alpha 55 gives w ≈
        // 0.39, so a channel of 100 moves toward a glow of 255 and ends at about 161.
        const double k = std::min(strength, 1.0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *p = image + RowOffset(y, stride) + size_t(x) * 4;
                // Fully transparent pixels keep their colour, so the glow stays inside the shape.
                if (!p[3]) continue;
                // Strongest where transparency is near: 1 - blurred alpha.
                const double w = k * (255 - a.px[size_t(y) * width + x]) / 255.0;
                for (int c = 0; c < 3; ++c) p[c] = ClampByteD(p[c] + (glow[c] - p[c]) * w);
            }
    });
}

// Composites the image over a glow layer whose alpha is the blurred alpha times the strength.
// Colour and alpha are both rewritten.
int32_t ISE40_OuterGlowRGBA(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t size,
                            double strength, int32_t red, int32_t green, int32_t blue, int32_t reserved1,
                            int32_t reserved2) {
    (void)reserved1;
    (void)reserved2;
    if (!Valid8(image, width, height, 4, stride) || size < 0 || size > 1000 || !(strength >= 0.0)) return 0;
    if (size == 0) return 1;
    return Guarded([&] {
        const Packed a = BlurredAlpha(image, width, height, stride, size);
        const double glow[3] = {double(std::clamp(red, 0, 255)), double(std::clamp(green, 0, 255)),
                                double(std::clamp(blue, 0, 255))};
        const double k = std::min(strength, 1.0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *p = image + RowOffset(y, stride) + size_t(x) * 4;
                // sa is the pixel's own alpha and ga the glow's alpha. An opaque pixel (sa = 1)
                // comes out unchanged. A transparent one (sa = 0) takes the glow colour with alpha
                // ga * 255.
                const double sa = p[3] / 255.0, ga = k * a.px[size_t(y) * width + x] / 255.0;
                // The image over a glow of the blurred shape.
                const double oa = sa + ga * (1.0 - sa);
                // oa is zero only when both alphas are zero, so the division below never sees
                // zero.
                if (oa <= 0.0) continue;
                for (int c = 0; c < 3; ++c) p[c] = ClampByteD((p[c] * sa + glow[c] * ga * (1.0 - sa)) / oa);
                p[3] = ClampByteD(oa * 255.0);
            }
    });
}

// Each output pixel takes the mean colour of the most common intensity bin in a window around it.
// Flag 1 makes the window a disc, and flag 2 uses the channel maximum instead of Luma.
int32_t ISE3OilPaintRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                        int32_t dstStride, int32_t radius, int32_t levels, int32_t flags) {
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride) || radius < 0 ||
        radius > 100)
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        // The value of levels is forced into 2 .. 256. The bin of a value v is v * nb / 256, so
        // with 8 levels a value of 200 falls in bin 6.
        const int nb = std::clamp(levels, 2, 256);
        // Intensity bin of every pixel.
        std::vector<uint8_t> bin(size_t(width) * height);
        for (size_t i = 0; i < bin.size(); ++i) {
            const uint8_t *p = &in.px[i * 3];
            const int v = (flags & 2) ? std::max({p[0], p[1], p[2]}) : Luma(p[0], p[1], p[2]);
            bin[i] = uint8_t(v * nb / 256);
        }
        // Half width of the window on each row offset (a disc with flag 1).
        std::vector<int> half(size_t(2 * radius + 1), radius);
        // For a disc of radius 2, the row offsets ±2 get half width 0, ±1 get 1 and 0 gets 2. The
        // 1e-9 keeps exact squares from rounding down.
        if (flags & 1)
            for (int dy = -radius; dy <= radius; ++dy)
                half[size_t(dy + radius)] = int(std::sqrt(double(radius) * radius - double(dy) * dy) + 1e-9);
        std::vector<uint32_t> count(static_cast<size_t>(nb)), sum(static_cast<size_t>(nb) * 3);
        Packed out = in;
        auto add = [&](int x, int y, int sign) {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            const size_t i = size_t(y) * width + x;
            const int b = bin[i];
            // A sign of -1 becomes a wrapping unsigned addition, which exactly undoes an earlier
            // +1 add. Coordinates are clamped, so border pixels are counted repeatedly in windows
            // that overhang the edge.
            count[size_t(b)] += uint32_t(sign);
            for (int c = 0; c < 3; ++c) sum[size_t(b) * 3 + c] += uint32_t(sign * in.px[i * 3 + c]);
        };
        for (int y = 0; y < height; ++y) {
            std::fill(count.begin(), count.end(), 0u);
            std::fill(sum.begin(), sum.end(), 0u);
            // Each row starts with a window centred on x = 0 built from scratch. It then slides
            // one column at a time.
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -half[size_t(dy + radius)]; dx <= half[size_t(dy + radius)]; ++dx) add(dx, y + dy, 1);
            for (int x = 0; x < width; ++x) {
                // The most frequent intensity (the lowest on a tie) gives its mean colour.
                int best = 0;
                for (int b = 1; b < nb; ++b)
                    if (count[size_t(b)] > count[size_t(best)]) best = b;
                // The window always holds at least one sample, and best has the largest count. So
                // n is never zero, and the sum is rounded to the nearest value by adding n / 2.
                const uint32_t n = count[size_t(best)];
                uint8_t *o = &out.px[(size_t(y) * width + x) * 3];
                for (int c = 0; c < 3; ++c) o[c] = uint8_t((sum[size_t(best) * 3 + c] + n / 2) / n);
                // The last column needs no further slide.
                if (x + 1 == width) break;
                // Moving from x to x + 1 drops the leftmost column x - hw of each row offset and
                // adds column x + 1 + hw.
                for (int dy = -radius; dy <= radius; ++dy) {
                    const int hw = half[size_t(dy + radius)];
                    add(x - hw, y + dy, -1);
                    add(x + 1 + hw, y + dy, 1);
                }
            }
        }
        UnpackImage(out, dst, dstStride);
    });
}

// Starts from a white canvas and stamps discs of radius dotRadius (clamped to 0 .. 20) at randomly
// chosen pixels. Darker pixels are more likely to get one.
int32_t ISE3Stipple(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                    int32_t dstStride, int32_t density, int32_t dotRadius, int32_t blackDots) {
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride)) return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        Packed out = in;
        std::fill(out.px.begin(), out.px.end(), uint8_t(255));
        const int r = std::clamp(dotRadius, 0, 20);
        // Dividing by the disc area keeps the ink coverage near (255 - luma) / 255 * density
        // whatever the radius. For a black pixel with density 100 and radius 2, the chance is
        // about 0.08 per pixel.
        const double area = r == 0 ? 1.0 : kPi * r * r;
        const double d = std::clamp(density, 0, 100) * 0.01;
        // The seed is fixed, so the same input always gives the same dots.
        Rng rng{0x9E3779B9u};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int l = Luma(in.at(x, y, 0), in.at(x, y, 1), in.at(x, y, 2));
                if (rng.Unit() >= (255 - l) / 255.0 * d / area) continue;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        if (dx * dx + dy * dy > r * r) continue;
                        const int px = x + dx, py = y + dy;
                        if (px < 0 || py < 0 || px >= width || py >= height) continue;
                        uint8_t *o = &out.px[(size_t(py) * width + px) * 3];
                        // A dot takes black or the colour of its centre pixel in the source. Dots
                        // stamped later in raster order overwrite earlier ones.
                        for (int c = 0; c < 3; ++c) o[c] = blackDots ? 0 : in.at(x, y, c);
                    }
            }
        UnpackImage(out, dst, dstStride);
    });
}

// Splits the image into cell-sized squares and inks a centred disc in each whose area is the
// cell's darkness. Either luma drives all three channels, or each channel gets its own disc.
int32_t ISE3HalftoneImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t cell, int32_t perChannel) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3 || cell < 1 || cell > 10000) return 0;
    for (int cy = 0; cy < height; cy += cell)
        for (int cx = 0; cx < width; cx += cell) {
            const int x1 = std::min(cx + cell, width), y1 = std::min(cy + cell, height);
            double mean[3] = {0, 0, 0}, lum = 0;
            for (int y = cy; y < y1; ++y)
                for (int x = cx; x < x1; ++x) {
                    const uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
                    for (int c = 0; c < 3; ++c) mean[c] += p[c];
                    lum += Luma(p[0], p[1], p[2]);
                }
            const double n = double(x1 - cx) * (y1 - cy);
            // The centre is that of a full cell, also for partial cells at the right and bottom
            // edges.
            const double centreX = cx + (cell - 1) * 0.5, centreY = cy + (cell - 1) * 0.5;
            for (int y = cy; y < y1; ++y)
                for (int x = cx; x < x1; ++x) {
                    uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
                    const double dist2 = (x - centreX) * (x - centreX) + (y - centreY) * (y - centreY);
                    // Inked when the pixel lies within a centred disc whose area is
                    // the ink coverage of the cell (half a pixel counts at the centre).
                    auto inked = [&](double coverage) { return kPi * dist2 + 0.5 <= coverage * cell * cell; };
                    if (!perChannel) {
                        // For example, with cell 4 and a mean luma of 191.25, the coverage is 0.25
                        // and the disc area is 4. Only the central pixels, with dist2 = 0.5, meet
                        // pi * dist2 + 0.5 <= 4, so those four are black.
                        const uint8_t v = inked(1.0 - lum / n / 255.0) ? 0 : 255;
                        p[0] = p[1] = p[2] = v;
                    } else {
                        for (int c = 0; c < 3; ++c) p[c] = inked(1.0 - mean[c] / n / 255.0) ? 0 : 255;
                    }
                }
        }
    return 1;
}

// Replaces each cell-sized block with its rounded per-channel mean, over every byte of the pixel.
// Blocks at the right and bottom edges are smaller.
int32_t ISE3MosaicImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                        int32_t cell) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || cell < 1) return 0;
    for (int cy = 0; cy < height; cy += cell)
        for (int cx = 0; cx < width; cx += cell) {
            const int x1 = int(std::min<int64_t>(int64_t(cx) + cell, width));
            const int y1 = int(std::min<int64_t>(int64_t(cy) + cell, height));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = cy; y < y1; ++y)
                for (int x = cx; x < x1; ++x)
                    for (int c = 0; c < bytesPerPixel; ++c)
                        sum[c] += image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c];
            // n is the true pixel count of a clipped edge block, so the mean stays exact there.
            const uint64_t n = uint64_t(x1 - cx) * uint64_t(y1 - cy);
            for (int y = cy; y < y1; ++y)
                for (int x = cx; x < x1; ++x)
                    for (int c = 0; c < bytesPerPixel; ++c)
                        image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c] = uint8_t((sum[c] + n / 2) / n);
            // Once a block reaches past the right edge, the row is done. Stepping cx by a very
            // large cell could otherwise leave the int range.
            if (int64_t(cx) + cell > width) break;
        }
    return 1;
}

// Draws cracks along the borders of a jittered-grid Voronoi pattern, darkening or, with
// lightCracks, lightening the pixels there. The same seed gives the same cracks.
int32_t ISE3CrackleRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                       int32_t dstStride, int32_t seed, int32_t cellSize, int32_t lightCracks) {
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride)) return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        Packed out = in;
        const int s = std::clamp(cellSize, 4, 1000);
        // Two extra grid cells per axis leave room for points past the right and bottom edges.
        // Each feature point lies inside its own cell of size s.
        const int gw = width / s + 2, gh = height / s + 2;
        // One jittered feature point per grid cell.
        std::vector<double> fx(size_t(gw) * gh), fy(size_t(gw) * gh);
        Rng rng{uint32_t(seed) * 2654435761u + 1u};
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i) {
                fx[size_t(j) * gw + i] = (i + rng.Unit()) * s;
                fy[size_t(j) * gw + i] = (j + rng.Unit()) * s;
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int gi = x / s, gj = y / s;
                double d1 = 1e30, d2 = 1e30;
                // Searching the 3 × 3 neighbouring cells finds the two nearest feature points, d1
                // <= d2.
                for (int j = std::max(0, gj - 1); j <= std::min(gh - 1, gj + 1); ++j)
                    for (int i = std::max(0, gi - 1); i <= std::min(gw - 1, gi + 1); ++i) {
                        const double dx = fx[size_t(j) * gw + i] - x, dy = fy[size_t(j) * gw + i] - y;
                        const double d = std::sqrt(dx * dx + dy * dy);
                        if (d < d1) {
                            d2 = d1;
                            d1 = d;
                        } else if (d < d2) {
                            d2 = d;
                        }
                    }
                // A crack where two cells meet: near-equal distances to two points.
                const double k = std::clamp(1.0 - (d2 - d1) / 1.5, 0.0, 1.0) * 0.7;
                // The crack strength is 0.7 where d1 equals d2 and falls to 0 once d2 - d1 reaches
                // 1.5 pixels. Pixels with zero strength are left as copied.
                if (k <= 0.0) continue;
                uint8_t *o = &out.px[(size_t(y) * width + x) * 3];
                for (int c = 0; c < 3; ++c) o[c] = ClampByteD(lightCracks ? o[c] + (255 - o[c]) * k : o[c] * (1.0 - k));
            }
        UnpackImage(out, dst, dstStride);
    });
}

// Blends each byte toward a lightened, blurred copy: lighten when mode is nonzero, otherwise
// screen. glow is the blend weight and lift brightens the blur.
int32_t ISE3GauzyRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, double softness, double glow, double lift, int32_t mode) {
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride) || !(softness >= 0.0) ||
        softness > 10.0 || !std::isfinite(glow) || !std::isfinite(lift))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        Packed soft;
        // The blur amount is softness * 10. The check above limits softness to 0 .. 10.
        GaussianBlurPacked(in, soft, softness * 10.0);
        const double g = std::clamp(glow, 0.0, 1.0), b = std::clamp(lift, 0.0, 1.0);
        Packed out = in;
        for (size_t i = 0; i < in.px.size(); ++i) {
            const double v = in.px[i], s = soft.px[i] + (255.0 - soft.px[i]) * b;
            // For example, in screen mode v = 100 and s = 200 give m ≈ 221.6. A glow of 0.5 then
            // yields about 161.
            const double m = mode ? std::max(v, s) : 255.0 - (255.0 - v) * (255.0 - s) / 255.0;
            out.px[i] = ClampByteD(v + (m - v) * g);
        }
        UnpackImage(out, dst, dstStride);
    });
}

// Draws short straight strokes on a white canvas, more of them where the source is dark. They are
// black, or take the colour at the stroke's start when colouredStrokes is set.
int32_t ISE3Scribble(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, int32_t seed, int32_t colouredStrokes, int32_t density) {
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride)) return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        Packed out = in;
        std::fill(out.px.begin(), out.px.end(), uint8_t(255));
        Rng rng{uint32_t(seed) * 2654435761u + 7u};
        // There are width * height * density / 400 candidate strokes, computed in 64 bits. A 100 ×
        // 100 image at density 100 gives 2500, and each candidate is dropped with probability luma
        // / 255.
        const uint64_t strokes = uint64_t(width) * height * uint64_t(std::clamp(density, 0, 100)) / 400;
        for (uint64_t k = 0; k < strokes; ++k) {
            const int x0 = int(rng.Unit() * width), y0 = int(rng.Unit() * height);
            const uint8_t *p = &in.px[(size_t(y0) * width + x0) * 3];
            // Dark places get more strokes.
            if (rng.Unit() * 255.0 < Luma(p[0], p[1], p[2])) continue;
            // Each stroke has a random angle and a length of 4 .. 16 pixels, and int(len) + 1
            // points are plotted.
            const double a = rng.Unit() * 2.0 * kPi, len = 4.0 + rng.Unit() * 12.0;
            const int steps = int(len);
            for (int i = 0; i <= steps; ++i) {
                const int x = int(std::lround(x0 + std::cos(a) * i)), y = int(std::lround(y0 + std::sin(a) * i));
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                uint8_t *o = &out.px[(size_t(y) * width + x) * 3];
                for (int c = 0; c < 3; ++c) {
                    // Each point moves 60% of the way toward the ink, so crossing strokes build up
                    // darker.
                    const int ink = colouredStrokes ? p[c] : 0;
                    o[c] = ClampByteD(o[c] + (ink - o[c]) * 0.6);
                }
            }
        }
        UnpackImage(out, dst, dstStride);
    });
}
