// The transform list: geometric transforms processed by inverse mapping with
// bilinear sampling.
//
// Every target pixel centre (x + 0.5, y + 0.5) is mapped back through the
// list (last transform first) to a source position; the source is sampled
// bilinearly between the four pixel centres around it. A sample that falls
// outside the source along an axis an offset transform wraps is taken modulo
// the image size; outside otherwise, the edge mode decides: 0 gives the
// background colour, 1 repeats the edge pixels, 2 mirrors the image at its
// edges.
//
// Positions are in pixel units with the origin at the top-left corner. A
// centred transform works around the point (W / 2 + cx / 2, H / 2 + cy / 2):
// its centre arguments run from -W .. W and -H .. H, so that their whole
// range reaches from one edge to the other.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Kind : int32_t {
    Offset,
    Elliptical,
    Lens,
    Marble,
    Pinch,
    Ripple,
    Spin,
    SpinWave,
    Wave,
    Wow,
    ZigZag,
    Random,
    BumpMap,
};

struct Transform {
    Kind kind;
    int32_t width, height;
    double v[6];          // the adder's values, in the order of its arguments
    int32_t mode;         // wrap mode (offset) or the adder's mode switch
    double cx, cy;        // centre in pixels (centred transforms)
    const uint8_t *map;   // grey relief (bump map), rows mapStride bytes
    int32_t mapWidth, mapHeight, mapStride;
};

constexpr int kMaxTransforms = 16;
Transform g_transforms[kMaxTransforms];
int g_transformCount = 0;

bool WrapsX(int32_t mode) { return mode == kISWrapBoth || mode == kISWrapHorizontal; }
bool WrapsY(int32_t mode) { return mode == kISWrapBoth || mode == kISWrapVertical; }

// a mod n in 0 .. n - 1.
inline int64_t Mod(int64_t a, int64_t n) {
    const int64_t m = a % n;
    return m < 0 ? m + n : m;
}

// Index i reflected into 0 .. n - 1 (edge pixels repeated once: ... 1 0 | 0 1 ...).
inline int64_t Mirror(int64_t i, int64_t n) {
    const int64_t m = Mod(i, 2 * n);
    return m < n ? m : 2 * n - 1 - m;
}

// One axis of a sample: the two pixel indices around position p (in pixel
// units, centres at i + 0.5) and the weight of the second. Index -1 marks a
// sample outside the image (background).
struct AxisTap {
    int64_t i0, i1;
    double f;
};

AxisTap Tap(double p, int64_t size, bool wrap, int32_t edgeMode) {
    // Positions far outside (or not finite) are pinned so that the index
    // arithmetic stays in range; they sample the edge or the background.
    if (!(p > -1e12)) p = -1e12;
    if (!(p < 1e12)) p = 1e12;
    const double c = p - 0.5;
    const double fl = std::floor(c);
    AxisTap t{int64_t(fl), int64_t(fl) + 1, c - fl};
    for (int64_t *i : {&t.i0, &t.i1}) {
        if (*i >= 0 && *i < size) continue;
        if (wrap)
            *i = Mod(*i, size);
        else if (edgeMode == 1)
            *i = *i < 0 ? 0 : size - 1;
        else if (edgeMode == 2)
            *i = Mirror(*i, size);
        else
            *i = -1;
    }
    return t;
}

// A smooth pseudo-random value in -1 .. 1 at (x, y) (value noise on the
// integer lattice, smoothstep between lattice points).
double Hash(int64_t x, int64_t y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

double ValueNoise(double x, double y, uint32_t salt) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t ix = int64_t(fx), iy = int64_t(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Hash(ix, iy, salt), b = Hash(ix + 1, iy, salt);
    const double c = Hash(ix, iy + 1, salt), d = Hash(ix + 1, iy + 1, salt);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Two octaves of value noise (turbulence), about -1 .. 1.
double Turbulence(double x, double y, uint32_t salt) {
    return (ValueNoise(x, y, salt) * 2.0 + ValueNoise(x * 2.0, y * 2.0, salt + 7)) / 3.0;
}

// Triangle wave of period 1 in -1 .. 1 (1 at t = 0.25).
double Triangle(double t) {
    const double f = t - std::floor(t);
    return f < 0.25 ? 4 * f : (f < 0.75 ? 2 - 4 * f : 4 * f - 4);
}

double GreyAt(const Transform &t, int64_t x, int64_t y) {
    x = x < 0 ? 0 : (x >= t.mapWidth ? t.mapWidth - 1 : x);
    y = y < 0 ? 0 : (y >= t.mapHeight ? t.mapHeight - 1 : y);
    return t.map[size_t(y) * size_t(t.mapStride) + size_t(x)];
}

// Rotates (x, y) about (cx, cy) by a radians.
void Rotate(double &x, double &y, double cx, double cy, double a) {
    const double dx = x - cx, dy = y - cy, c = std::cos(a), s = std::sin(a);
    x = cx + dx * c - dy * s;
    y = cy + dx * s + dy * c;
}

// Maps a target position back to the source position of one transform.
void MapBack(const Transform &t, double &x, double &y) {
    const double dx = x - t.cx, dy = y - t.cy;
    switch (t.kind) {
        case Kind::Offset:
            x -= t.v[0];
            y -= t.v[1];
            return;
        case Kind::Elliptical: {
            // Spherize inside the ellipse of radii v0, v1: mode 0 bulges the
            // middle outwards (source radius n^2), any other mode pinches it
            // (source radius sqrt(n)).
            const double rx = t.v[0], ry = t.v[1];
            if (rx <= 0 || ry <= 0) return;
            const double n = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
            if (n >= 1.0 || n == 0.0) return;
            const double s = (t.mode == 0 ? n * n : std::sqrt(n)) / n;
            x = t.cx + dx * s;
            y = t.cy + dy * s;
            return;
        }
        case Kind::Lens: {
            // A glass sphere of radius v0: the middle is magnified twice,
            // the rim joins the surroundings.
            const double r = t.v[0];
            if (r <= 0) return;
            const double n = std::sqrt(dx * dx + dy * dy) / r;
            if (n >= 1.0) return;
            const double s = 1.0 - 0.5 * std::sqrt(1.0 - n * n);
            x = t.cx + dx * s;
            y = t.cy + dy * s;
            return;
        }
        case Kind::Marble: {
            // Turbulent veins: a displacement of up to v0 x 4 pixels from
            // smooth noise of cell size v1 across and v2 down.
            const double amp = t.v[0] * 4.0, sx = t.v[1] > 1 ? t.v[1] : 1, sy = t.v[2] > 1 ? t.v[2] : 1;
            x += amp * Turbulence(x / sx, y / sy, 1);
            y += amp * Turbulence(x / sx, y / sy, 2);
            return;
        }
        case Kind::Pinch: {
            // Inside radius v0 the middle is drawn together: source radius
            // R x n^(1 - amount / 200), amount v1 in 0 .. 100 (negative
            // amounts push the middle apart, down to -100).
            const double r = t.v[0];
            if (r <= 0) return;
            double a = t.v[1] / 100.0;
            a = a < -1 ? -1 : (a > 1 ? 1 : a);
            const double n = std::sqrt(dx * dx + dy * dy) / r;
            if (n >= 1.0 || n == 0.0) return;
            const double s = std::pow(n, -0.5 * a);
            x = t.cx + dx * s;
            y = t.cy + dy * s;
            return;
        }
        case Kind::Ripple: {
            // Rings around the centre: the source radius moves by amplitude
            // v0 x sin(2 pi r / wavelength v1 + phase v2 degrees); mode 1
            // lets the rings fade out towards the image's half diagonal.
            const double r = std::sqrt(dx * dx + dy * dy);
            const double wl = t.v[1] >= 2 ? t.v[1] : 2;
            double amp = t.v[0];
            if (t.mode == 1) {
                const double reach = 0.5 * std::sqrt(double(t.width) * t.width + double(t.height) * t.height);
                amp *= r < reach ? 1.0 - r / reach : 0.0;
            }
            if (r == 0.0) return;
            const double s = (r + amp * std::sin(2 * kPi * r / wl + t.v[2] * kPi / 180.0)) / r;
            x = t.cx + dx * s;
            y = t.cy + dy * s;
            return;
        }
        case Kind::Spin:
        case Kind::SpinWave: {
            // Turns the disc of radius v0 by up to v1 degrees, most in the
            // middle, nothing at the rim; the spin wave swings the angle v2
            // times back and forth on the way out.
            const double r = t.v[0];
            if (r <= 0) return;
            const double n = std::sqrt(dx * dx + dy * dy) / r;
            if (n >= 1.0) return;
            double a = t.v[1] * kPi / 180.0 * (1.0 - n);
            if (t.kind == Kind::SpinWave) a *= std::cos(2 * kPi * t.v[2] * n);
            Rotate(x, y, t.cx, t.cy, -a);
            return;
        }
        case Kind::Wave:
        case Kind::ZigZag: {
            // Rows shift sideways by amplitude v0 along a sine (wave) or a
            // triangle (zig zag) of wavelength v1 down the image; mode 1
            // shifts columns up and down instead, mode 2 both.
            const double wl = t.v[1] >= 2 ? t.v[1] : 2, amp = t.v[0];
            auto f = [&](double p) {
                return t.kind == Kind::Wave ? std::sin(2 * kPi * p / wl) : Triangle(p / wl);
            };
            const double ox = x, oy = y;
            if (t.mode != 1) x = ox - amp * f(oy);
            if (t.mode == 1 || t.mode == 2) y = oy - amp * f(ox);
            return;
        }
        case Kind::Wow: {
            // The whole image swells from the middle like a soap bubble by
            // up to v0 pixels (mode 0) or sinks in (any other mode).
            const double reach = 0.5 * std::sqrt(double(t.width) * t.width + double(t.height) * t.height);
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r == 0.0 || r >= reach) return;
            const double push = t.v[0] * std::sin(kPi * r / reach) * (t.mode == 0 ? -1.0 : 1.0);
            double rs = r + push;
            if (rs < 0) rs = 0;
            x = t.cx + dx * rs / r;
            y = t.cy + dy * rs / r;
            return;
        }
        case Kind::Random: {
            // Frosted glass: every pixel looks up to v0 pixels away in a
            // direction fixed by its position.
            const int64_t ix = int64_t(std::floor(x)), iy = int64_t(std::floor(y));
            x += t.v[0] * Hash(ix, iy, 11);
            y += t.v[0] * Hash(ix, iy, 12);
            return;
        }
        case Kind::BumpMap: {
            // The slope of the grey relief under the pixel, scaled by the
            // strength v0 (a full black-to-white step between neighbours
            // moves the sample by strength / 2 pixels), pushes the sample.
            if (t.map == nullptr) return;
            const int64_t ix = int64_t(std::floor(x)), iy = int64_t(std::floor(y));
            const double gx = GreyAt(t, ix + 1, iy) - GreyAt(t, ix - 1, iy);
            const double gy = GreyAt(t, ix, iy + 1) - GreyAt(t, ix, iy - 1);
            x += t.v[0] * gx / 1020.0;
            y += t.v[0] * gy / 1020.0;
            return;
        }
    }
}

bool Finite(std::initializer_list<double> vs) {
    for (double v : vs)
        if (!std::isfinite(v)) return false;
    return true;
}

// Appends a transform; fails on a full list, an empty size or a value that
// is not finite.
int32_t Add(Kind kind, int32_t width, int32_t height, std::initializer_list<double> values, int32_t mode = 0,
            double cx = 0.0, double cy = 0.0) {
    if (g_transformCount >= kMaxTransforms || width <= 0 || height <= 0 || !Finite(values) || !Finite({cx, cy}))
        return 0;
    Transform t{};
    t.kind = kind;
    t.width = width;
    t.height = height;
    int i = 0;
    for (double v : values) t.v[i++] = v;
    t.mode = mode;
    t.cx = width * 0.5 + cx * 0.5;
    t.cy = height * 0.5 + cy * 0.5;
    g_transforms[g_transformCount++] = t;
    return 1;
}

}  // namespace

int32_t is5_ClearAllTransforms() {
    g_transformCount = 0;
    return 1;
}

int32_t is5_AddOffsetTransform(int32_t width, int32_t height, double dx, double dy, int32_t wrapMode) {
    if (wrapMode < kISWrapNone || wrapMode > kISWrapVertical) return 0;
    return Add(Kind::Offset, width, height, {dx, dy}, wrapMode);
}

int32_t is5_AddEllipticalTransform(int32_t width, int32_t height, double radiusX, double radiusY, int32_t cx,
                                   int32_t cy, int32_t mode) {
    return Add(Kind::Elliptical, width, height, {radiusX, radiusY}, mode, cx, cy);
}

int32_t is5_AddLensTransform(int32_t width, int32_t height, double radius, int32_t cx, int32_t cy) {
    return Add(Kind::Lens, width, height, {radius}, 0, cx, cy);
}

int32_t is5_AddMarbleTransform(int32_t width, int32_t height, double strength, double sizeX, double sizeY) {
    return Add(Kind::Marble, width, height, {strength, sizeX, sizeY});
}

int32_t is5_AddPinchTransform(int32_t width, int32_t height, double radius, double amount, int32_t cx, int32_t cy) {
    return Add(Kind::Pinch, width, height, {radius, amount}, 0, cx, cy);
}

int32_t is5_AddRippleTransform(int32_t width, int32_t height, double amplitude, double wavelength, double phase,
                               double cx, double cy, int32_t mode) {
    return Add(Kind::Ripple, width, height, {amplitude, wavelength, phase}, mode, cx, cy);
}

int32_t is5_AddSpinTransform(int32_t width, int32_t height, double radius, double angle, int32_t cx, int32_t cy) {
    return Add(Kind::Spin, width, height, {radius, angle}, 0, cx, cy);
}

int32_t is5_AddSpinWaveTransform(int32_t width, int32_t height, double radius, double angle, double waves,
                                 int32_t cx, int32_t cy) {
    return Add(Kind::SpinWave, width, height, {radius, angle, waves}, 0, cx, cy);
}

int32_t is5_AddWaveTransform(int32_t width, int32_t height, double amplitude, double wavelength, int32_t mode) {
    return Add(Kind::Wave, width, height, {amplitude, wavelength}, mode);
}

int32_t is5_AddWowTransform(int32_t width, int32_t height, double amount, int32_t mode) {
    return Add(Kind::Wow, width, height, {amount}, mode);
}

int32_t is5_AddZigZagTransform(int32_t width, int32_t height, double amplitude, int32_t wavelength, int32_t mode) {
    return Add(Kind::ZigZag, width, height, {amplitude, double(wavelength)}, mode);
}

int32_t is5_AddRandomTransform(int32_t width, int32_t height, double amount) {
    return Add(Kind::Random, width, height, {amount});
}

int32_t is5_AddBumpMapDisplacementTransform(int32_t width, int32_t height, double strength, const uint8_t *grey,
                                            int32_t greyWidth, int32_t greyHeight) {
    if (!ValidImage(grey, greyWidth, greyHeight, 1, greyWidth)) return 0;
    if (!Add(Kind::BumpMap, width, height, {strength})) return 0;
    Transform &t = g_transforms[g_transformCount - 1];
    t.map = grey;
    t.mapWidth = greyWidth;
    t.mapHeight = greyHeight;
    t.mapStride = greyWidth;
    return 1;
}

int32_t is5_TransformProcess(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t edgeMode,
                             uint32_t background) {
    if ((bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) ||
        !ValidImage(src, width, height, bytesPerPixel, srcStride) ||
        !ValidImage(dst, width, height, bytesPerPixel, dstStride) || src == dst || edgeMode < 0 || edgeMode > 2)
        return 0;
    uint8_t bg[4];
    for (int c = 0; c < 4; ++c) bg[c] = uint8_t(background >> (8 * c));
    const size_t bpp = size_t(bytesPerPixel);
    // An offset wraps its axes for the whole list.
    bool wrapX = false, wrapY = false, onlyOffsets = true;
    double dx = 0.0, dy = 0.0;
    for (int t = 0; t < g_transformCount; ++t) {
        const Transform &o = g_transforms[t];
        if (o.kind != Kind::Offset) {
            onlyOffsets = false;
            continue;
        }
        dx += o.v[0];
        dy += o.v[1];
        wrapX = wrapX || WrapsX(o.mode);
        wrapY = wrapY || WrapsY(o.mode);
    }
    // Whole-pixel offsets sample exactly one source pixel: copy pixels.
    if (onlyOffsets && dx == std::floor(dx) && dy == std::floor(dy) && std::fabs(dx) < 1e9 && std::fabs(dy) < 1e9) {
        const int64_t ox = int64_t(dx), oy = int64_t(dy);
        auto index = [&](int64_t i, int64_t n, bool wrap) -> int64_t {
            if (i >= 0 && i < n) return i;
            if (wrap) return Mod(i, n);
            if (edgeMode == 1) return i < 0 ? 0 : n - 1;
            if (edgeMode == 2) return Mirror(i, n);
            return -1;
        };
        for (int32_t y = 0; y < height; ++y) {
            uint8_t *out = dst + RowOffset(y, dstStride);
            const int64_t sy = index(int64_t(y) - oy, height, wrapY);
            const uint8_t *row = sy >= 0 ? src + RowOffset(sy, srcStride) : nullptr;
            for (int32_t x = 0; x < width; ++x, out += bpp) {
                const int64_t sx = index(int64_t(x) - ox, width, wrapX);
                if (row == nullptr || sx < 0)
                    std::memcpy(out, bg, bpp);
                else
                    std::memcpy(out, row + size_t(sx) * bpp, bpp);
            }
        }
        return 1;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *out = dst + RowOffset(y, dstStride);
        for (int32_t x = 0; x < width; ++x, out += bpp) {
            double px = x + 0.5, py = y + 0.5;
            for (int t = g_transformCount - 1; t >= 0; --t) MapBack(g_transforms[t], px, py);
            const AxisTap tx = Tap(px, width, wrapX, edgeMode), ty = Tap(py, height, wrapY, edgeMode);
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

int32_t is5_PushImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *dst, int32_t dstStride, int32_t reserved, const int32_t *to, const int32_t *from,
                      int32_t flags) {
    (void)reserved;
    (void)flags;
    if (dstStride == 0) dstStride = srcStride;
    if ((bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) || to == nullptr || from == nullptr ||
        !ValidImage(src, width, height, bytesPerPixel, srcStride) ||
        !ValidImage(dst, width, height, bytesPerPixel, dstStride) || src == dst)
        return 0;
    // The content at `from` lands on `to`; around `to` the pull fades with
    // (1 - n^2)^2 out to the radius, where n is the distance over the radius.
    const double tx = to[0] + 0.5, ty = to[1] + 0.5;
    const double ddx = double(to[0]) - from[0], ddy = double(to[1]) - from[1];
    const double radius = 2.0 * std::sqrt(ddx * ddx + ddy * ddy) + 8.0;
    const size_t bpp = size_t(bytesPerPixel);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *out = dst + RowOffset(y, dstStride);
        for (int32_t x = 0; x < width; ++x, out += bpp) {
            double px = x + 0.5, py = y + 0.5;
            const double ex = (px - tx) / radius, ey = (py - ty) / radius, n2 = ex * ex + ey * ey;
            if (n2 < 1.0) {
                const double w = (1.0 - n2) * (1.0 - n2);
                px -= w * ddx;
                py -= w * ddy;
            }
            const AxisTap ax = Tap(px, width, false, 1), ay = Tap(py, height, false, 1);
            const int64_t xs[2] = {ax.i0, ax.i1}, ys[2] = {ay.i0, ay.i1};
            const double wx[2] = {1.0 - ax.f, ax.f}, wy[2] = {1.0 - ay.f, ay.f};
            for (size_t c = 0; c < bpp; ++c) {
                double acc = 0.0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        acc += wx[i] * wy[j] * src[RowOffset(ys[j], srcStride) + size_t(xs[i]) * bpp + c];
                const double r = std::floor(acc + 0.5);
                out[c] = uint8_t(r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
            }
        }
    }
    return 1;
}
