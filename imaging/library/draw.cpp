// Drawing into images: filled or outlined ellipses and solid rectangles.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

namespace {

// At full opacity the colour replaces the pixel; otherwise each channel moves toward it. For
// example, p = 0, colour = 255 and opacity 0.5 gives lround(127.5) = 128. Opacity above 1 acts as
// 1.
inline void PutPixel(uint8_t *p, const uint8_t *colour, int32_t bpp, double opacity) {
    for (int32_t c = 0; c < bpp; ++c)
        p[c] = opacity >= 1.0 ? colour[c] : uint8_t(std::lround(p[c] + (colour[c] - p[c]) * opacity));
}

void Unpack(uint32_t colour, uint8_t *bytes) {
    // Byte c is bits 8c .. 8c+7, so the low byte becomes channel 0 and the high byte channel 3.
    for (int c = 0; c < 4; ++c) bytes[c] = uint8_t(colour >> (8 * c));
}

}  // namespace

int32_t IS40_DrawEllipseOnImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                uint32_t colour, const ISPoint *centre, int32_t rx, int32_t ry, int32_t filled,
                                double opacity, int32_t, int32_t, int32_t) {
    // !(opacity >= 0.0) also rejects NaN.
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || !ValidImage(image, width, height, bytesPerPixel, stride) ||
        centre == nullptr || rx <= 0 || ry <= 0 || !(opacity >= 0.0))
        return 0;
    if (opacity == 0.0) return 1;
    uint8_t bytes[4];
    Unpack(colour, bytes);
    const double cx = centre->x, cy = centre->y;
    const double rx2 = double(rx) * rx, ry2 = double(ry) * ry;
    // The box is the ellipse's extent plus one pixel, which covers the truncation of the centre to
    // an integer, clipped to the image.
    const int64_t y0 = std::max<int64_t>(0, int64_t(cy) - ry - 1), y1 = std::min<int64_t>(height - 1, int64_t(cy) + ry + 1);
    const int64_t x0 = std::max<int64_t>(0, int64_t(cx) - rx - 1), x1 = std::min<int64_t>(width - 1, int64_t(cx) + rx + 1);
    auto inside = [&](int64_t x, int64_t y) {
        const double dx = double(x) - cx, dy = double(y) - cy;
        return dx * dx / rx2 + dy * dy / ry2 <= 1.0;
    };
    for (int64_t y = y0; y <= y1; ++y) {
        uint8_t *row = image + RowOffset(y, stride);
        for (int64_t x = x0; x <= x1; ++x) {
            if (!inside(x, y)) continue;
            // The outline: inside pixels with a 4-neighbour outside.
            if (!filled && inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)) continue;
            PutPixel(row + size_t(x) * bytesPerPixel, bytes, bytesPerPixel, opacity);
        }
    }
    return 1;
}

int32_t IS40_FillSolidRect(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                           const ISRect *rect, uint32_t colour, int32_t) {
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || !ValidImage(image, width, height, bytesPerPixel, stride) ||
        rect == nullptr)
        return 0;
    uint8_t bytes[4];
    Unpack(colour, bytes);
    // Right and bottom are exclusive; clamping to 0 .. size clips the rectangle, and one with left
    // >= right or top >= bottom fills nothing.
    const int64_t x0 = std::clamp<int64_t>(rect->left, 0, width), x1 = std::clamp<int64_t>(rect->right, 0, width);
    const int64_t y0 = std::clamp<int64_t>(rect->top, 0, height), y1 = std::clamp<int64_t>(rect->bottom, 0, height);
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t *row = image + RowOffset(y, stride);
        for (int64_t x = x0; x < x1; ++x) PutPixel(row + size_t(x) * bytesPerPixel, bytes, bytesPerPixel, 1.0);
    }
    return 1;
}

int32_t IS3FillTransparentRectOnImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                      int32_t stride, const ISRect *rect, uint32_t colour, double opacity, int32_t) {
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || !ValidImage(image, width, height, bytesPerPixel, stride) ||
        rect == nullptr || !(opacity >= 0.0))
        return 0;
    // A fully transparent fill changes nothing but still succeeds.
    if (opacity == 0.0) return 1;
    uint8_t bytes[4];
    Unpack(colour, bytes);
    const int64_t x0 = std::clamp<int64_t>(rect->left, 0, width), x1 = std::clamp<int64_t>(rect->right, 0, width);
    const int64_t y0 = std::clamp<int64_t>(rect->top, 0, height), y1 = std::clamp<int64_t>(rect->bottom, 0, height);
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t *row = image + RowOffset(y, stride);
        // Every channel, alpha included when bytesPerPixel is 4, is blended with the same opacity.
        for (int64_t x = x0; x < x1; ++x) PutPixel(row + size_t(x) * bytesPerPixel, bytes, bytesPerPixel, opacity);
    }
    return 1;
}
