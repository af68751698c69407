// Tone and colour calls: brightness and contrast, gamma, histogram
// equalisation and stretching, colour balance, duotone, saturation, invert,
// posterize, solarize, threshold, tint, watercolour tint and local histogram
// enhancement. The fourth byte of a 4-byte pixel is alpha; these calls leave
// it alone unless they say otherwise.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/library/filter_common.h"
#include "imaging/library/imaging_library.h"

namespace islib {
namespace {

// Runs fn and returns 1, or returns 0 if it throws std::bad_alloc; any other exception still
// propagates. The calls that pack whole images into buffers use it to report running out of memory
// as failure.
template <typename Fn>
int32_t Guarded(Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Colour channels of a pixel: 3 for 3- and 4-byte pixels, 1 for grey.
inline int ColourChannels(int bpp) { return bpp >= 3 ? 3 : 1; }

// Applies a 256-entry table to the colour channels selected by mask.
void ApplyTable(uint8_t *image, int w, int h, int bpp, int stride, const uint8_t *table, int mask) {
    // cc is at most 3, so a fourth (alpha) byte is never read or written here; ChannelOn picks
    // which of channels 0..cc-1 go through the table.
    const int cc = ColourChannels(bpp);
    for (int y = 0; y < h; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int x = 0; x < w; ++x, p += bpp)
            for (int c = 0; c < cc; ++c)
                if (ChannelOn(mask, c)) p[c] = table[p[c]];
    }
}

// Doubles in 0..1 and hue in degrees 0..360.
void ToHsl(int r, int g, int b, double &h, double &s, double &l) {
    // Example: (255, 0, 0) gives mx 1, mn 0, l 0.5, d 1, s = 1 / (1 + 0) = 1 and h 0. A grey pixel
    // has mx == mn and returns with hue and saturation 0.
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    const double mx = std::max({rf, gf, bf}), mn = std::min({rf, gf, bf});
    l = (mx + mn) * 0.5;
    if (mx == mn) {
        h = s = 0.0;
        return;
    }
    const double d = mx - mn;
    s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    // The +6 keeps hue non-negative when red is largest and blue beats green: (255, 0, 128) gives
    // (0 - 0.502) / 1 + 6 = 5.498, i.e. about 330 degrees after the scaling below.
    if (mx == rf)
        h = (gf - bf) / d + (gf < bf ? 6.0 : 0.0);
    else if (mx == gf)
        h = (bf - rf) / d + 2.0;
    else
        h = (rf - gf) / d + 4.0;
    h *= 60.0;
}

// t is a hue fraction moved by up to a third either way, so one wrap by 1 brings it back into
// 0..1. The result ramps from p up to q, holds q, then ramps back down to p.
double HueChannel(double p, double q, double t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// Inverse of ToHsl. Example: h 0, s 1, l 0.5 gives q 1 and p 0; red uses t 1/3 (returns q, 255),
// green t 0 (returns p, 0), blue t -1/3 wraps to 2/3 (returns p, 0), so the result is (255, 0, 0).
void FromHsl(double h, double s, double l, uint8_t *rgb) {
    if (s <= 0.0) {
        rgb[0] = rgb[1] = rgb[2] = ClampByteD(l * 255.0);
        return;
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s, p = 2.0 * l - q, t = h / 360.0;
    rgb[0] = ClampByteD(HueChannel(p, q, t + 1.0 / 3.0) * 255.0);
    rgb[1] = ClampByteD(HueChannel(p, q, t) * 255.0);
    rgb[2] = ClampByteD(HueChannel(p, q, t - 1.0 / 3.0) * 255.0);
}

// The values below which lowPct percent and above which highPct percent of
// the histogram lie.
void StretchBounds(const uint64_t *hist, uint64_t total, double lowPct, double highPct, int &lo, int &hi) {
    // lo climbs while the running count stays within lowCount, so it stops at the first level that
    // pushes the count past it. Example: total 100, lowPct 1 (count 1), hist[0] 0, hist[1] 1,
    // hist[2] 5 gives lo 2. With 0 percent, empty levels at the ends are still skipped; hi mirrors
    // this from 255 down.
    const double lowCount = total * std::clamp(lowPct, 0.0, 100.0) / 100.0;
    const double highCount = total * std::clamp(highPct, 0.0, 100.0) / 100.0;
    uint64_t seen = 0;
    lo = 0;
    while (lo < 255 && double(seen + hist[lo]) <= lowCount) seen += hist[lo++];
    seen = 0;
    hi = 255;
    while (hi > 0 && double(seen + hist[hi]) <= highCount) seen += hist[hi--];
}

void StretchTable(int lo, int hi, uint8_t *table) {
    for (int v = 0; v < 256; ++v) table[v] = hi > lo ? ClampByteD((v - lo) * 255.0 / (hi - lo)) : uint8_t(v);
}

// Equalisation table of one histogram into lo..hi.
void EqualizeTable(const uint64_t *hist, uint64_t total, int lo, int hi, uint8_t *table) {
    // cdfMin is the count of the lowest occupied level, so that level maps to lo and the highest
    // occupied level maps to hi. Example: two pixels at 10 and two at 20 give cdfMin 2; level 10
    // gets f 0 (lo), level 20 gets f (4 - 2) / (4 - 2) = 1 (hi).
    uint64_t cdfMin = 0;
    for (int v = 0; v < 256; ++v)
        if (hist[v]) {
            cdfMin = hist[v];
            break;
        }
    uint64_t cdf = 0;
    for (int v = 0; v < 256; ++v) {
        cdf += hist[v];
        // Also covers an empty histogram, where total and cdfMin are both 0 and the division below
        // would be by zero.
        if (total == cdfMin) {
            table[v] = uint8_t(v);  // a flat channel stays as it is
            continue;
        }
        const double f = cdf > cdfMin ? double(cdf - cdfMin) / double(total - cdfMin) : 0.0;
        table[v] = ClampByteD(lo + (hi - lo) * f);
    }
}

bool ValidTone(const uint8_t *image, int w, int h, int bpp, int stride) { return Valid8(image, w, h, bpp, stride); }

}  // namespace
}  // namespace islib

using namespace islib;

// Brightness is clamped to -1..1 and added as a fraction of full scale; contrast becomes a slope
// through the middle grey, so each level v maps to ((v/255 - 0.5) * slope + 0.5 + brightness) *
// 255. The flags argument is ignored.
int32_t IS3AdjustBrightnessContrast(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, double brightness, double contrast, int32_t flags) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || !std::isfinite(brightness) ||
        !std::isfinite(contrast))
        return 0;
    (void)flags;
    const double b = std::clamp(brightness, -1.0, 1.0);
    const double c = std::tan((std::clamp(contrast, -1.0, 0.999) + 1.0) * 0.7853981633974483);
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = ClampByteD(((v / 255.0 - 0.5) * c + 0.5 + b) * 255.0);
    ApplyTable(image, width, height, bytesPerPixel, stride, table, 7);
    return 1;
}

int32_t IS3AdjustGamma(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       double gamma, int32_t flags) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || !(gamma > 0.0) || gamma > 100.0) return 0;
    (void)flags;
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = ClampByteD(255.0 * std::pow(v / 255.0, 1.0 / gamma));
    ApplyTable(image, width, height, bytesPerPixel, stride, table, 7);
    return 1;
}

// Equalises the luma histogram, then moves every selected colour channel of a pixel by the same
// amount, table[l] - l. Example: luma 100 with table[100] 160 shifts (90, 100, 110) to (150, 160,
// 170), keeping channel differences except where clamping cuts them.
int32_t IS40_BrightnessHistogramEqualizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                              int32_t stride, int32_t low, int32_t high, int32_t channelMask) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride)) return 0;
    // Clamped but not ordered: a low above high makes the table run downward and inverts the
    // tones.
    const int lo = std::clamp(low, 0, 255), hi = std::clamp(high, 0, 255);
    uint64_t hist[256] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++hist[PixelLuma(image + RowOffset(y, stride) + size_t(x) * bytesPerPixel, bytesPerPixel)];
    uint8_t table[256];
    EqualizeTable(hist, uint64_t(width) * height, lo, hi, table);
    const int cc = ColourChannels(bytesPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            const int l = PixelLuma(p, bytesPerPixel), shift = table[l] - l;
            for (int c = 0; c < cc; ++c)
                if (ChannelOn(channelMask, c)) p[c] = ClampByte(p[c] + shift);
        }
    return 1;
}

// The bounds come from the luma histogram, but the one stretch table is applied to each colour
// channel independently; both reserved arguments are ignored.
int32_t IS40_BrightnessHistogramStretchImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                             int32_t stride, double lowPercent, double highPercent, int32_t reserved1,
                                             int32_t reserved2) {
    (void)reserved1;
    (void)reserved2;
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || !std::isfinite(lowPercent) ||
        !std::isfinite(highPercent))
        return 0;
    uint64_t hist[256] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++hist[PixelLuma(image + RowOffset(y, stride) + size_t(x) * bytesPerPixel, bytesPerPixel)];
    int lo, hi;
    StretchBounds(hist, uint64_t(width) * height, lowPercent, highPercent, lo, hi);
    uint8_t table[256];
    StretchTable(lo, hi, table);
    ApplyTable(image, width, height, bytesPerPixel, stride, table, 7);
    return 1;
}

// Each selected channel gets its own histogram and table. The mask 1 << c limits ApplyTable to
// that channel, so channels not yet processed are still unchanged when their histograms are built.
int32_t IS40_HistogramEqualizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, int32_t low, int32_t high, int32_t channelMask) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride)) return 0;
    const int lo = std::clamp(low, 0, 255), hi = std::clamp(high, 0, 255);
    for (int c = 0; c < ColourChannels(bytesPerPixel); ++c) {
        if (!ChannelOn(channelMask, c)) continue;
        uint64_t hist[256] = {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ++hist[image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c]];
        uint8_t table[256];
        EqualizeTable(hist, uint64_t(width) * height, lo, hi, table);
        ApplyTable(image, width, height, bytesPerPixel, stride, table, 1 << c);
    }
    return 1;
}

int32_t IS40_HistogramStretchImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                   double lowPercent, double highPercent, int32_t reserved, int32_t channelMask) {
    (void)reserved;
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || !std::isfinite(lowPercent) ||
        !std::isfinite(highPercent))
        return 0;
    // Same per-channel scheme as equalisation, with StretchBounds and StretchTable in place of the
    // equalisation table.
    for (int c = 0; c < ColourChannels(bytesPerPixel); ++c) {
        if (!ChannelOn(channelMask, c)) continue;
        uint64_t hist[256] = {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ++hist[image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c]];
        int lo, hi;
        StretchBounds(hist, uint64_t(width) * height, lowPercent, highPercent, lo, hi);
        uint8_t table[256];
        StretchTable(lo, hi, table);
        ApplyTable(image, width, height, bytesPerPixel, stride, table, 1 << c);
    }
    return 1;
}

// Only HSL lightness is stretched; hue and saturation pass through ToHsl and FromHsl unchanged.
// Needs at least three bytes per pixel.
int32_t IS3BrightnessHistogramStretchImageInHSL(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                                int32_t stride, double lowPercent, double highPercent,
                                                int32_t reserved) {
    (void)reserved;
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3 || !std::isfinite(lowPercent) ||
        !std::isfinite(highPercent))
        return 0;
    // Histogram of HSL lightness in levels: (max + min) / 2.
    uint64_t hist[256] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            // (max + min) / 2 in levels equals ToHsl's lightness times 255, truncated, so the bins
            // match the values rescaled below.
            ++hist[(std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 2];
        }
    int lo, hi;
    StretchBounds(hist, uint64_t(width) * height, lowPercent, highPercent, lo, hi);
    // A collapsed range leaves the image untouched and still reports success.
    if (hi <= lo) return 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            double h, s, l;
            ToHsl(p[0], p[1], p[2], h, s, l);
            // Example: lo 50, hi 200 and lightness 125 / 255 give (125 - 50) / 150 = 0.5.
            FromHsl(h, s, std::clamp((l * 255.0 - lo) / (hi - lo), 0.0, 1.0), p);
        }
    return 1;
}

// Per pixel, each of the three colour channels moves by a mix of the shadow, midtone and highlight
// settings weighted by the pixel's luma, plus the lightness setting. Each of the three arrays must
// hold at least three entries.
int32_t ISE40_AdjustImageColorBalance(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                      int32_t stride, const int32_t *shadows, const int32_t *midtones,
                                      const int32_t *highlights, int32_t lightness, int32_t preserveLuminosity) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3 || !shadows || !midtones ||
        !highlights)
        return 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            const int l0 = Luma(p[0], p[1], p[2]);
            const double l = l0 / 255.0;
            // Tonal weights (Bernstein polynomials, summing to 1).
            const double ws = (1.0 - l) * (1.0 - l), wm = 2.0 * l * (1.0 - l), wh = l * l;
            int v[3];
            for (int c = 0; c < 3; ++c) {
                // Settings are clamped to -100..100 and doubled, so the tonal part alone spans up
                // to ±200 levels; shadows[0] = 50 on a black pixel adds 100 to channel 0.
                const double shift =
                    2.0 * (ws * std::clamp(shadows[c], -100, 100) + wm * std::clamp(midtones[c], -100, 100) +
                           wh * std::clamp(highlights[c], -100, 100)) +
                    2.0 * std::clamp(lightness, -100, 100);
                v[c] = ClampByteD(p[c] + shift);
            }
            if (preserveLuminosity) {
                // d is the original luma minus the shifted pixel's luma, added to all three
                // channels; clamping can leave part of it unapplied.
                const int d = l0 - Luma(v[0], v[1], v[2]);
                for (int &c : v) c = ClampByte(c + d);
            }
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(v[c]);
        }
    return 1;
}

// colour holds channel 0 in its low byte, then channels 1 and 2. Luma 0..127 ramps from black to
// that colour, 128..255 from the colour to white; the +64 and +63 round the divisions.
int32_t ISE3DuotoneImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                         int32_t colour, int32_t flags) {
    (void)flags;
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3) return 0;
    const int col[3] = {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            const int l = Luma(p[0], p[1], p[2]);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(l < 128 ? (col[c] * l + 64) / 128 : col[c] + ((255 - col[c]) * (l - 128) + 63) / 127);
        }
    return 1;
}

int32_t IS3ModifyImageSaturation(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                 double factor) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3 || !std::isfinite(factor))
        return 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            const int l = Luma(p[0], p[1], p[2]);
            // Each channel's distance from the luma is scaled: factor 0 gives grey, 1 leaves the
            // pixel as is, negative values flip it through grey. Example: luma 100, channel 150,
            // factor 1.5 gives 175.
            for (int c = 0; c < 3; ++c) p[c] = ClampByteD(l + (p[c] - l) * factor);
        }
    return 1;
}

int32_t ISE3InvertImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                        int32_t flags) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride)) return 0;
    // Flag bit 0 extends inversion to every byte of the pixel, alpha included; otherwise only the
    // colour channels change.
    const int last = (flags & 1) ? bytesPerPixel : ColourChannels(bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        uint8_t *p = image + RowOffset(y, stride);
        for (int x = 0; x < width; ++x, p += bytesPerPixel)
            for (int c = 0; c < last; ++c) p[c] = uint8_t(255 - p[c]);
    }
    return 1;
}

int32_t ISE3PosterizeRGB(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t levels) {
    if (!ValidTone(image, width, height, 3, stride)) return 0;
    // Levels outside 2..256 fall back to 4.
    const int n = levels >= 2 && levels <= 256 ? levels : 4;
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        const int step = std::min(v * n / 256, n - 1);  // which of n equal bands
        // Each band maps to an evenly spaced output, rounded. Example with n 4: 0..63 give 0,
        // 64..127 give (255 + 1) / 3 = 85, 128..191 give 170, 192..255 give 255.
        table[v] = uint8_t((step * 255 + (n - 1) / 2) / (n - 1));
    }
    ApplyTable(image, width, height, 3, stride, table, 7);
    return 1;
}

int32_t ISE3SolarizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t flags) {
    (void)flags;
    if (!ValidTone(image, width, height, bytesPerPixel, stride)) return 0;
    uint8_t table[256];
    // Levels above 127 are mirrored, so 200 becomes 55 and 128 becomes 127; the output never
    // exceeds 127. Flags are ignored.
    for (int v = 0; v < 256; ++v) table[v] = uint8_t(v > 127 ? 255 - v : v);
    ApplyTable(image, width, height, bytesPerPixel, stride, table, 7);
    return 1;
}

int32_t ISE3ThresholdFilter(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            int32_t low, int32_t high, int32_t channelMask) {
    if (!ValidTone(image, width, height, bytesPerPixel, stride)) return 0;
    const int cc = ColourChannels(bytesPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            const int l = PixelLuma(p, bytesPerPixel);
            // The luma band is inclusive at both ends and not clamped: low above high turns every
            // selected channel to 0, and low <= 0 with high >= 255 turns them all to 255.
            const uint8_t v = (l >= low && l <= high) ? 255 : 0;
            for (int c = 0; c < cc; ++c)
                if (ChannelOn(channelMask, c)) p[c] = v;
        }
    return 1;
}

int32_t ISE3AdjustTint(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       int32_t hueShift, int32_t flags) {
    (void)flags;
    if (!ValidTone(image, width, height, bytesPerPixel, stride) || bytesPerPixel < 3) return 0;
    // The C++ remainder keeps the sign, so -30 stays -30 and 390 becomes 30; the two tests below
    // bring the result back into 0..360, e.g. 350 + 30 = 380 becomes 20.
    const double shift = double(hueShift % 360);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = image + RowOffset(y, stride) + size_t(x) * bytesPerPixel;
            double h, s, l;
            ToHsl(p[0], p[1], p[2], h, s, l);
            // Grey pixels have no hue to turn and are left byte for byte.
            if (s <= 0.0) continue;
            h += shift;
            if (h >= 360.0) h -= 360.0;
            if (h < 0.0) h += 360.0;
            FromHsl(h, s, l, p);
        }
    return 1;
}

int32_t ISE3WatercolorTintRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                              int32_t dstStride, double amount, int32_t flags) {
    // Both images are three bytes per pixel; amount must be zero or more (NaN fails) and above 1
    // acts as 1. Running out of memory while packing or blurring returns 0 through Guarded.
    if (!Valid8(src, width, height, 3, srcStride) || !Valid8(dst, width, height, 3, dstStride) || !(amount >= 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, 3, srcStride);
        Packed soft;
        GaussianBlurPacked(in, soft, 2.0);
        Packed out = in;
        const double a = std::min(amount, 1.0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double v[3];
                for (int c = 0; c < 3; ++c) v[c] = soft.at(x, y, c);
                // Stronger pigment: saturation x 1.3 around the luma.
                const double l = Luma(int(v[0]), int(v[1]), int(v[2]));
                // Example: luma 100 and channel 150 give 100 + 50 * 1.3 = 165.
                for (double &c : v) c = l + (c - l) * 1.3;
                if (flags & 1)  // wash: a quarter of the way to the white paper
                    for (double &c : v) c += (255.0 - c) * 0.25;
                if (flags & 2) {  // pigment pooling: darken by the edge strength
                    auto L = [&](int dx, int dy) {
                        return double(Luma(soft.clampAt(x + dx, y + dy, 0), soft.clampAt(x + dx, y + dy, 1),
                                           soft.clampAt(x + dx, y + dy, 2)));
                    };
                    // Sobel gradients of the blurred luma; e is half the gradient magnitude capped
                    // at 255, and half of e darkens the pixel, so a flat area gains no darkening
                    // and the strongest edges lose 127.5 levels.
                    const double gx = L(1, -1) + 2 * L(1, 0) + L(1, 1) - L(-1, -1) - 2 * L(-1, 0) - L(-1, 1);
                    const double gy = L(-1, 1) + 2 * L(0, 1) + L(1, 1) - L(-1, -1) - 2 * L(0, -1) - L(1, -1);
                    const double e = std::min(255.0, std::sqrt(gx * gx + gy * gy) * 0.5);
                    for (double &c : v) c -= e * 0.5;
                }
                for (int c = 0; c < 3; ++c) {
                    const double o = in.at(x, y, c);
                    // Blends the original toward the filtered value by a: 0 keeps the source, 1
                    // takes the filtered colour.
                    out.px[size_t(y) * out.stride() + size_t(x) * 3 + c] =
                        ClampByteD(o + (std::clamp(v[c], 0.0, 255.0) - o) * a);
                }
            }
        UnpackImage(out, dst, dstStride);
    });
}

// means must hold four doubles: all four are zeroed whatever the pixel size, and channels the mask
// leaves out stay 0. Sums run in 64-bit integers.
int32_t ISE40_FindImageMean(const uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            double *means, int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || !means) return 0;
    for (int c = 0; c < 4; ++c) means[c] = 0.0;
    for (int c = 0; c < bytesPerPixel; ++c) {
        if (!ChannelOn(channelMask, c)) continue;
        uint64_t s = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) s += image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c];
        means[c] = double(s) / (double(width) * height);
    }
    return 1;
}

// Population standard deviation (divided by n, not n - 1); max(0, …) keeps rounding from giving a
// negative variance. Example: one pixel at 0 and one at 255 give 32512.5 - 16256.25 = 16256.25,
// whose root is 127.5.
int32_t ISE40_FindImageStandardDeviation(const uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                         int32_t stride, double *deviations, int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride) || !deviations) return 0;
    for (int c = 0; c < 4; ++c) deviations[c] = 0.0;
    const double n = double(width) * height;
    for (int c = 0; c < bytesPerPixel; ++c) {
        if (!ChannelOn(channelMask, c)) continue;
        uint64_t s = 0, s2 = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint64_t v = image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c];
                s += v;
                s2 += v * v;
            }
        const double m = double(s) / n;
        deviations[c] = std::sqrt(std::max(0.0, double(s2) / n - m * m));
    }
    return 1;
}

// For each selected channel, a pixel is multiplied by gain only where its local window mean is at
// most k0 times the global mean and the window's deviation lies between k1 and k2 times the global
// deviation; every other pixel is copied unchanged. globalMean and globalDeviation are read at
// each selected channel index.
int32_t ISE40_LocalHistogramEnhancement(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                        int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size,
                                        const double *globalMean, const double *globalDeviation, double k0, double k1,
                                        double k2, double gain, int32_t channelMask) {
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || !globalMean || !globalDeviation || size < 1 ||
        size > 255 || !std::isfinite(gain))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed out = in;
        // Window offsets: size 3 gives -1..1, size 4 gives -1..2, so even windows lean right and
        // down.
        const int lo = -(size - 1) / 2, hi = size / 2;
        const double count = double(size) * size;
        for (int c = 0; c < bytesPerPixel; ++c) {
            if (!ChannelOn(channelMask, c)) continue;
            const double M = globalMean[c], D = globalDeviation[c];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    double s = 0.0, s2 = 0.0;
                    for (int dy = lo; dy <= hi; ++dy)
                        for (int dx = lo; dx <= hi; ++dx) {
                            // All windows read from in, so pixels already changed do not feed
                            // later windows; positions outside the image are read through clampAt.
                            const double v = in.clampAt(x + dx, y + dy, c);
                            s += v;
                            s2 += v * v;
                        }
                    const double m = s / count, sd = std::sqrt(std::max(0.0, s2 / count - m * m));
                    if (m <= k0 * M && sd >= k1 * D && sd <= k2 * D)
                        out.px[size_t(y) * out.stride() + size_t(x) * bytesPerPixel + c] =
                            ClampByteD(gain * in.at(x, y, c));
                }
        }
        UnpackImage(out, dst, dstStride);
    });
}
