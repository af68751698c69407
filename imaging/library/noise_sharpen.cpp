// Noise (added and generated), sharpening, unsharp masking, Canny edges,
// embossing and the fingerprint pattern.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/library/filter_common.h"
#include "imaging/library/imaging_library.h"

namespace islib {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Every call that draws random numbers starts the generator here, so the same
// call on the same image gives the same result.
constexpr uint32_t kNoiseSeed = 0x2545F491u;

// Runs the work and returns 1 on success. It returns 0 only when an allocation throws
// std::bad_alloc, so a large image fails cleanly instead of ending the program. Any other
// exception still propagates to the caller.
template <typename Fn>
int32_t Guarded(Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Adds draw() to the channels of the mask (the colour channels only; with
// mono one draw per pixel for all of them).
template <typename Draw>
void AddNoise(uint8_t *image, int w, int h, int bpp, int stride, int mono, int mask, Draw draw) {
    // Only the first three bytes (or the single first byte when there are fewer than three) ever
    // receive noise. A fourth alpha byte of a 4-byte pixel is never changed, whatever the mask
    // says.
    const int cc = bpp >= 3 ? 3 : 1;
    for (int y = 0; y < h; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int x = 0; x < w; ++x, p += bpp) {
            // With mono, draw() runs exactly once per pixel even if every channel is masked off.
            // Without mono, it runs only for enabled channels, so changing the mask shifts which
            // random numbers later pixels get.
            const double shared = mono ? draw() : 0.0;
            for (int c = 0; c < cc; ++c) {
                if (!ChannelOn(mask, c)) continue;
                p[c] = ClampByteD(p[c] + (mono ? shared : draw()));
            }
        }
    }
}

// Lattice hash in [0, 1) for value noise.
inline double Hash01(int x, int y, uint32_t seed) {
    // Mixes the lattice coordinates and the seed into 32 bits with wrapping unsigned arithmetic,
    // so negative coordinates hash as well.
    uint32_t hsh = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    hsh = (hsh ^ (hsh >> 13)) * 1274126177u;
    hsh ^= hsh >> 16;
    // Keeps the top 24 bits and scales them by 2^-24, giving a value from 0 up to but excluding 1.
    return double(hsh >> 8) * (1.0 / 16777216.0);
}

// Smoothstep: 0 at t = 0, 1 at t = 1, with zero slope at both ends, so cell borders show no
// creases.
inline double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Smoothly interpolated value noise with lattice cells of `cell` pixels.
double ValueNoise(double x, double y, double cell, uint32_t seed) {
    // Works in lattice units. For example, x = 37 with cell = 16 gives fx = 2.3125, so ix = 2 and
    // the local offset is 0.3125 before smoothing.
    const double fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corner hashes: first along x on the top and bottom rows, then
    // between those two rows by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Gradient (Perlin) noise in about -1..1 with cells of `cell` pixels.
double GradientNoise(double x, double y, double cell, uint32_t seed) {
    const double fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    // Each lattice corner gets a unit gradient at a hashed angle, and its contribution is the dot
    // product with the offset from that corner to the sample point.
    auto dot = [&](int gx, int gy) {
        const double a = Hash01(gx, gy, seed) * kTwoPi;
        return std::cos(a) * (fx - gx) + std::sin(a) * (fy - gy);
    };
    const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const double top = dot(ix, iy) + (dot(ix + 1, iy) - dot(ix, iy)) * tx;
    const double bot = dot(ix, iy + 1) + (dot(ix + 1, iy + 1) - dot(ix, iy + 1)) * tx;
    // Scales the blended value by the square root of two to widen its range toward the -1..1 the
    // comment above claims.
    return (top + (bot - top) * ty) * 1.4142135623730951;
}

// Writes a field stretched to 0..255 by its own range (a flat field is 128).
void WriteStretched(const std::vector<double> &f, uint8_t *plane, int w, int h, int stride) {
    // The stretch uses the whole field's minimum and maximum. For example, values 0.2 .. 0.6 map
    // 0.4 to 127.5, which ClampByteD turns into a byte.
    const auto [mn, mx] = std::minmax_element(f.begin(), f.end());
    const double lo = *mn, range = *mx - *mn;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[RowOffset(y, stride) + size_t(x)] =
                range > 0 ? ClampByteD((f[size_t(y) * w + x] - lo) / range * 255.0) : 128;
}

}  // namespace
}  // namespace islib

using namespace islib;

int32_t ISE3AddGaussianNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                             double amount, double mean, int32_t mono, int32_t channelMask) {
    // amount must be non-negative and not NaN, and mean must be finite; otherwise nothing is
    // written and 0 is returned.
    if (!Valid8(image, width, height, bytesPerPixel, stride) || !(amount >= 0.0) || !std::isfinite(mean)) return 0;
    Rng rng{kNoiseSeed};
    // The noise is added straight to byte values, so amount is in hundredths of a level. For
    // example, amount 200 gives a standard deviation of 2 levels around mean.
    const double sd = amount * 0.01;
    AddNoise(image, width, height, bytesPerPixel, stride, mono, channelMask, [&] { return mean + rng.Normal() * sd; });
    return 1;
}

int32_t ISE3AddNegativeExpNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                int32_t amount, int32_t mono, int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || amount < 0) return 0;
    Rng rng{kNoiseSeed};
    const double m = amount * 0.01;  // mean of the exponential draw
    AddNoise(image, width, height, bytesPerPixel, stride, mono, channelMask, [&] {
        // The floor keeps the logarithm finite should the unit draw come out as 0.
        const double u = std::max(rng.Unit(), 1e-12);
        // -m ln u is exponential with mean m, so subtracting m centres the added noise on zero.
        return -m * std::log(u) - m;
    });
    return 1;
}

int32_t ISE3AddRayleighNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                             int32_t amount, int32_t mono, int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || amount < 0) return 0;
    Rng rng{kNoiseSeed};
    const double s = amount * 0.01;              // scale of the Rayleigh draw
    const double mean = s * 1.2533141373155003;  // s * sqrt(pi / 2)
    AddNoise(image, width, height, bytesPerPixel, stride, mono, channelMask, [&] {
        const double u = std::max(rng.Unit(), 1e-12);
        // s sqrt(-2 ln u) is a Rayleigh draw of scale s. Subtracting its mean keeps the average
        // brightness unchanged.
        return s * std::sqrt(-2.0 * std::log(u)) - mean;
    });
    return 1;
}

int32_t ISE3AddUniformNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            int32_t amount, double mean, int32_t mono, int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || amount < 0 || !std::isfinite(mean)) return 0;
    Rng rng{kNoiseSeed};
    const double a = amount * 0.01;
    AddNoise(image, width, height, bytesPerPixel, stride, mono, channelMask,
             [&] { return mean + (rng.Unit() * 2.0 - 1.0) * a; });
    return 1;
}

int32_t ISE3GenerateColoredNoise(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t colour,
                                 int32_t amount, int32_t kind) {
    // Always treats the image as 3 bytes per pixel. The colour's lowest byte goes to the first
    // byte of each pixel.
    if (!Valid8(image, width, height, 3, stride)) return 0;
    const double a = std::clamp(amount, 0, 100) * 0.01;
    const int col[3] = {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255};
    Rng rng{kNoiseSeed};
    for (int y = 0; y < height; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int x = 0; x < width; ++x, p += 3) {
            // Kind 0 moves all three channels toward the colour by one random weight up to a. For
            // example, a = 0.5 and a weight of 0.4 turn 100 toward 200 into 140. Any other kind
            // draws separately per channel.
            if (kind == 0) {
                const double wgt = rng.Unit() * a;
                for (int c = 0; c < 3; ++c) p[c] = ClampByteD(p[c] + (col[c] - p[c]) * wgt);
            } else {
                // Each channel moves, by a, toward a random fraction of its own colour component,
                // so the result can darken as well as tint.
                for (int c = 0; c < 3; ++c) p[c] = ClampByteD(p[c] + (rng.Unit() * col[c] - p[c]) * a);
            }
        }
    }
    return 1;
}

int32_t ISE3GenerateHugoNoise(uint8_t *plane, int32_t width, int32_t height, int32_t stride, int32_t cellSize,
                              double octaves, double persistence) {
    if (!ValidImage(plane, width, height, 1, stride) || cellSize < 1 || !std::isfinite(octaves) ||
        !std::isfinite(persistence))
        return 0;
    return Guarded([&] {
        // octaves is truncated, then held to 1..12; for example, 3.9 gives three octaves.
        const int n = std::clamp(int(octaves), 1, 12);
        std::vector<double> f(size_t(width) * height, 0.0);
        double amp = 1.0, cell = cellSize;
        for (int o = 0; o < n; ++o) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    f[size_t(y) * width + x] += amp * ValueNoise(x, y, cell, kNoiseSeed + o);
            // The amplitude grows by 1/persistence, capped at 4. A persistence below 1 therefore
            // weights the coarser, later octaves more; for example, 0.5 doubles each layer.
            amp *= std::clamp(1.0 / std::max(persistence, 1e-3), 0.0, 4.0);
            // Cells double per octave, so later octaves add ever larger features on top of the
            // first layer's cellSize detail.
            cell *= 2.0;
        }
        WriteStretched(f, plane, width, height, stride);
    });
}

int32_t ISE3GeneratePerlinNoise(uint8_t *plane, int32_t width, int32_t height, int32_t stride, double persistence) {
    if (!ValidImage(plane, width, height, 1, stride) || !std::isfinite(persistence)) return 0;
    return Guarded([&] {
        std::vector<double> f(size_t(width) * height, 0.0);
        const double p = std::clamp(persistence, 0.0, 1.0);
        // The first octave uses cells a quarter of the longer side, at least 4 pixels. For
        // example, 512 wide gives cells of 128, 64, 32, 16, 8 and 4.
        double amp = 1.0, cell = std::max(4.0, std::max(width, height) / 4.0);
        // At most six octaves; the loop stops earlier once cells would drop below one pixel.
        for (int o = 0; o < 6 && cell >= 1.0; ++o) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    f[size_t(y) * width + x] += amp * GradientNoise(x, y, cell, kNoiseSeed + o);
            // Each finer octave's amplitude is scaled by the persistence held to 0..1, so 0 keeps
            // only the first octave.
            amp *= p;
            cell *= 0.5;
        }
        WriteStretched(f, plane, width, height, stride);
    });
}

int32_t IS3SharpenImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        uint8_t *dst, int32_t dstStride, int32_t amount, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || amount < 0)
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out = in;
        // amount is capped at 1000, so the product below stays far inside int range: at most 4080
        // x 1000.
        const int k = std::min(amount, 1000);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < bytesPerPixel; ++c) {
                    if (!ChannelOn(channelMask, c)) continue;
                    // The binomial 3 x 3 blur's sum (16 x the blurred value).
                    int s = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            s += (2 - std::abs(dx)) * (2 - std::abs(dy)) * in.clampAt(x + dx, y + dy, c);
                    const int v = in.at(x, y, c);
                    // v + (v - blur) x amount / 10, rounded half away from zero.
                    const int num = (16 * v - s) * k;
                    // Adding or subtracting 80 before dividing by 160 rounds half away from zero.
                    // For example, v = 100 with all neighbours 80 gives s = 1360; with amount 10,
                    // num = 2400 and d = 15.
                    const int d = (num >= 0 ? num + 80 : num - 80) / 160;
                    out.px[size_t(y) * out.stride() + size_t(x) * bytesPerPixel + c] = ClampByte(v + d);
                }
        UnpackImage(out, dst, dstStride);
    });
}

int32_t ISE3SharpenImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                         uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || radius < 0 || radius > 100 || !(amount >= 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed mean;
        // A radius of 0 is raised to 1, so a zero radius still compares each pixel with a 3 x 3
        // mean.
        BoxBlurPacked(in, mean, std::max(1, radius));
        // amount is capped at 10, giving a gain of up to 40. For example, amount 0.5 gives k = 2,
        // and a pixel of 120 over a mean of 100 becomes 160.
        const double k = 4.0 * std::min(amount, 10.0);
        Packed out = in;
        for (size_t i = 0; i < in.px.size(); ++i)
            if (ChannelOn(channelMask, int(i % size_t(bytesPerPixel))))
                out.px[i] = ClampByteD(in.px[i] + (double(in.px[i]) - mean.px[i]) * k);
        UnpackImage(out, dst, dstStride);
    });
}

int32_t IS3UnsharpMaskImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                            uint8_t *dst, int32_t dstStride, int32_t threshold, double amount, double radius,
                            int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !(amount >= 0.0) || amount > 100.0 ||
        !(radius >= 0.0) || radius > 100.0)
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed blur;
        GaussianBlurPacked(in, blur, radius);
        // Correction for every difference src - blur (-255 .. 255).
        int16_t delta[511];
        // The correction is precomputed once for all 511 possible differences. A difference
        // smaller than threshold is left uncorrected; a threshold of 0 or below corrects
        // everything. Since amount is at most 100, d x amount fits in int16.
        for (int d = -255; d <= 255; ++d)
            delta[d + 255] = std::abs(d) >= threshold ? int16_t(std::lround(d * amount)) : int16_t(0);
        // A mask with every channel bit set takes the faster loop without per-byte mask checks;
        // both loops give the same bytes.
        const int all = (1 << bytesPerPixel) - 1;
        for (int y = 0; y < height; ++y) {
            const uint8_t *a = in.row(y), *b = blur.row(y);
            uint8_t *o = dst + RowOffset(y, dstStride);
            const size_t n = in.stride();
            if ((channelMask & all) == all) {
                for (size_t j = 0; j < n; ++j) o[j] = ClampByte(a[j] + delta[a[j] - b[j] + 255]);
            } else {
                for (size_t j = 0; j < n; ++j)
                    o[j] = ChannelOn(channelMask, int(j % size_t(bytesPerPixel)))
                               ? ClampByte(a[j] + delta[a[j] - b[j] + 255])
                               : a[j];
            }
        }
    });
}

int32_t ISE3CannyEdgeDetector(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, uint8_t *edges,
                              int32_t edgeStride, double sigma, double high, double low) {
    if (!ValidImage(grey, width, height, 1, greyStride) || !ValidImage(edges, width, height, 1, edgeStride) ||
        !(sigma >= 0.0) || sigma > 100.0 || !std::isfinite(high) || !std::isfinite(low))
        return 0;
    return Guarded([&] {
        // The thresholds are fractions of the strongest gradient, so they are swapped into order
        // first.
        if (low > high) std::swap(low, high);
        const Packed in = PackImage(grey, width, height, 1, greyStride);
        Packed g;
        GaussianBlurPacked(in, g, sigma);
        const size_t n = size_t(width) * height;
        std::vector<float> mag(n, 0.0f);
        std::vector<uint8_t> dir(n, 0);
        float mx = 0.0f;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto G = [&](int dx, int dy) { return float(g.clampAt(x + dx, y + dy, 0)); };
                const float gx = G(1, -1) + 2 * G(1, 0) + G(1, 1) - G(-1, -1) - 2 * G(-1, 0) - G(-1, 1);
                // Sobel gradients on the blurred image, with y growing downward. Border pixels
                // reuse clamped neighbours.
                const float gy = G(-1, 1) + 2 * G(0, 1) + G(1, 1) - G(-1, -1) - 2 * G(0, -1) - G(1, -1);
                const float m = std::sqrt(gx * gx + gy * gy);
                mag[size_t(y) * width + x] = m;
                mx = std::max(mx, m);
                // Quantised direction: 0 horizontal, 1 diagonal /, 2 vertical, 3 diagonal \.
                const double a = std::atan2(double(gy), double(gx)) * 180.0 / 3.141592653589793;
                // Folds the angle into 0..180, since a gradient and its opposite mark the same
                // edge direction.
                const double t = a < 0 ? a + 180.0 : a;
                dir[size_t(y) * width + x] = uint8_t(t < 22.5 || t >= 157.5 ? 0 : t < 67.5 ? 1 : t < 112.5 ? 2 : 3);
            }
        // Thin to local maxima across the gradient.
        std::vector<uint8_t> state(n, 0);  // 0 none, 1 weak, 2 strong
        // For example, high 0.3 and low 0.1 with a peak magnitude of 400 give thresholds of 120
        // and 40.
        const float hiT = float(high) * mx, loT = float(low) * mx;
        // Offsets point along each quantised gradient direction, so the two comparisons test the
        // pixels on either side of the edge.
        static const int off[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        auto M = [&](int x, int y) {
            return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : mag[size_t(y) * width + x];
        };
        std::vector<size_t> stack;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float m = mag[size_t(y) * width + x];
                // Zero-gradient pixels are never edges, so a flat image yields an all-zero output
                // even with thresholds of 0.
                if (m <= 0.0f || m < loT) continue;
                const int d = dir[size_t(y) * width + x];
                // The gradient is across the edge; neighbours along it.
                if (m < M(x + off[d][0], y + off[d][1]) || m < M(x - off[d][0], y - off[d][1])) continue;
                state[size_t(y) * width + x] = m >= hiT ? 2 : 1;
                // Only strong pixels seed the flood; weak ones become edges only when reached from
                // one.
                if (m >= hiT) stack.push_back(size_t(y) * width + x);
            }
        // Hysteresis: weak pixels joined to strong ones become edges.
        while (!stack.empty()) {
            // Depth-first flood over the 8 neighbours. A weak pixel is marked strong before it is
            // pushed, so each pixel enters the stack at most once.
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t j = size_t(ny) * width + nx;
                    if (state[j] == 1) {
                        state[j] = 2;
                        stack.push_back(j);
                    }
                }
        }
        // Output is binary: 255 for strong or promoted pixels, 0 for everything else.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                edges[RowOffset(y, edgeStride) + size_t(x)] = state[size_t(y) * width + x] == 2 ? 255 : 0;
    });
}

int32_t IS3EmbossRGB(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, double azimuth,
                     double elevation, int32_t depth, const uint8_t *src, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride) {
    if (!ValidImage(grey, width, height, 1, greyStride) || !Valid8(src, width, height, 3, srcStride) ||
        !Valid8(dst, width, height, 3, dstStride) || !std::isfinite(azimuth) || !std::isfinite(elevation))
        return 0;
    return Guarded([&] {
        const Packed g = PackImage(grey, width, height, 1, greyStride);
        const Packed in = PackImage(src, width, height, 3, srcStride);
        // Azimuth and elevation are in radians. They give a unit light vector whose z component is
        // the elevation's sine.
        const double lx = std::cos(azimuth) * std::cos(elevation), ly = std::sin(azimuth) * std::cos(elevation),
                     lz = std::sin(elevation);
        for (int y = 0; y < height; ++y) {
            uint8_t *o = dst + RowOffset(y, dstStride);
            for (int x = 0; x < width; ++x) {
                // With depth 0, every pixel is scaled by sin(elevation) alone, giving flat
                // lighting.
                double shade = lz;
                if (depth != 0) {
                    auto H = [&](int dx, int dy) { return double(g.clampAt(x + dx, y + dy, 0)); };
                    // Slopes of the grey image used as a height map; the signs make the normal
                    // tilt away from rising ground.
                    const double nx = H(-1, -1) + 2 * H(-1, 0) + H(-1, 1) - H(1, -1) - 2 * H(1, 0) - H(1, 1);
                    const double ny = H(-1, 1) + 2 * H(0, 1) + H(1, 1) - H(-1, -1) - 2 * H(0, -1) - H(1, -1);
                    // A smaller depth magnitude makes nz larger and the relief flatter. For
                    // example, depth 6 gives nz = 255, and depth 1 gives 1530.
                    const double nz = 6.0 * 255.0 / std::abs(depth);
                    // A negative depth flips the slopes, so raised areas read as sunken.
                    const double s = (depth > 0 ? 1.0 : -1.0);
                    shade = (s * nx * lx + s * ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
                }
                // Faces turned away from the light go black rather than negative; the shade then
                // scales every colour channel.
                shade = std::clamp(shade, 0.0, 1.0);
                for (int c = 0; c < 3; ++c) o[size_t(x) * 3 + c] = ClampByteD(in.at(x, y, c) * shade);
            }
        }
    });
}

int32_t ISE3Fingerprint(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, uint8_t *out,
                        int32_t outStride, double ridges, int32_t smoothing, int32_t invert) {
    if (!ValidImage(grey, width, height, 1, greyStride) || !ValidImage(out, width, height, 1, outStride) ||
        !std::isfinite(ridges) || smoothing < 0 || smoothing > 100)
        return 0;
    return Guarded([&] {
        const Packed g = PackImage(grey, width, height, 1, greyStride);
        Packed s;
        BoxBlurPacked(g, s, smoothing);
        // k sets how many light-dark cycles span the grey range 0..255.
        const double k = std::clamp(ridges, 1.0, 128.0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Contour bands of the grey image: k dark ridges over 0..255.
                const double v = 127.5 + 127.5 * std::cos(kTwoPi * k * s.at(x, y, 0) / 255.0);
                // For example, with k = 4 a smoothed value of 0 maps to 255, and a value near 32
                // (half a cycle) maps to 0.
                const uint8_t b = ClampByteD(v);
                // invert swaps ridges and valleys.
                out[RowOffset(y, outStride) + size_t(x)] = invert ? uint8_t(255 - b) : b;
            }
    });
}
