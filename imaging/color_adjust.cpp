// HSL and HSV adjustments: convert each pixel, shift the hue (one correction
// each way keeps it in 0..360), add the changes, clamp, convert back.
#include "imaging/color_adjust.h"

#include <algorithm>

#include "core/color.h"

namespace {

inline double Clamp01(double v) { return v > 1.0 ? 1.0 : (v < 0.0 ? 0.0 : v); }

inline double ShiftHue(double h, int shift) {
    h += shift;
    if (h > 360.0) h -= 360.0;
    if (h < 0.0) h += 360.0;
    return h;
}

template <bool kHsv>
void Adjust(uint8_t *pixels, int width, int height, int hueShift, int saturationChange, int thirdChange) {
    if (pixels == nullptr || height <= 0 || width <= 0) return;
    // Converted to single precision once, as the adjustment's own step sizes.
    const float S = static_cast<float>(saturationChange * 0.01);
    const float L = static_cast<float>(thirdChange * 0.01);
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t *p = pixels + 4 * i;
        double h, s, l;
        if (kHsv)
            RgbToHsv(p[0], p[1], p[2], h, s, l);
        else
            RgbToHsl(p[0], p[1], p[2], h, s, l);
        const bool achromatic = p[0] == p[1] && p[1] == p[2];
        if (achromatic) {
            h = 0.0;
            s = 0.0;
        } else {
            h = ShiftHue(h, hueShift);
            s = Clamp01(s + S);
        }
        l = Clamp01(l + L);
        // Lightness 0 or 1 is black or white whatever the saturation; the
        // achromatic conversion gives that exactly, where the chromatic one can
        // land a rounding step below 1 (254 instead of 255).
        if (!kHsv && (l == 0.0 || l == 1.0)) s = 0.0;
        if (kHsv)
            HsvToRgb(h, s, l, p[0], p[1], p[2]);
        else
            HslToRgb(h, s, l, p[0], p[1], p[2]);
    }
}

}  // namespace

void ProcessBufferHSLAdjust(uint8_t *pixels, int width, int height, int hueShift, int saturationChange,
                            int lightnessChange) {
    Adjust<false>(pixels, width, height, hueShift, saturationChange, lightnessChange);
}

void ProcessBufferHSVAdjust(uint8_t *pixels, int width, int height, int hueShift, int saturationChange,
                            int valueChange) {
    Adjust<true>(pixels, width, height, hueShift, saturationChange, valueChange);
}
