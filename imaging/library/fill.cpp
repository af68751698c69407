// Colour matching, colour replace, flood fill and gradient fills.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

namespace {

bool ColourImage(const void *image, int32_t width, int32_t height, int32_t bpp, int32_t stride) {
    // Matching and filling read channels 0 .. 2 as colour, so only 3- and 4-byte pixels are
    // accepted.
    return (bpp == 3 || bpp == 4) && ValidImage(image, width, height, bpp, stride);
}

// The squared distance is compared directly with the tolerance. For example, a tolerance of 100
// allows a difference of 10 in one channel, or of 5 in all three (75).
inline int32_t Distance(const uint8_t *p, int r, int g, int b) {
    const int32_t dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
    return dr * dr + dg * dg + db * db;
}

// Marks in `map` (1 = reached) the 4-connected region of pixels within
// tolerance of the seed pixel's colour. Scanline fill with an explicit stack.
bool MarkRegion(const uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride, int32_t sx,
                int32_t sy, int32_t tolerance, uint8_t *map) {
    const uint8_t *seed = image + RowOffset(sy, stride) + size_t(sx) * bpp;
    const int r = seed[0], g = seed[1], b = seed[2];
    auto matches = [&](int32_t x, int32_t y) {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        // Pixels that are already marked never match again, so each run is filled once and the
        // loop ends.
        return map[i] == 0 && Distance(image + RowOffset(y, stride) + size_t(x) * bpp, r, g, b) <= tolerance;
    };
    struct Seed {
        int32_t x, y;
    };
    std::vector<Seed> stack;
    stack.push_back({sx, sy});
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        if (!matches(s.x, s.y)) continue;
        // Each popped seed grows left and right to its whole run, and then each matching run in
        // the rows above and below pushes one seed at its first pixel.
        int32_t left = s.x, right = s.x;
        while (left > 0 && matches(left - 1, s.y)) --left;
        while (right < width - 1 && matches(right + 1, s.y)) ++right;
        uint8_t *row = map + size_t(s.y) * size_t(width);
        for (int32_t x = left; x <= right; ++x) row[x] = 1;
        for (int32_t dy = -1; dy <= 1; dy += 2) {
            const int32_t y = s.y + dy;
            if (y < 0 || y >= height) continue;
            bool inRun = false;
            for (int32_t x = left; x <= right; ++x) {
                const bool m = matches(x, y);
                if (m && !inRun) stack.push_back({x, y});
                inRun = m;
            }
        }
    }
    // A failed allocation in the stack throws std::bad_alloc to the caller rather than returning
    // false.
    return true;
}


// The value at position p (0 .. 100) of the stops.
void StopValue(const ISGradientStop *stops, int32_t count, double p, uint8_t *out) {
    auto channels = [](const ISGradientStop &s, int c) {
        // Channels 0 .. 2 are bytes 0 .. 2 of colour, and channel 3 is the low byte of alpha.
        return c < 3 ? int((s.colour >> (8 * c)) & 0xFF) : int(s.alpha & 0xFF);
    };
    if (p <= stops[0].position) {
        for (int c = 0; c < 4; ++c) out[c] = uint8_t(channels(stops[0], c));
        return;
    }
    for (int32_t k = 0; k + 1 < count; ++k) {
        const ISGradientStop &a = stops[k], &b = stops[k + 1];
        if (p > b.position) continue;
        const double span = double(b.position) - a.position;
        // Linear blend between the two stops around p. For example, stops at 0 and 100 with values
        // 0 and 200 give 50 at p = 25. Stops with equal positions give f = 1, so the later one
        // wins, which makes a hard edge.
        const double f = span > 0 ? (p - a.position) / span : 1.0;
        for (int c = 0; c < 4; ++c) {
            const int va = channels(a, c), vb = channels(b, c);
            out[c] = uint8_t(std::lround(va + (vb - va) * f));
        }
        return;
    }
    // Past the last stop, its value is used.
    for (int c = 0; c < 4; ++c) out[c] = uint8_t(channels(stops[count - 1], c));
}

bool ValidStops(const ISGradientStop *stops, int32_t count) {
    // Two to four stops, with positions that never go down; StopValue depends on that order.
    if (stops == nullptr || count < 2 || count > 4) return false;
    for (int32_t k = 0; k + 1 < count; ++k)
        if (stops[k + 1].position < stops[k].position) return false;
    return true;
}

template <typename Fraction>
void PaintGradient(uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                   const ISGradientStop *stops, int32_t count, Fraction fraction) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *row = image + RowOffset(y, stride);
        for (int32_t x = 0; x < width; ++x) {
            double s = fraction(double(x), double(y));
            // Written so that NaN also becomes 0; the result is then clamped to 0 .. 1 and scaled
            // to the stops' 0 .. 100 scale.
            if (!(s > 0.0)) s = 0.0;
            if (s > 1.0) s = 1.0;
            uint8_t v[4];
            StopValue(stops, count, s * 100.0, v);
            uint8_t *p = row + size_t(x) * bpp;
            // Only bpp channels are written, so the stops' alpha reaches the image only when
            // pixels have 4 bytes.
            for (int32_t c = 0; c < bpp; ++c) p[c] = v[c];
        }
    }
}

}  // namespace

int32_t IS3ColorReplaceImage(uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                             uint32_t match, uint32_t colour, int32_t tolerance, int32_t mode) {
    if (!ColourImage(image, width, height, bpp, stride)) return 0;
    const int r = match & 0xFF, g = (match >> 8) & 0xFF, b = (match >> 16) & 0xFF;
    const uint8_t nr = colour & 0xFF, ng = (colour >> 8) & 0xFF, nb = (colour >> 16) & 0xFF, na = colour >> 24;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int32_t x = 0; x < width; ++x, p += bpp) {
            if (Distance(p, r, g, b) > tolerance) continue;
            p[0] = nr;
            p[1] = ng;
            p[2] = nb;
            // The alpha byte is replaced only in mode 2 on 4-byte pixels; in every other case
            // alpha is kept.
            if (mode == 2 && bpp == 4) p[3] = na;
        }
    }
    return 1;
}

int32_t IS3FloodFillImage(uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride, int32_t x,
                          int32_t y, uint32_t colour, int32_t tolerance) {
    if (!ColourImage(image, width, height, bpp, stride) || x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::vector<uint8_t> map;
    try {
        // The map takes one byte per pixel, so a huge image fails through std::bad_alloc and
        // returns 0 before any pixel changes.
        map.assign(size_t(width) * size_t(height), 0);
        MarkRegion(image, width, height, bpp, stride, x, y, tolerance, map.data());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    const uint8_t nr = colour & 0xFF, ng = (colour >> 8) & 0xFF, nb = (colour >> 16) & 0xFF;
    for (int32_t j = 0; j < height; ++j) {
        uint8_t *p = image + RowOffset(j, stride);
        const uint8_t *m = map.data() + size_t(j) * size_t(width);
        for (int32_t i = 0; i < width; ++i, p += bpp)
            if (m[i]) {
                p[0] = nr;
                p[1] = ng;
                p[2] = nb;
            }
    }
    return 1;
}

int32_t IS3GetColorMatchMaskFromImage(const uint8_t *image, int32_t width, int32_t height, int32_t bpp,
                                      int32_t stride, uint8_t *map, int32_t x, int32_t y, uint32_t colour,
                                      int32_t mode, int32_t tolerance) {
    // map must hold width x height bytes, packed without row padding, and receives 1 for matching
    // pixels and 0 for all others.
    if (!ColourImage(image, width, height, bpp, stride) || map == nullptr) return 0;
    const size_t n = size_t(width) * size_t(height);
    if (mode == 1) {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        try {
            std::vector<uint8_t> work(n, 0);
            // The region is marked in a separate buffer and copied only afterwards, so if
            // allocation fails the caller's map is left untouched.
            MarkRegion(image, width, height, bpp, stride, x, y, tolerance, work.data());
            for (size_t i = 0; i < n; ++i) map[i] = work[i];
        } catch (const std::bad_alloc &) {
            return 0;
        }
        return 1;
    }
    // Every mode other than 1 tests each pixel against the given colour instead of a connected
    // region around a seed.
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (int32_t j = 0; j < height; ++j) {
        const uint8_t *p = image + RowOffset(j, stride);
        uint8_t *m = map + size_t(j) * size_t(width);
        for (int32_t i = 0; i < width; ++i, p += bpp) m[i] = Distance(p, r, g, b) <= tolerance ? 1 : 0;
    }
    return 1;
}

int32_t ISE3GradientFillImageLinear(uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                                    double x0, double y0, double x1, double y1, const ISGradientStop *stops,
                                    int32_t count, int32_t, int32_t, int32_t) {
    if (!ColourImage(image, width, height, bpp, stride) || !ValidStops(stops, count)) return 0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // A zero or non-finite length would make the projection meaningless.
    if (!(length2 > 0.0) || !std::isfinite(length2)) return 0;
    PaintGradient(image, width, height, bpp, stride, stops, count,
                  [&](double x, double y) { return ((x - x0) * dx + (y - y0) * dy) / length2; });
    return 1;
}

int32_t ISE3GradientFillImageRadial(uint8_t *image, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                                    double cx, double cy, double radius, const ISGradientStop *stops,
                                    int32_t count, int32_t, int32_t, int32_t) {
    if (!ColourImage(image, width, height, bpp, stride) || !ValidStops(stops, count)) return 0;
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy)) return 0;
    PaintGradient(image, width, height, bpp, stride, stops, count,
                  [&](double x, double y) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius; });
    return 1;
}
