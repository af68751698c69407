// Pixel helpers: grey conversion, placement, channel shuffles, crop, flips
// and quarter turns.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

// Converts each pixel to one grey byte and returns 1; it returns 0 for a depth other than 1, 3 or
// 4 bytes, or when either image fails ValidImage. The flags argument is never read.
int32_t IS3ImageToGrayScale8Bit(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t /*flags*/) {
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return 0;
    if (!ValidImage(src, width, height, bytesPerPixel, srcStride) || !ValidImage(dst, width, height, 1, dstStride))
        return 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *in = src + RowOffset(y, srcStride);
        uint8_t *out = dst + RowOffset(y, dstStride);
        if (bytesPerPixel == 1) {
            // A 1-byte source is already grey, so its row is copied as is. memmove still gives the
            // right result when the source and destination ranges overlap.
            std::memmove(out, in, size_t(width));
            continue;
        }
        // The weights 77 + 150 + 29 add up to 256, so the shift by 8 divides by the total weight,
        // and the added 128 rounds to nearest. The first byte gets weight 77 and the third gets
        // 29; any fourth byte is skipped. Example: (100, 50, 200) gives 7700 + 7500 + 5800 + 128 =
        // 21128, and 21128 >> 8 = 82.
        for (int32_t x = 0; x < width; ++x, in += bytesPerPixel)
            out[x] = uint8_t((77u * in[0] + 150u * in[1] + 29u * in[2] + 128u) >> 8);
    }
    return 1;
}

namespace {

// Straight-alpha "over" of one RGBA32 pixel with source alpha sa (0 .. 255).
inline void OverPixel(uint8_t *d, const uint8_t *s, uint32_t sa) {
    // An opaque source pixel replaces the colour outright and sets alpha to 255, with no
    // arithmetic.
    if (sa == 255) {
        std::memcpy(d, s, 3);
        d[3] = 255;
        return;
    }
    // This return is needed and not just a shortcut. With sa 0 over a destination whose alpha is
    // 0, a255 would be 0 and the division below would fail.
    if (sa == 0) return;
    const uint32_t da = d[3];
    // Alpha scaled by 255: sa x 255 + da x (255 - sa); never 0 here.
    const uint32_t a255 = sa * 255 + da * (255 - sa);
    // Each channel is the mean of source and destination, weighted by their alpha shares and
    // rounded. Example: s = 200, sa = 128 over opaque black gives a255 = 65025 and (6528000 +
    // 32512) / 65025 = 100. The largest products are about 16.6M each, so the sums fit in 32 bits.
    for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * sa * 255 + d[c] * da * (255 - sa) + a255 / 2) / a255);
    // The result alpha is a255 / 255, rounded, and stays in 0 .. 255.
    d[3] = uint8_t((a255 + 127) / 255);
}

}  // namespace

// Pastes source into target with its top-left corner at (x, y), clipped to the target. It returns
// 1 even when nothing lands on the target. Only flag 1 with 4-byte pixels uses alpha compositing.
// Every other combination copies or mixes every byte, alpha included.
int32_t IS3OverlayImage(uint8_t *target, int32_t targetWidth, int32_t targetHeight, int32_t bytesPerPixel,
                        int32_t targetStride, const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceStride, int32_t x, int32_t y, double opacity, int32_t flag) {
    // !(opacity >= 0.0) rejects both negative values and NaN.
    if (bytesPerPixel > 8 || !ValidImage(target, targetWidth, targetHeight, bytesPerPixel, targetStride) ||
        !ValidImage(source, sourceWidth, sourceHeight, bytesPerPixel, sourceStride) || !(opacity >= 0.0))
        return 0;
    // The part of the source that lands on the target.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // The sums are done in 64 bits so that x + sourceWidth cannot overflow. Example: x = -10,
    // sourceWidth 30, targetWidth 15 gives the columns 0 .. 15 of the target.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + sourceWidth, targetWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + sourceHeight, targetHeight);
    // When there is no overlap, or the opacity is zero, the call succeeds and the target is left
    // untouched.
    if (x0 >= x1 || y0 >= y1 || opacity == 0.0) return 1;
    // Any opacity of 1 or more is treated as 1.
    const bool full = opacity >= 1.0;
    // When flag is 1 but the pixels are not 4 bytes, the code falls through to the plain copy or
    // mix below.
    const bool over = flag == 1 && bytesPerPixel == 4;
    const size_t spanBytes = size_t(x1 - x0) * bytesPerPixel;
    for (int64_t ty = y0; ty < y1; ++ty) {
        uint8_t *d = target + RowOffset(ty, targetStride) + size_t(x0) * bytesPerPixel;
        // The source is entered at row ty - y and column x0 - x. With x = -10 the copy starts at
        // source column 10.
        const uint8_t *s = source + RowOffset(ty - y, sourceStride) + size_t(x0 - x) * bytesPerPixel;
        if (over) {
            for (int64_t i = 0; i < x1 - x0; ++i) {
                // At full opacity the pixel's own alpha is used. Otherwise that alpha is scaled by
                // opacity and rounded.
                const uint32_t sa = full ? s[4 * i + 3] : uint32_t(std::lround(s[4 * i + 3] * opacity));
                OverPixel(d + 4 * i, s + 4 * i, sa);
            }
        } else if (full) {
            // memmove is used so that source and target may share memory.
            std::memmove(d, s, spanBytes);
        } else {
            // Each byte moves toward the source by the opacity fraction. Example: d = 100, s =
            // 200, opacity 0.25 gives 125.
            for (size_t i = 0; i < spanBytes; ++i) d[i] = uint8_t(std::lround(d[i] + (s[i] - d[i]) * opacity));
        }
    }
    return 1;
}

int32_t IS40_OverlayImage(uint8_t *target, int32_t targetWidth, int32_t targetHeight, int32_t bytesPerPixel,
                          int32_t targetStride, const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                          int32_t sourceStride, int32_t x, int32_t y, double opacity, double /*opacity2*/,
                          int32_t /*reserved1*/, int32_t /*reserved2*/) {
    // Always passes flag 0, so 4-byte pixels are mixed byte by byte rather than composited.
    // opacity2 and the two reserved values are not used.
    return IS3OverlayImage(target, targetWidth, targetHeight, bytesPerPixel, targetStride, source, sourceWidth,
                           sourceHeight, sourceStride, x, y, opacity, 0);
}

// Swaps the first and third byte of every 4-byte pixel in place, leaving the second and fourth
// alone. The same call converts in either direction.
int32_t IS3RGBAToBGRA(uint8_t *image, int32_t width, int32_t height, int32_t stride) {
    if (!ValidImage(image, width, height, 4, stride)) return 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int32_t x = 0; x < width; ++x, p += 4) std::swap(p[0], p[2]);
    }
    return 1;
}

int32_t IS3SplitImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *const *planes, int32_t planeStride) {
    // planes must hold bytesPerPixel pointers. Each non-null plane receives height rows,
    // planeStride bytes apart, with one byte per pixel.
    if (planes == nullptr || !ValidImage(src, width, height, bytesPerPixel, srcStride) || int64_t(planeStride) < width)
        return 0;
    bool any = false;
    for (int32_t c = 0; c < bytesPerPixel; ++c) {
        uint8_t *plane = planes[c];
        // A null entry skips that channel, so a caller can extract only some channels.
        if (plane == nullptr) continue;
        any = true;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *in = src + RowOffset(y, srcStride) + c;
            uint8_t *out = plane + RowOffset(y, planeStride);
            for (int32_t x = 0; x < width; ++x) out[x] = in[size_t(x) * bytesPerPixel];
        }
    }
    // Returns 0 when every plane pointer is null, even though the inputs were otherwise accepted.
    return any ? 1 : 0;
}

// Does the reverse of IS3SplitImage. planes[c] is written into channel c of dst, and channels
// whose plane pointer is null keep whatever dst already held.
int32_t IS3CombineImageChannels(const uint8_t *const *planes, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t planeStride, uint8_t *dst, int32_t dstStride) {
    if (planes == nullptr || !ValidImage(dst, width, height, bytesPerPixel, dstStride) || int64_t(planeStride) < width)
        return 0;
    bool any = false;
    for (int32_t c = 0; c < bytesPerPixel; ++c) {
        const uint8_t *plane = planes[c];
        if (plane == nullptr) continue;
        any = true;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *in = plane + RowOffset(y, planeStride);
            uint8_t *out = dst + RowOffset(y, dstStride) + c;
            for (int32_t x = 0; x < width; ++x) out[size_t(x) * bytesPerPixel] = in[x];
        }
    }
    return any ? 1 : 0;
}

int32_t IS3SplitRGBAToRGBPlusA(const uint8_t *rgba, int32_t width, int32_t height, int32_t stride, uint8_t *rgb,
                               int32_t rgbStride, uint8_t *alpha, int32_t alphaStride) {
    // Either output may be omitted, but not both. Each output that is supplied is validated on its
    // own depth: 3 bytes for rgb, 1 byte for alpha.
    if (!ValidImage(rgba, width, height, 4, stride) || (rgb == nullptr && alpha == nullptr)) return 0;
    if (rgb != nullptr && !ValidImage(rgb, width, height, 3, rgbStride)) return 0;
    if (alpha != nullptr && !ValidImage(alpha, width, height, 1, alphaStride)) return 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *in = rgba + RowOffset(y, stride);
        // A null row pointer marks an omitted output, and the loop checks it for every pixel.
        uint8_t *c = rgb != nullptr ? rgb + RowOffset(y, rgbStride) : nullptr;
        uint8_t *a = alpha != nullptr ? alpha + RowOffset(y, alphaStride) : nullptr;
        for (int32_t x = 0; x < width; ++x, in += 4) {
            if (c != nullptr) std::memcpy(c + 3 * size_t(x), in, 3);
            if (a != nullptr) a[x] = in[3];
        }
    }
    return 1;
}

// Copies the rectangle rect out of src into a dst of its own size. Parts of the rectangle outside
// the source come out as zero bytes.
int32_t IS3CropImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, const ISRect *rect, int32_t bytesPerPixel) {
    if (rect == nullptr || !ValidImage(src, width, height, bytesPerPixel, srcStride)) return 0;
    // The corners may be given in either order. Example: left 30, right 10 becomes the span 10 ..
    // 30, which is 20 columns wide.
    const int64_t left = std::min(rect->left, rect->right), right = std::max(rect->left, rect->right);
    const int64_t top = std::min(rect->top, rect->bottom), bottom = std::max(rect->top, rect->bottom);
    const int64_t cw = right - left, ch = bottom - top;
    // An empty rectangle, or a side longer than the int32 range, is rejected.
    if (cw <= 0 || ch <= 0 || cw > 0x7FFFFFFF || ch > 0x7FFFFFFF) return 0;
    if (dst == nullptr || int64_t(dstStride) < cw * bytesPerPixel) return 0;
    // The columns of the rectangle that lie inside the source.
    const int64_t ix0 = std::clamp<int64_t>(left, 0, width), ix1 = std::clamp<int64_t>(right, 0, width);
    for (int64_t r = 0; r < ch; ++r) {
        uint8_t *out = dst + RowOffset(r, dstStride);
        const int64_t sy = top + r;
        // Each row is cleared first, so every part of it that is not copied over reads as zero.
        std::memset(out, 0, size_t(cw) * bytesPerPixel);
        // Rows above or below the source, and rectangles lying wholly to one side of it, stay
        // cleared.
        if (sy < 0 || sy >= height || ix0 >= ix1) continue;
        std::memcpy(out + size_t(ix0 - left) * bytesPerPixel,
                    src + RowOffset(sy, srcStride) + size_t(ix0) * bytesPerPixel, size_t(ix1 - ix0) * bytesPerPixel);
    }
    return 1;
}

// Mirrors each row left to right, in place.
int32_t IS3HorizontalFlipImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride) {
    if (!ValidImage(image, width, height, bytesPerPixel, stride)) return 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t *row = image + RowOffset(y, stride);
        if (bytesPerPixel == 4) {
            // Whole 4-byte pixels swap as 32-bit words (rows need no alignment).
            for (int32_t a = 0, b = width - 1; a < b; ++a, --b) {
                // The loop stops at a < b, so the centre pixel of an odd-width row stays where it
                // is.
                uint32_t pa, pb;
                std::memcpy(&pa, row + 4 * size_t(a), 4);
                std::memcpy(&pb, row + 4 * size_t(b), 4);
                std::memcpy(row + 4 * size_t(a), &pb, 4);
                std::memcpy(row + 4 * size_t(b), &pa, 4);
            }
            continue;
        }
        // Other depths swap one pixel's bytes at a time.
        for (int32_t a = 0, b = width - 1; a < b; ++a, --b)
            std::swap_ranges(row + size_t(a) * bytesPerPixel, row + size_t(a + 1) * bytesPerPixel,
                             row + size_t(b) * bytesPerPixel);
    }
    return 1;
}

// rowBytes serves as both the row width and the stride, so the rows must be exactly rowBytes
// apart. Whole rows are swapped top to bottom.
int32_t IS3VerticalFlipImage(uint8_t *image, int32_t rowBytes, int32_t height) {
    if (!ValidImage(image, rowBytes, height, 1, rowBytes)) return 0;
    // Row a is exchanged with row b. The middle row of an odd height stays in place.
    for (int32_t a = 0, b = height - 1; a < b; ++a, --b)
        std::swap_ranges(image + RowOffset(a, rowBytes), image + RowOffset(a + 1, rowBytes),
                         image + RowOffset(b, rowBytes));
    return 1;
}

// Writes a turned copy of src into a separate dst. Code 0 turns clockwise, 1 turns by half and 2
// turns counter-clockwise. Quarter turns exchange the width and height. dst must not be src.
int32_t IS3QuickRotateImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                            uint8_t *dst, int32_t dstStride, int32_t code) {
    if (code < 0 || code > 2 || !ValidImage(src, width, height, bytesPerPixel, srcStride) || dst == nullptr ||
        dst == src)
        return 0;
    // After a quarter turn, the output rows are height pixels long.
    const int32_t dstWidth = code == 1 ? width : height;
    if (int64_t(dstStride) < int64_t(dstWidth) * bytesPerPixel) return 0;
    const size_t bpp = size_t(bytesPerPixel);
    // Where source pixel (x, y) lands.
    auto target = [&](int64_t x, int64_t y) -> uint8_t * {
        int64_t dx, dy;
        switch (code) {
            case 0:
                // Example with width 4 and height 2: source (0, 0) lands at (1, 0), the top-right
                // corner of the 2-wide output.
                dx = height - 1 - y, dy = x;
                break;  // clockwise
            case 1:
                dx = width - 1 - x, dy = height - 1 - y;
                break;  // half turn
            default:
                // Source (0, 0) lands at (0, width - 1), the bottom-left corner of the output.
                dx = y, dy = width - 1 - x;
                break;  // counter-clockwise
        }
        return dst + RowOffset(dy, dstStride) + size_t(dx) * bpp;
    };
    // Square tiles keep both the rows read and the rows written in cache.
    constexpr int32_t kTile = 64;
    // Tiles at the right and bottom edges are clipped by x1 and y1, so any width or height works.
    for (int32_t ty = 0; ty < height; ty += kTile)
        for (int32_t tx = 0; tx < width; tx += kTile) {
            const int32_t y1 = std::min(height, ty + kTile), x1 = std::min(width, tx + kTile);
            for (int32_t y = ty; y < y1; ++y) {
                const uint8_t *in = src + RowOffset(y, srcStride) + size_t(tx) * bpp;
                // The 4-byte branch uses a fixed-size copy, and it writes the same bytes as the
                // general branch.
                if (bpp == 4)
                    for (int32_t x = tx; x < x1; ++x, in += 4) std::memcpy(target(x, y), in, 4);
                else
                    for (int32_t x = tx; x < x1; ++x, in += bpp) std::memcpy(target(x, y), in, bpp);
            }
        }
    return 1;
}
