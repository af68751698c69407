// Generators of the image-script library that draw shapes and fields in a
// colour: circles, rectangles, points, blobs and the sine plasma. Random
// placement comes from the library's generator seeded by parameter 3, so a
// seed always gives the same picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/library/isl_effects.h"

namespace {

constexpr int kB = 0, kG = 1, kR = 2, kA = 3;
constexpr double kPi = 3.14159265358979323846;

inline uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

struct Colour {
    int r, g, b;
};

Colour ColourAt(const int32_t *p, int first) {
    return {std::clamp(p[first], 0, 255), std::clamp(p[first + 1], 0, 255), std::clamp(p[first + 2], 0, 255)};
}

// Mixes colour c into the pixel by coverage (0 .. 1); the pixel becomes opaque.
void Plot(ISLImage &img, int x, int y, Colour c, double cover) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || !(cover > 0.0)) return;
    if (cover > 1.0) cover = 1.0;
    uint8_t *q = img.pixels + (static_cast<size_t>(y) * img.width + x) * 4;
    q[kR] = ClampByte(static_cast<int>(std::lround(q[kR] + (c.r - q[kR]) * cover)));
    q[kG] = ClampByte(static_cast<int>(std::lround(q[kG] + (c.g - q[kG]) * cover)));
    q[kB] = ClampByte(static_cast<int>(std::lround(q[kB] + (c.b - q[kB]) * cover)));
    q[kA] = ClampByte(static_cast<int>(std::lround(q[kA] + (255 - q[kA]) * cover)));
}

// Coverage of a pixel at signed distance d from a shape's edge (negative
// inside): a one-pixel ramp with soft edges, a hard step otherwise.
double Cover(double d, bool soft) {
    if (!soft) return d <= 0.0 ? 1.0 : 0.0;
    return std::clamp(0.5 - d, 0.0, 1.0);
}

// The colour darkened by a random share of up to `variation` percent.
Colour Vary(Colour c, int variation, ISLRandom &rnd) {
    const double f = 1.0 - std::clamp(variation, 0, 100) * 0.01 * rnd.Unit();
    return {int(c.r * f + 0.5), int(c.g * f + 0.5), int(c.b * f + 0.5)};
}

// Circles and rectangles: count p4; sizes in per mille of the image; p18 size
// variation percent; p7 outline width (used when p15 is 0); p17 brightness
// variation percent; p15 filled; p16 soft edges.
void Shapes(ISLImage &img, const int32_t *p, bool circles) {
    ISLRandom rnd{static_cast<uint32_t>(p[3])};
    const Colour base = ColourAt(p, 8);
    const int count = std::clamp(p[4], 0, 10000);
    const bool filled = (p[15] & 0xFF) != 0, soft = (p[16] & 0xFF) != 0;
    const double width = std::max(1, std::clamp(p[7], 0, 1000));
    const double half = std::min(img.width, img.height) * 0.5;
    for (int i = 0; i < count; ++i) {
        const double cx = rnd.Unit() * img.width, cy = rnd.Unit() * img.height;
        const double shrink = 1.0 - std::clamp(p[18], 0, 100) * 0.01 * rnd.Unit();
        const double rx = circles ? std::clamp(p[5], 0, 1000) * 0.001 * half * shrink
                                  : std::clamp(p[5], 0, 1000) * 0.001 * img.width * 0.5 * shrink;
        const double ry = circles ? rx : std::clamp(p[6], 0, 1000) * 0.001 * img.height * 0.5 * shrink;
        const Colour c = Vary(base, p[17], rnd);
        const int x0 = int(std::floor(cx - rx - width - 1)), x1 = int(std::ceil(cx + rx + width + 1));
        const int y0 = int(std::floor(cy - ry - width - 1)), y1 = int(std::ceil(cy + ry + width + 1));
        for (int y = std::max(0, y0); y <= std::min(img.height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(img.width - 1, x1); ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                // Signed distance to the outline (negative inside).
                const double d = circles ? std::sqrt(dx * dx + dy * dy) - rx
                                         : std::max(std::fabs(dx) - rx, std::fabs(dy) - ry);
                const double edge = filled ? d : std::fabs(d) - width * 0.5;
                Plot(img, x, y, c, Cover(edge, soft));
            }
    }
}

}  // namespace

void ISLCircles(ISLImage &img, const int32_t *p) { Shapes(img, p, true); }

void ISLRectangles(ISLImage &img, const int32_t *p) { Shapes(img, p, false); }

// Points: count p4, radius p5 (0 .. 25; 0 a single pixel), brightness
// variation p14 percent, soft edges p13, colour 6, 7, 8.
void ISLPoints(ISLImage &img, const int32_t *p) {
    ISLRandom rnd{static_cast<uint32_t>(p[3])};
    const Colour base = ColourAt(p, 6);
    const int count = static_cast<int>(std::clamp<int64_t>(p[4], 0, int64_t(img.width) * img.height));
    const double r = std::clamp(p[5], 0, 25);
    const bool soft = (p[13] & 0xFF) != 0;
    for (int i = 0; i < count; ++i) {
        const double cx = rnd.Unit() * img.width, cy = rnd.Unit() * img.height;
        const Colour c = Vary(base, p[14], rnd);
        if (r <= 0.0) {
            Plot(img, int(cx), int(cy), c, 1.0);
            continue;
        }
        for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
            for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                Plot(img, x, y, c, Cover(std::sqrt(dx * dx + dy * dy) - r, soft));
            }
    }
}

namespace {

// Writes a field of 0 .. 1 values in the colour: the pixel moves toward
// colour x value by the value (on the black ground of mode 12 that is
// colour x value).
void WriteField(ISLImage &img, const std::vector<double> &field, Colour c) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double v = std::clamp(field[static_cast<size_t>(y) * img.width + x], 0.0, 1.0);
            Plot(img, x, y, Colour{int(c.r * v + 0.5), int(c.g * v + 0.5), int(c.b * v + 0.5)}, v);
        }
}

}  // namespace

// Blobs: count p4 soft discs of radius p5 per mille of half the smaller side
// (varying down to half), summed as (1 - d^2 / r^2)^2 and clipped at 1; p14
// inverts the field; colour 7, 8, 9.
void ISLBlobs(ISLImage &img, const int32_t *p) {
    ISLRandom rnd{static_cast<uint32_t>(p[3])};
    std::vector<double> field(static_cast<size_t>(img.width) * img.height, 0.0);
    const int count = std::clamp(p[4], 0, 10000);
    const double half = std::min(img.width, img.height) * 0.5;
    for (int i = 0; i < count; ++i) {
        const double cx = rnd.Unit() * img.width, cy = rnd.Unit() * img.height;
        const double r = std::max(1.0, std::clamp(p[5], 0, 1000) * 0.001 * half * (0.5 + 0.5 * rnd.Unit()));
        for (int y = std::max(0, int(cy - r)); y <= std::min(img.height - 1, int(cy + r)); ++y)
            for (int x = std::max(0, int(cx - r)); x <= std::min(img.width - 1, int(cx + r)); ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, n = (dx * dx + dy * dy) / (r * r);
                if (n < 1.0) field[static_cast<size_t>(y) * img.width + x] += (1.0 - n) * (1.0 - n);
            }
    }
    if ((p[14] & 0xFF) != 0)
        for (double &v : field) v = 1.0 - std::min(v, 1.0);
    WriteField(img, field, ColourAt(p, 7));
}

// Sine plasma (no seed): the mean of sin(2 pi fx x / W + ax), sin(2 pi fy y /
// H + ay) and sin(2 pi (fx x / W + fy y / H)), mapped from -1 .. 1 to 0 .. 1;
// fx = p3 and fy = p4 waves across and down, phases ax = p5 and ay = p6 in
// 250ths of a turn; colour 7, 8, 9.
void ISLSinePlasma(ISLImage &img, const int32_t *p) {
    std::vector<double> field(static_cast<size_t>(img.width) * img.height);
    const double fx = std::clamp(p[3], 0, 10000), fy = std::clamp(p[4], 0, 10000);
    const double ax = 2 * kPi * std::clamp(p[5], -100000, 100000) / 250.0;
    const double ay = 2 * kPi * std::clamp(p[6], -100000, 100000) / 250.0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double u = fx * (x + 0.5) / img.width, v = fy * (y + 0.5) / img.height;
            const double s = std::sin(2 * kPi * u + ax) + std::sin(2 * kPi * v + ay) + std::sin(2 * kPi * (u + v));
            field[static_cast<size_t>(y) * img.width + x] = (s / 3.0 + 1.0) * 0.5;
        }
    WriteField(img, field, ColourAt(p, 7));
}
