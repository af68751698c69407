// The effect catalogue: the table of named effects and the processing paths
// that run their core operations on the processing buffers.
//
// Parameter arithmetic: Pn = An x 0.1 in single precision; every expression
// on it is evaluated in double precision and turned into an integer by
// truncation toward zero (Trunc, which also holds values beyond the 32-bit
// range at its ends so that extreme sliders cannot overflow).
#include "imaging/effect_catalogue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_formats.h"
#include "core/pixel_transfer.h"
#include "imaging/color_adjust.h"
#include "imaging/library/imaging_library.h"
#include "imaging/library/isl.h"
#include "imaging/own_filters.h"
#include "imaging/processing_buffers.h"
#include "imaging/warps.h"

namespace {

// trunc(v), held to the 32-bit range; NaN gives 0.
inline int32_t Trunc(double v) {
    // NaN is the only value not equal to itself; returning 0 keeps it out of the cast, which has
    // no defined result for NaN.
    if (!(v == v)) return 0;
    // Each end is held before the cast: 3e9 gives INT_MAX and −3e9 gives INT_MIN, where the cast
    // alone would have no defined result.
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int32_t>(v);
}

// ---- Layer and buffer steps shared by the paths -------------------------------------------

int Stride4(const EffectCall &c) { return c.W * 4; }
// Three bytes per pixel for the 24-bit buffers: W 640 gives a stride of 1920.
int Stride3(const EffectCall &c) { return c.W * 3; }

// TSY_IPLUpdateSrcBuffer32: src refilled from the current layer.
void RefreshSrc(const EffectCall &c, EffectBuffers &b) {
    (void)c;
    (void)b;
    // Both arguments are unused. The refill names no buffer, and b.src is the engine's
    // IPLSrcBuffer32, set in RunEffectRow.
    IPLUpdateSrcBuffer32();
}

// TSY_LoadRGBA32Layer over the whole current layer, mask flag 1. The layer
// rectangle is clipped to the canvas-sized buffer, which holds no more.
void LoadWholeLayer(const EffectCall &c, const uint8_t *buf) {
    // A current layer without pixels loads nothing.
    const LayerSlot *slot = SlotWithPixels(g_engine.currentLayer);
    if (slot == nullptr) return;
    // Example: an 800 × 600 layer on a 640 × 480 canvas loads 640 × 480 from the buffer's
    // top-left; a smaller layer loads only its own size.
    LoadRGBA32Layer(buf, Stride4(c), g_engine.currentLayer, 0, 0, std::min(slot->width, c.W),
                    std::min(slot->height, c.H), 1);
}

// Writes one grey plane into all three channels of an RGB24 image.
int GreyToRGB24(const EffectCall &c, const uint8_t *plane, uint8_t *rgb) {
    // The same plane in all three slots gives r = g = b for each pixel.
    const uint8_t *planes[3] = {plane, plane, plane};
    return IS3CombineImageChannels(planes, c.W, c.H, 3, c.W, rgb, Stride3(c));
}

// W × H zero bytes, one per pixel, with row stride W. A failed allocation throws std::bad_alloc,
// which RunEffectRow catches.
std::vector<uint8_t> Plane(const EffectCall &c) { return std::vector<uint8_t>(size_t(c.W) * size_t(c.H)); }

// ---- Own-path cores -----------------------------------------------------------------------

int Glow(const EffectCall &c, EffectBuffers &b, bool inner) {
    // Glows run on the own path, which refreshes nothing, so src is refilled here first. The inner
    // glow then scales alpha by mask and texture coverage before the glow is drawn.
    RefreshSrc(c, b);
    if (inner) AdjustRGBA32ByMaskAndTexture(b.src, c.W, c.H);
    // 2.559 maps 0..100 to 0..255: P 100 gives 255.9, truncated to 255, and P 50 gives 127.
    const int r = Trunc(c.P(3) * 2.559), g = Trunc(c.P(4) * 2.559), bl = Trunc(c.P(5) * 2.559);
    // Size is trunc(P6) in pixels and strength is P7 as a fraction; the two trailing zeros are
    // passed as they stand.
    const int ok = inner
                       ? ISE40_InnerGlowRGBA(b.src, c.W, c.H, Stride4(c), Trunc(c.P(6)), c.P(7) * 0.01, r, g, bl, 0, 0)
                       : ISE40_OuterGlowRGBA(b.src, c.W, c.H, Stride4(c), Trunc(c.P(6)), c.P(7) * 0.01, r, g, bl, 0, 0);
    // The layer is written only when the glow succeeded.
    if (ok) LoadWholeLayer(c, b.src);
    return ok;
}

// Colour balance triple: the three shifts when its switch is exactly 1.
void BalanceTriple(const EffectCall &c, int switchArg, int32_t *t) {
    const bool on = c.lo(switchArg) == 1;
    // P 50 gives 0, P 0 gives −50 and P 100 gives 50. A switch other than exactly 1 (2, say)
    // leaves the whole triple at zero.
    t[0] = on ? Trunc(c.P(3) - 50) : 0;
    t[1] = on ? Trunc(c.P(4) - 50) : 0;
    t[2] = on ? Trunc(c.P(5) - 50) : 0;
}

// src -> dst, 4 bytes per pixel, of a window filter of size trunc(P3 x 0.2).
using WindowFilterFn = int32_t (*)(const uint8_t *, int32_t, int32_t, int32_t, int32_t, uint8_t *, int32_t, int32_t,
                                   int32_t);
// One core per window filter, chosen at compile time. Both buffers use 4 bytes per pixel and one
// stride; P3 100 gives a window size of 20, and P3 4 gives 0.
template <WindowFilterFn Fn>
int WindowCore(const EffectCall &c, EffectBuffers &b) {
    return Fn(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), Trunc(c.P(3) * 0.2), 15);
}

int BilateralCore(const EffectCall &c, EffectBuffers &b) {
    // Example: P3 3 gives 3 when lo(A11) is 1, but otherwise gives 0.6, truncated to 0 and raised
    // to 1. The amount never drops below 0.1.
    const int radius = c.lo(11) == 1 ? std::max(1, Trunc(c.P(3))) : std::max(1, Trunc(c.P(3) * 0.2));
    return is5_BilateralFilterImage(b.src24, c.W, c.H, 3, Stride3(c), b.dst24, Stride3(c), radius, 0,
                                    std::max(0.1, c.P(4) * 0.25), 263);
}

// Red sits in the low byte: P3 100 with P4 0 and P5 0 gives 255, and P4 100 alone gives 255 × 256
// = 65280. The result works on src in place.
int DuotoneCore(const EffectCall &c, EffectBuffers &b) {
    // Packed in unsigned arithmetic: sliders beyond their range wrap.
    const int32_t colour = int32_t(uint32_t(Trunc(c.P(3) * 2.559)) + 256u * uint32_t(Trunc(c.P(4) * 2.559)) +
                                   65536u * uint32_t(Trunc(c.P(5) * 2.559)));
    return ISE3DuotoneImage(b.src, c.W, c.H, 4, Stride4(c), colour, 0);
}

int UnsharpCore(const EffectCall &c, EffectBuffers &b) {
    // Sliders give 1 .. 10 passes; values beyond the slider are held at 100
    // so that a stray argument cannot keep the host busy for hours.
    const int passes = std::clamp(Trunc(c.P(6) * 0.1), 1, 100);
    const size_t bytes = size_t(c.W) * size_t(c.H) * 3;
    for (int i = 0; i < passes; ++i) {
        // The threshold is on the 0..255 scale of the colour sliders, the amount is P4 as a
        // fraction, and the radius runs from 0.2 at P5 0 to 4.2 at P5 100.
        IS3UnsharpMaskImage(b.src24, c.W, c.H, 3, Stride3(c), b.dst24, Stride3(c), Trunc(c.P(3) * 2.559), c.P(4) * 0.01,
                            c.P(5) * 0.04 + 0.2, 7);
        // The result is copied back so that the next pass sharpens the last one. After the loop
        // both buffers hold the final pass, which the path loads from dst24.
        std::memcpy(b.src24, b.dst24, bytes);
    }
    // Always 1: the pass results are not checked, so the path always loads dst24.
    return 1;
}

// ---- Cores of the table rows ----------------------------------------------------------------

int BlurCore(const EffectCall &c, EffectBuffers &b) {
    // The strength is trunc(P3) directly, 0..100 for the usual slider range.
    return IS3BlurImage(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), Trunc(c.P(3)), 15);
}

int BlurMoreCore(const EffectCall &c, EffectBuffers &b) {
    // The radius is P3 × 0.2 truncated (P3 100 gives 20), and the amount is P4 as a fraction.
    return ISE40_BlurImage(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), Trunc(c.P(3) * 0.2), c.P(4) * 0.01, 15);
}

int GaussianBlurCore(const EffectCall &c, EffectBuffers &b) {
    // Mode 0: P3 50 gives sigma 20.6. Any other mode scales with the larger side: P3 50 on 640 ×
    // 480 gives 50 × 0.01 × 640 × 0.05 = 16.
    const double sigma = c.lo(11) == 0 ? c.P(3) * 0.4 + 0.6 : c.P(3) * 0.01 * double(std::max(c.W, c.H)) * 0.05;
    return is5_GaussianBlurImage(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), sigma, 271);
}

int MotionBlurCore(const EffectCall &c, EffectBuffers &b) {
    // The angle is in degrees: P3 0 gives −180, 50 gives 0 and 100 gives 180. The distance at P4
    // 100 is 20.
    return ISE3MotionBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), c.P(3) * 0.01 * 360 - 180, c.P(4) * 0.2,
                          Trunc(c.P(5)), 0);
}

int MotionBlur2Core(const EffectCall &c, EffectBuffers &b) {
    // The same degree angle times 0.0174532925 gives radians: P3 75 gives 90 degrees, about
    // 1.5708. The length runs from 2 to 22.
    return is5_MotionBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), (c.P(3) * 0.01 * 360 - 180) * 0.0174532925,
                          c.P(4) * 0.2 + 2, 15);
}

int RadialBlurCore(const EffectCall &c, EffectBuffers &b) {
    // Radial and zoom blurs share ISE3MotionBlur with angle 0 and differ only in the last
    // argument, 1 here and 2 for zoom.
    return ISE3MotionBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), 0, c.P(3) * 0.2, Trunc(c.P(4)), 1);
}

int RadialBlur2Core(const EffectCall &c, EffectBuffers &b) {
    // The centre is a percentage of the canvas: P5 50 on W 200 gives x 100. P3 100 gives an angle
    // argument of about 0.278.
    return is5_RadialBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), c.P(3) * 0.0027777778, c.P(4) * 0.01,
                          Trunc(c.P(5) * 0.01 * c.W), Trunc(c.P(6) * 0.01 * c.H), 15);
}

int ZoomBlurCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3MotionBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), 0, c.P(3) * 0.2, Trunc(c.P(4)), 2);
}

int ZoomBlur2Core(const EffectCall &c, EffectBuffers &b) {
    // The amount is P3 as a fraction, and the centre is found as for Radial Blur 2: P4 25 on W 400
    // gives x 100.
    return is5_ZoomBlur(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), c.P(3) * 0.01, Trunc(c.P(4) * 0.01 * c.W),
                        Trunc(c.P(5) * 0.01 * c.H), 15);
}

int DespeckleCore(const EffectCall &c, EffectBuffers &b) {
    return IS3DespeckleImage(b.src, c.W, c.H, 4, Stride4(c), 7);
}

int DustAndScratchesCore(const EffectCall &c, EffectBuffers &b) {
    // The threshold falls as P4 rises: P4 0 gives 255, and P4 100 gives −0.9, truncated toward
    // zero to 0. The radius is at least 2.
    return ISE3DustAndScratches(b.src24, c.W, c.H, 3, Stride3(c), b.dst24, Stride3(c), std::max(2, Trunc(c.P(3))),
                                Trunc(255 - c.P(4) * 2.559), c.P(5) * 0.01, 7);
}

int DeinterlaceCore(const EffectCall &c, EffectBuffers &b) {
    // Only lo(A11) = 0 selects mode 5; every other value selects 1.
    return IS3Deinterlace(b.src, c.W, c.H, 4, Stride4(c), c.lo(11) == 0 ? 5 : 1);
}

int BrightnessAndContrastCore(const EffectCall &c, EffectBuffers &b) {
    // Both map 0..100 to −1..1: P 50 gives 0, P 0 gives −1 and P 100 gives 1.
    return IS3AdjustBrightnessContrast(b.src, c.W, c.H, 4, Stride4(c), c.P(3) * 0.02 - 1, c.P(4) * 0.02 - 1, 1);
}

int GammaCore(const EffectCall &c, EffectBuffers &b) {
    // P3 50 gives gamma 1.0, and P3 0 gives 0.
    return IS3AdjustGamma(b.src, c.W, c.H, 4, Stride4(c), c.P(3) * 0.02, 0);
}

int HistogramEqualizeCore(const EffectCall &c, EffectBuffers &b) {
    // Both limits are on the 0..255 scale: P3 10 gives 25, and P4 90 gives 230.
    return IS40_BrightnessHistogramEqualizeImage(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 2.559),
                                                 Trunc(c.P(4) * 2.559), 15);
}

int HistogramStretchCore(const EffectCall &c, EffectBuffers &b) {
    // P3 and P4 go through as doubles, without truncation.
    return IS40_BrightnessHistogramStretchImage(b.src, c.W, c.H, 4, Stride4(c), c.P(3), c.P(4), 0, 0);
}

int HistogramEqualizePHASEDOUTCore(const EffectCall &c, EffectBuffers &b) {
    return IS40_HistogramEqualizeImage(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 2.559), Trunc(c.P(4) * 2.559),
                                       15);
}

int HistogramStretchPHASEDOUTCore(const EffectCall &c, EffectBuffers &b) {
    return IS40_HistogramStretchImage(b.src, c.W, c.H, 4, Stride4(c), c.P(3), c.P(4), 0, 15);
}

int BrightnessHistogramStretchHSLCore(const EffectCall &c, EffectBuffers &b) {
    return IS3BrightnessHistogramStretchImageInHSL(b.src, c.W, c.H, 4, Stride4(c), c.P(3), c.P(4), 0);
}

int ColorizeScript(const EffectCall &c, ScriptValue *v) {
    // Writes parameter and value pairs into v and returns how many there are; RunScript then sets
    // them on the effect, so its array must hold them all.
    v[0] = {3, Trunc(c.P(3) * 2.559)};
    v[1] = {4, Trunc(c.P(4) * 2.559)};
    v[2] = {5, Trunc(c.P(5) * 2.559)};
    return 3;
}

int AdjustColorBalanceCore(const EffectCall &c, EffectBuffers &b) {
    // Shadows, midtones and highlights take the same P3..P5 shifts, each switched on by its own
    // flag in A11, A12 and A13.
    int32_t s[3], m[3], h[3];
    BalanceTriple(c, 11, s);
    BalanceTriple(c, 12, m);
    BalanceTriple(c, 13, h);
    return ISE40_AdjustImageColorBalance(b.src, c.W, c.H, 4, Stride4(c), s, m, h, Trunc(c.P(6) - 50), 0);
}

int AdjustHSLCore(const EffectCall &c, EffectBuffers &b) {
    // Hue P3 50 gives 0, and P3 0 gives −180. The changes from P4 and P5 run −100..100 percent,
    // with P 75 giving 50.
    ProcessBufferHSLAdjust(b.src, c.W, c.H, Trunc(c.P(3) * 3.6 - 180), Trunc(c.P(4) * 2 - 100),
                           Trunc(c.P(5) * 2 - 100));
    // Always 1, since the adjustment returns no result.
    return 1;
}

int AdjustHSVCore(const EffectCall &c, EffectBuffers &b) {
    ProcessBufferHSVAdjust(b.src, c.W, c.H, Trunc(c.P(3) * 3.6 - 180), Trunc(c.P(4) * 2 - 100),
                           Trunc(c.P(5) * 2 - 100));
    return 1;
}

int GrayscaleCore(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> plane = Plane(c);
    // dst24 exists only because RunThreeChannel allocated it for the own path. A missing buffer or
    // a failed conversion ends with 0, and nothing is loaded.
    if (!b.dst24 || !IS3ImageToGrayScale8Bit(b.src, c.W, c.H, 4, Stride4(c), plane.data(), c.W, 0)) return 0;
    if (!GreyToRGB24(c, plane.data(), b.dst24)) return 0;
    // Loaded here because RunThreeChannel skips the load for own-path rows.
    LoadRGB24(b.dst24, Stride3(c), 1);
    return 1;
}

int HyperSaturationCore(const EffectCall &c, EffectBuffers &b) {
    // p[3] is compared as stored, in single precision. Both branches give 1 at P3 50; P3 100 gives
    // 10, and P3 0 gives −10.
    const double s = c.p[3] > 50.0f ? (c.P(3) - 50) * 0.02 * 9 + 1 : c.P(3) * 0.02 * 11 - 10;
    return IS3ModifyImageSaturation(b.src, c.W, c.H, 4, Stride4(c), s);
}

int NegativeCore(const EffectCall &c, EffectBuffers &b) { return ISE3InvertImage(b.src24, c.W, c.H, 3, Stride3(c), 0); }

int PosterizeCore(const EffectCall &c, EffectBuffers &b) { return ISE3PosterizeRGB(b.src24, c.W, c.H, Stride3(c), 0); }

int SolarizeCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3SolarizeImage(b.src24, c.W, c.H, 3, Stride3(c), 0);
}

int ThresholdCore(const EffectCall &c, EffectBuffers &b) {
    // 2.55 here, not 2.559: P 50 gives 127.5, truncated to 127.
    return ISE3ThresholdFilter(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 2.55), Trunc(c.P(4) * 2.55), 15);
}

int TintCore(const EffectCall &c, EffectBuffers &b) {
    // The hue shift maps like Motion Blur's angle: P3 0 gives −180, and 50 gives 0.
    return ISE3AdjustTint(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 0.01 * 360 - 180), 0);
}

int WatercolorTintCore(const EffectCall &c, EffectBuffers &b) {
    // Bit 0 comes from lo(A11) = 1 and bit 1 from lo(A12) = 1. Both on gives 3, and a switch of 2
    // counts as off.
    const int flags = (c.lo(11) == 1 ? 1 : 0) + (c.lo(12) == 1 ? 2 : 0);
    return ISE3WatercolorTintRGB(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), c.P(3) * 0.01, flags);
}

int HDRICore(const EffectCall &c, EffectBuffers &b) {
    double mean[4], deviation[4];
    // The per-channel mean and deviation of src are taken first; if either fails, 0 is returned
    // before dst is touched.
    if (!ISE40_FindImageMean(b.src, c.W, c.H, 4, Stride4(c), mean, 15)) return 0;
    if (!ISE40_FindImageStandardDeviation(b.src, c.W, c.H, 4, Stride4(c), deviation, 15)) return 0;
    return ISE40_LocalHistogramEnhancement(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), 3, mean, deviation,
                                           c.P(3) * 0.01, c.P(4) * 0.001, c.P(5) * 0.01, c.P(6) * 0.05, 15);
}

int AddGaussianNoiseCore(const EffectCall &c, EffectBuffers &b) {
    // The amount goes through Trunc before widening, so it is a whole number: P3 0.25 gives 50.0.
    return ISE3AddGaussianNoise(b.src, c.W, c.H, 4, Stride4(c), double(Trunc(c.P(3) * 200)), 0.0, c.lo(11), 7);
}

int AddNegativeExponentialNoiseCore(const EffectCall &c, EffectBuffers &b) {
    // Unlike Gaussian and uniform noise, the amount stays an integer, and no second value is
    // passed.
    return ISE3AddNegativeExpNoise(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 200), c.lo(11), 7);
}

int AddRayleighNoiseCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3AddRayleighNoise(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 200), c.lo(11), 7);
}

int AddUniformNoiseCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3AddUniformNoise(b.src, c.W, c.H, 4, Stride4(c), Trunc(c.P(3) * 200), 0.0, c.lo(11), 7);
}

int ColorNoiseCore(const EffectCall &c, EffectBuffers &b) {
    // colour is the packed A17 + 256 × A18 + 65536 × A19; A9 is passed as it stands.
    return ISE3GenerateColoredNoise(b.src24, c.W, c.H, Stride3(c), c.colour, Trunc(c.P(3)), c.a[9]);
}

int HugoNoiseCore(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> plane = Plane(c);
    // The plane starts zeroed. The scale is 2 at P3 0 and 6 at P3 100. As P4 and P5 go from 0 to
    // 100, the second argument runs from 10 down to 0 and the third from 1 down to 0.
    if (!ISE3GenerateHugoNoise(plane.data(), c.W, c.H, c.W, Trunc(c.P(3) * 0.04 + 2), 10 - c.P(4) * 0.1,
                               1 - c.P(5) * 0.01))
        return 0;
    // src24 is not read. The result is the grey plane copied into dst24, which RunThreeChannel
    // then loads.
    return GreyToRGB24(c, plane.data(), b.dst24);
}

int PerlinNoiseCore(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> plane = Plane(c);
    // P3 0 gives 1, and P3 100 gives 0.
    if (!ISE3GeneratePerlinNoise(plane.data(), c.W, c.H, c.W, 1 - c.P(3) * 0.01)) return 0;
    return GreyToRGB24(c, plane.data(), b.dst24);
}

int SharpenCore(const EffectCall &c, EffectBuffers &b) {
    // src24 stays unchanged; the path loads dst24.
    return IS3SharpenImage(b.src24, c.W, c.H, 3, Stride3(c), b.dst24, Stride3(c), Trunc(c.P(3)), 7);
}

int SharpenMoreCore(const EffectCall &c, EffectBuffers &b) {
    // The radius is P3 × 0.1 truncated (P3 100 gives 10), and the amount is P4 as a fraction.
    return ISE3SharpenImage(b.src24, c.W, c.H, 3, Stride3(c), b.dst24, Stride3(c), Trunc(c.P(3) * 0.1), c.P(4) * 0.01,
                            7);
}

int EdgeScript(const EffectCall &c, ScriptValue *v) {
    // Parameter 3 takes the 0..255 scale; parameters 4 and 5 take P4 and P5 truncated as they
    // stand.
    v[0] = {3, Trunc(c.P(3) * 2.559)};
    v[1] = {4, Trunc(c.P(4))};
    v[2] = {5, Trunc(c.P(5))};
    return 3;
}

int Edge2Core(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> grey = Plane(c), edges = Plane(c);
    // Edges are found on a grey copy of src24. The two planes are separate, so the detector reads
    // one and writes the other.
    if (!IS3ImageToGrayScale8Bit(b.src24, c.W, c.H, 3, Stride3(c), grey.data(), c.W, 0)) return 0;
    // As P3, P4 and P5 go from 0 to 100, the first argument runs 0.6..2.4, the second 0.2..0.5 and
    // the third 0..0.18.
    if (!ISE3CannyEdgeDetector(grey.data(), c.W, c.H, c.W, edges.data(), c.W, c.P(3) * 1.8 * 0.01 + 0.6,
                               c.P(4) * 0.3 * 0.01 + 0.2, c.P(5) * 0.3 * 0.01 * 0.6))
        return 0;
    return GreyToRGB24(c, edges.data(), b.dst24);
}

int BumpScript(const EffectCall &c, ScriptValue *v) {
    // P3 100 gives 256 (255.9 + 1), one more than the 0..255 scale used elsewhere. P5 0 gives −25,
    // and P5 100 gives 25.
    v[0] = {3, Trunc(c.P(3) * 2.559 + 1)};
    v[1] = {4, Trunc(c.P(4) * 0.5 + 1)};
    v[2] = {5, Trunc(c.P(5) * 0.5 - 25)};
    return 3;
}

int EmbossCore(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> grey = Plane(c);
    if (!IS3ImageToGrayScale8Bit(b.src24, c.W, c.H, 3, Stride3(c), grey.data(), c.W, 0)) return 0;
    // For the azimuth, P3 × 3.6 is degrees, × 0.0027… turns it into a fraction of a turn, and ×
    // 6.28 into roughly radians; P3 50 gives about 3.14. The elevation uses half that factor, so
    // P4 100 gives about 3.14.
    return IS3EmbossRGB(grey.data(), c.W, c.H, c.W, c.P(3) * 3.6 * 0.002777777777777778 * 6.28,
                        c.P(4) * 3.6 * 0.002777777777777778 * 3.14, Trunc(c.P(5) * 0.5), b.src24, Stride3(c), b.dst24,
                        Stride3(c));
}

int Emboss2Script(const EffectCall &c, ScriptValue *v) {
    v[0] = {3, Trunc(c.P(3) * 2.559 + 1)};
    // P4 100 gives 360, and P5 100 gives 180. Parameter 7 takes P6 as it stands, skipping 6.
    v[1] = {4, Trunc(c.P(4) * 3.6)};
    v[2] = {5, Trunc(c.P(5) * 1.8)};
    v[3] = {7, Trunc(c.P(6))};
    return 4;
}

int BevelCore(const EffectCall &c, EffectBuffers &b) {
    // m is half the smaller side: W 200 and H 100 give 50, so P3 40 gives width 20 when lo(A11) is
    // non-zero. Otherwise P3 is the width in pixels.
    const int m = std::min(c.W, c.H) / 2;
    const int w = c.lo(11) != 0 ? Trunc(c.P(3) * 0.01 * m) : Trunc(c.P(3));
    // Each colour-like argument is truncated first and then passed as a double; P8 100 gives 500.
    return ISE3ShadeBevelEdge(b.src24, c.W, c.H, Stride3(c), w, 3, 0, double(Trunc(c.P(4) * 2.559)),
                              double(Trunc(c.P(5) * 2.559)), double(Trunc(c.P(6) * 2.559)),
                              double(Trunc(c.P(7) * 2.559)), double(Trunc(c.P(8) * 5)));
}

int FingerprintCore(const EffectCall &c, EffectBuffers &b) {
    std::vector<uint8_t> grey = Plane(c), print = Plane(c);
    // Reads src, the 32-bit buffer, which this path does not refresh; it holds whatever the last
    // step left there.
    if (!IS3ImageToGrayScale8Bit(b.src, c.W, c.H, 4, Stride4(c), grey.data(), c.W, 0)) return 0;
    // trunc(P3) is widened back to a double, and P4 100 gives 10.
    if (!ISE3Fingerprint(grey.data(), c.W, c.H, c.W, print.data(), c.W, double(Trunc(c.P(3))), Trunc(c.P(4) * 0.1),
                         c.lo(11)))
        return 0;
    return GreyToRGB24(c, print.data(), b.dst24);
}

int GlowInnerCore(const EffectCall &c, EffectBuffers &b) { return Glow(c, b, true); }

int GlowOuterCore(const EffectCall &c, EffectBuffers &b) { return Glow(c, b, false); }

int MaximumScript(const EffectCall &c, ScriptValue *v) {
    // P3 0 gives 1, and P3 100 gives 26.
    v[0] = {3, Trunc(c.P(3) * 0.25 + 1)};
    return 1;
}

int MinimumScript(const EffectCall &c, ScriptValue *v) {
    // Uses the same mapping as Maximum; this row runs on the premultiplied script path.
    v[0] = {3, Trunc(c.P(3) * 0.25 + 1)};
    return 1;
}

int OilPaintCore(const EffectCall &c, EffectBuffers &b) {
    // Uses the same flag packing as Watercolor Tint.
    const int flags = (c.lo(11) == 1 ? 1 : 0) + (c.lo(12) == 1 ? 2 : 0);
    // The radius is 2 at P3 0 and 12 at P3 100. The level is 255 at P4 100 and 127 at P4 50.
    return ISE3OilPaintRGB(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), Trunc(c.P(3) * 0.01 * 10 + 2),
                           Trunc(c.P(4) * 0.01 * 255), flags);
}

int StippleCore(const EffectCall &c, EffectBuffers &b) {
    // A9 and A10 go through as raw arguments, not scaled.
    return ISE3Stipple(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), Trunc(c.P(3)), c.a[9], c.a[10]);
}

int HalftoneCore(const EffectCall &c, EffectBuffers &b) {
    // The cell is at least 1: P3 1 gives 0.5, truncated to 0 and raised to 1.
    return ISE3HalftoneImage(b.src24, c.W, c.H, 3, Stride3(c), std::max(1, Trunc(c.P(3) * 0.5)), c.lo(11));
}

int MosaicCore(const EffectCall &c, EffectBuffers &b) {
    // Uses the same cell mapping as Halftone, but works on src in place, premultiplied by the
    // path.
    return ISE3MosaicImage(b.src, c.W, c.H, 4, Stride4(c), std::max(1, Trunc(c.P(3) * 0.5)));
}

int CrackleCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3CrackleRGB(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), c.a[9], Trunc(c.P(3)), c.lo(11));
}

int GausyCore(const EffectCall &c, EffectBuffers &b) {
    // The first value never falls below 0.01, so P3 0 still passes 0.01.
    return ISE3GauzyRGB(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), std::max(0.01, c.P(3) * 0.01),
                        c.P(4) * 0.01, c.P(5) * 0.01, c.a[9]);
}

int ScribbleCore(const EffectCall &c, EffectBuffers &b) {
    return ISE3Scribble(b.src24, c.W, c.H, Stride3(c), b.dst24, Stride3(c), c.a[9], c.lo(11), Trunc(c.P(3)));
}

// ---- Transform adders (paths T) -------------------------------------------------------------

// Centre argument of the centred transforms: trunc(Pn x 0.01 x size x 2 - size).
int32_t Centre(const EffectCall &c, int n, int size) { return Trunc(c.P(n) * 0.01 * size * 2 - size); }

int EllipticalCore(const EffectCall &c, EffectBuffers &) {
    // Transform cores only add a transform to the list. The buffers are not used, and RunTransform
    // runs is5_TransformProcess afterwards. P3 50 on W 400 gives 200.
    return is5_AddEllipticalTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.W), Trunc(c.P(4) * 0.01 * c.H), 0, 0, c.a[9]);
}

int LensCore(const EffectCall &c, EffectBuffers &) {
    // The lens size scales with H only: P3 50 on H 300 gives 150.
    return is5_AddLensTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), 0, 0);
}

int MarbleCore(const EffectCall &c, EffectBuffers &) {
    // P3 0..100 gives 0.5..5.5, and P4 and P5 each give 3..83.
    return is5_AddMarbleTransform(c.W, c.H, c.P(3) * 0.01 * 5 + 0.5, c.P(4) * 0.01 * 80 + 3, c.P(5) * 0.01 * 80 + 3);
}

int OffsetCore(const EffectCall &c, EffectBuffers &) {
    // P3 50 gives 0, P3 0 gives −W and P3 100 gives W, the same mapping as Centre.
    return is5_AddOffsetTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.W * 2 - c.W), Trunc(c.P(4) * 0.01 * c.H * 2 - c.H),
                                  c.a[9]);
}

int PinchCore(const EffectCall &c, EffectBuffers &) {
    // The centre is 0 at P 50: P5 100 on W 200 gives 200, and P5 0 gives −200.
    return is5_AddPinchTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), Trunc(c.P(4)), Centre(c, 5, c.W),
                                 Centre(c, 6, c.H));
}

int RippleCore(const EffectCall &c, EffectBuffers &) {
    // The radius scales with H, and the centre comes from P6 and P7.
    return is5_AddRippleTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), Trunc(c.P(4)), Trunc(c.P(5)),
                                  Centre(c, 6, c.W), Centre(c, 7, c.H), c.a[9]);
}

int SpinCore(const EffectCall &c, EffectBuffers &) {
    // The angle runs −180..180 as P4 goes from 0 to 100; P4 25 gives −90.
    return is5_AddSpinTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), Trunc(c.P(4) * 0.01 * 360 - 180),
                                Centre(c, 5, c.W), Centre(c, 6, c.H));
}

int SpinWaveCore(const EffectCall &c, EffectBuffers &) {
    // Takes the same arguments as Spin plus trunc(P5), with the centre moved to P6 and P7.
    return is5_AddSpinWaveTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), Trunc(c.P(4) * 0.01 * 360 - 180),
                                    Trunc(c.P(5)), Centre(c, 6, c.W), Centre(c, 7, c.H));
}

int WaveCore(const EffectCall &c, EffectBuffers &) {
    // The first argument stays a double, 0..20.
    return is5_AddWaveTransform(c.W, c.H, c.P(3) * 0.01 * 20, Trunc(c.P(4)), c.a[9]);
}

// The size scales with H: P3 50 on H 300 gives 150. A9 is passed raw.
int WowCore(const EffectCall &c, EffectBuffers &) { return is5_AddWowTransform(c.W, c.H, Trunc(c.P(3) * 0.01 * c.H), c.a[9]); }

int ZigZagCore(const EffectCall &c, EffectBuffers &) {
    return is5_AddZigZagTransform(c.W, c.H, c.P(3) * 0.01 * 20, Trunc(c.P(4)), c.a[9]);
}

// The five displacement bumps share one body: refresh and premultiply src,
// then the displacement by the script at A20 with strength P3 and the colour.
int DisplacementBumpCore(const EffectCall &c, EffectBuffers &b) {
    RefreshSrc(c, b);
    AdjustRGBA32PreFilter(b.src, c.W, c.H);
    // c.path is handed on as the script (A20 in the catalogue text). The result is not checked,
    // and the core always reports 1.
    IPLDisplacementBump(c.path, c.P(3), c.colour);
    return 1;
}

int FrostedGlassCore(const EffectCall &c, EffectBuffers &) {
    // P3 100 gives 50; on the TRaw path src is used as it stands.
    return is5_AddRandomTransform(c.W, c.H, Trunc(c.P(3) * 0.5));
}

// ---- Generators (path G) ----------------------------------------------------------------------

// The pattern mode from A10: 0 -> 12, 1 .. 12 -> one less, anything else unchanged.
int32_t PatternMode(int32_t a10) { return a10 == 0 ? 12 : (a10 >= 1 && a10 <= 12 ? a10 - 1 : a10); }

// The point scale max(1, W x H / 1000) and the object scale max(1, W x H / 10000).
int64_t PointScale(const EffectCall &c) { return std::max<int64_t>(1, int64_t(c.W) * c.H / 1000); }
// The division is done in integers before the floor: 640 × 480 gives 30 here and 307 for the point
// scale. A 50 × 50 canvas gives 1 here and 2 for points.
int64_t ObjectScale(const EffectCall &c) { return std::max<int64_t>(1, int64_t(c.W) * c.H / 10000); }

// The common generator parameters around the row's own values: the mapped
// pattern mode at kMode, 3: A2 (when seeded), then the own values, then the
// colour (A17, A18, A19) at c1 .. c1 + 2 when A9 is non-zero, white otherwise.
int Generator(const EffectCall &c, ScriptValue *v, int kMode, int c1, bool seeded,
              std::initializer_list<ScriptValue> own) {
    // Values go in this order: mode, seed, own values, colour. Circles writes 12 pairs and
    // Rectangles 13, which must fit the kMaxScriptValues array that RunScript passes.
    int n = 0;
    // A10 0 gives 12, A10 5 gives 4, and A10 20 or −1 is passed unchanged.
    v[n++] = {kMode, PatternMode(c.a[10])};
    if (seeded) v[n++] = {3, c.a[2]};
    for (const ScriptValue &o : own) v[n++] = o;
    const bool coloured = c.a[9] != 0;
    // Example: c1 8 fills parameters 8, 9 and 10; with A9 0 each gets 255, white.
    for (int k = 0; k < 3; ++k) v[n++] = {c1 + k, coloured ? c.a[17 + k] : 255};
    return n;
}

int CirclesScript(const EffectCall &c, ScriptValue *v) {
    // The object scale is widened to a double before multiplying: on 640 × 480 it is 30, so P3 10
    // gives 300.
    const double so = double(ObjectScale(c));
    return Generator(c, v, 14, 8, true,
                     {{4, Trunc(so * c.P(3))}, {5, Trunc(c.P(4) * 10)}, {18, Trunc(c.P(5))}, {7, Trunc(c.P(6) * 0.25)},
                      {17, Trunc(c.P(7))}, {15, c.lo(11)}, {16, c.lo(12)}});
}

int RectanglesScript(const EffectCall &c, ScriptValue *v) {
    const double so = double(ObjectScale(c));
    return Generator(c, v, 14, 8, true,
                     {{4, Trunc(so * c.P(3))}, {5, Trunc(c.P(4) * 10)}, {6, Trunc(c.P(5) * 10)}, {18, Trunc(c.P(6))},
                      {7, Trunc(c.P(7) * 0.25)}, {17, Trunc(c.P(8))}, {15, c.lo(11)}, {16, c.lo(12)}});
}

int PointsScript(const EffectCall &c, ScriptValue *v) {
    const double sp = double(PointScale(c));
    // On 640 × 480 the point scale is 307, so P3 10 gives 3070.
    return Generator(c, v, 12, 6, true,
                     {{4, Trunc(sp * c.P(3))}, {5, Trunc(c.P(4) * 0.25)}, {14, Trunc(c.P(5))}, {13, c.lo(11)}});
}

int BlobsScript(const EffectCall &c, ScriptValue *v) {
    const double so = double(ObjectScale(c));
    return Generator(c, v, 13, 7, true, {{4, Trunc(so * c.P(3))}, {5, Trunc(c.P(4) * 10)}, {14, c.lo(11)}});
}

int SinePlasmaScript(const EffectCall &c, ScriptValue *v) {
    // There is no seed, so this row's own parameters start at 3. 0.33333334 is a third in single
    // precision; P3 90 gives 30.
    return Generator(c, v, 13, 7, false,
                     {{3, Trunc(c.P(3) * 0.33333334)}, {4, Trunc(c.P(4) * 0.33333334)}, {5, Trunc(c.P(5) * 2.5)},
                      {6, Trunc(c.P(6) * 2.5)}});
}

int GenerateNoiseScript(const EffectCall &c, ScriptValue *v) {
    // With lo(A11) 0 only parameter 4 is set, to P3 + 1. Otherwise parameters 4 and 5 scale with
    // the canvas; P3 50 on W 200 gives 101.
    if (c.lo(11) == 0)
        return Generator(c, v, 13, 7, true, {{4, Trunc(c.P(3) + 1)}, {6, Trunc(c.P(5))}, {14, c.lo(11)}});
    return Generator(c, v, 13, 7, true,
                     {{4, Trunc(c.P(3) * 0.01 * c.W + 1)}, {5, Trunc(c.P(4) * 0.01 * c.H + 1)}, {6, Trunc(c.P(5))},
                      {14, c.lo(11)}});
}

// Each row gives, in order, the name, path, core, script effect number, script builder, own-filter
// name and description. FindEffect takes the first row whose name matches, so a repeated name
// would hide the later row. The generated document lists rows in this order and copies each
// description as it stands.
const EffectRow kRows[] = {

    // ---- Catalogue part 1: blurs and smoothing ----
    {"Blur", EffectPath::A, BlurCore, 0, nullptr, nullptr, "`IS3BlurImage`, strength trunc(P3), channel mask 15"},
    {"Blur More", EffectPath::A, BlurMoreCore, 0, nullptr, nullptr,
     "`ISE40_BlurImage`, radius trunc(P3 × 0.2), amount P4 × 0.01, mask 15"},
    {"Gaussian Blur", EffectPath::A, GaussianBlurCore, 0, nullptr, nullptr,
     "`is5_GaussianBlurImage`, sigma P3 × 0.4 + 0.6 when lo(A11) = 0, otherwise P3 × 0.01 × max(W, H) × 0.05; "
     "flags 271"},
    {"Motion Blur", EffectPath::A, MotionBlurCore, 0, nullptr, nullptr,
     "`ISE3MotionBlur`, angle P3 × 0.01 × 360 − 180, distance P4 × 0.2, trunc(P5), kind 0"},
    {"Motion Blur 2", EffectPath::A, MotionBlur2Core, 0, nullptr, nullptr,
     "`is5_MotionBlur`, angle (P3 × 0.01 × 360 − 180) × 0.0174532925 (radians), length P4 × 0.2 + 2, mask 15"},
    {"Radial Blur", EffectPath::A, RadialBlurCore, 0, nullptr, nullptr,
     "`ISE3MotionBlur`, angle 0, distance P3 × 0.2, trunc(P4), kind 1"},
    {"Radial Blur 2", EffectPath::A, RadialBlur2Core, 0, nullptr, nullptr,
     "`is5_RadialBlur`, angle P3 × 0.0027777778, amount P4 × 0.01, centre (trunc(P5 × 0.01 × W), "
     "trunc(P6 × 0.01 × H)), mask 15"},
    {"Zoom Blur", EffectPath::A, ZoomBlurCore, 0, nullptr, nullptr,
     "`ISE3MotionBlur`, angle 0, distance P3 × 0.2, trunc(P4), kind 2"},
    {"Zoom Blur 2", EffectPath::A, ZoomBlur2Core, 0, nullptr, nullptr,
     "`is5_ZoomBlur`, amount P3 × 0.01, centre (trunc(P4 × 0.01 × W), trunc(P5 × 0.01 × H)), mask 15"},
    {"Noise Reduction 2", EffectPath::CToDst, BilateralCore, 0, nullptr, nullptr,
     "`is5_BilateralFilterImage`, 3 bytes per pixel, radius max(1, trunc(P3)) when lo(A11) = 1, otherwise "
     "max(1, trunc(P3 × 0.2)); 0; amount max(0.1, P4 × 0.25); flags 263"},
    {"Surface Blur", EffectPath::CToDst, BilateralCore, 0, nullptr, nullptr, "as \"Noise Reduction 2\""},
    {"Arithmetic Mean", EffectPath::APlus, WindowCore<ISE3ArithmeticMeanFilter>, 0, nullptr, nullptr,
     "`ISE3ArithmeticMeanFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Midpoint", EffectPath::APlus, WindowCore<ISE3MidpointFilter>, 0, nullptr, nullptr,
     "`ISE3MidpointFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Geometric Mean", EffectPath::A0, WindowCore<ISE3GeometricMeanFilter>, 0, nullptr, nullptr,
     "`ISE3GeometricMeanFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Harmonic Mean", EffectPath::A0, WindowCore<ISE3HarmonicMeanFilter>, 0, nullptr, nullptr,
     "`ISE3HarmonicMeanFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Maximum2", EffectPath::A0, WindowCore<ISE3MaximumFilter>, 0, nullptr, nullptr,
     "`ISE3MaximumFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Minimum2", EffectPath::A0, WindowCore<ISE3MinimumFilter>, 0, nullptr, nullptr,
     "`ISE3MinimumFilter`, size trunc(P3 × 0.2), mask 15"},
    {"Median", EffectPath::A0, WindowCore<ISE3MedianCutImage>, 0, nullptr, nullptr,
     "`ISE3MedianCutImage`, size trunc(P3 × 0.2), mask 15"},
    {"Despeckle", EffectPath::B, DespeckleCore, 0, nullptr, nullptr, "`IS3DespeckleImage`, mask 7"},
    {"Dust and Scratches", EffectPath::CToDst, DustAndScratchesCore, 0, nullptr, nullptr,
     "`ISE3DustAndScratches`, 3 bytes per pixel, radius max(2, trunc(P3)), threshold trunc(255 − P4 × 2.559), "
     "amount P5 × 0.01, mask 7"},
    {"Deinterlace", EffectPath::B, DeinterlaceCore, 0, nullptr, nullptr,
     "`IS3Deinterlace`, mode 5 when lo(A11) = 0, otherwise 1"},
    {"Anti Alias", EffectPath::OPlusCanvas, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Adaptive Blur", EffectPath::OPlusCanvas, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Detail Blur", EffectPath::OPlusCanvas, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Value Blur", EffectPath::OPlusCanvas, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Smart Blur", EffectPath::OPlusCanvas, nullptr, 0, nullptr, "Noise Reduction",
     "own filter \"Noise Reduction\" with p1 = 0, p2 = 0, p3 … p19 = A3 … A19"},
    {"Noise Reduction", EffectPath::OPlus, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Noise Reduction RGB", EffectPath::OPlus, nullptr, 0, nullptr, nullptr, "own filter"},

    // ---- Catalogue part 2: tone and colour ----
    {"Brightness and Contrast", EffectPath::BCanvas, BrightnessAndContrastCore, 0, nullptr, nullptr,
     "`IS3AdjustBrightnessContrast`, brightness P3 × 0.02 − 1, contrast P4 × 0.02 − 1, 1"},
    {"Gamma", EffectPath::B, GammaCore, 0, nullptr, nullptr, "`IS3AdjustGamma`, gamma P3 × 0.02, 0"},
    {"Histogram Equalize", EffectPath::B, HistogramEqualizeCore, 0, nullptr, nullptr,
     "`IS40_BrightnessHistogramEqualizeImage`, trunc(P3 × 2.559), trunc(P4 × 2.559), mask 15"},
    {"Histogram Stretch", EffectPath::B, HistogramStretchCore, 0, nullptr, nullptr,
     "`IS40_BrightnessHistogramStretchImage`, P3, P4 (as doubles), 0, 0"},
    {"Histogram Equalize PHASED OUT", EffectPath::B, HistogramEqualizePHASEDOUTCore, 0, nullptr, nullptr,
     "`IS40_HistogramEqualizeImage`, trunc(P3 × 2.559), trunc(P4 × 2.559), mask 15"},
    {"Histogram Stretch PHASED OUT", EffectPath::B, HistogramStretchPHASEDOUTCore, 0, nullptr, nullptr,
     "`IS40_HistogramStretchImage`, P3, P4, 0, mask 15"},
    {"Brightness Histogram Stretch HSL", EffectPath::B, BrightnessHistogramStretchHSLCore, 0, nullptr, nullptr,
     "`IS3BrightnessHistogramStretchImageInHSL`, P3, P4, 0"},
    {"Colorize", EffectPath::S, nullptr, 28, ColorizeScript, nullptr,
     "script effect 28; 3: trunc(P3 × 2.559), 4: trunc(P4 × 2.559), 5: trunc(P5 × 2.559)"},
    {"Adjust Color Balance", EffectPath::B, AdjustColorBalanceCore, 0, nullptr, nullptr,
     "`ISE40_AdjustImageColorBalance` with the triples shadows, midtones, highlights, each (trunc(P3 − 50), "
     "trunc(P4 − 50), trunc(P5 − 50)) when its switch (lo(A11), lo(A12), lo(A13)) is exactly 1 and (0, 0, 0) "
     "otherwise; then trunc(P6 − 50) and 0"},
    {"Adjust HSL", EffectPath::B, AdjustHSLCore, 0, nullptr, nullptr,
     "`TSY_ProcessBuffer_HSLAdjust` on src, hue trunc(P3 × 3.6 − 180), saturation trunc(P4 × 2 − 100), lightness "
     "trunc(P5 × 2 − 100)"},
    {"Adjust HSV", EffectPath::B, AdjustHSVCore, 0, nullptr, nullptr,
     "`TSY_ProcessBuffer_HSVAdjust` on src, hue trunc(P3 × 3.6 − 180), saturation trunc(P4 × 2 − 100), value "
     "trunc(P5 × 2 − 100)"},
    {"Adjust Lab", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Channel", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Fader", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Adjust RGBA", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Basic Threshold", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Alpha Edge Color", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Line Art Cleaner", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Clamp", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Hyper Contrast", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Duotone", EffectPath::B, DuotoneCore, 0, nullptr, nullptr,
     "`ISE3DuotoneImage`, colour red trunc(P3 × 2.559), green trunc(P4 × 2.559), blue trunc(P5 × 2.559) packed, 0"},
    {"Grayscale", EffectPath::Own, GrayscaleCore, 0, nullptr, nullptr,
     "A0: `IS3ImageToGrayScale8Bit` of src into a W × H grey plane, written into all three channels of dst24 "
     "(`IS3CombineImageChannels`), dst24 loaded with `TSY_LoadRGB24`"},
    {"Hyper Saturation", EffectPath::B, HyperSaturationCore, 0, nullptr, nullptr,
     "`IS3ModifyImageSaturation` with s = (P3 − 50) × 0.02 × 9 + 1 when P3 > 50, otherwise P3 × 0.02 × 11 − 10"},
    {"Negative", EffectPath::CInPlace, NegativeCore, 0, nullptr, nullptr, "`ISE3InvertImage`, 3 bytes per pixel, 0"},
    {"Posterize", EffectPath::CInPlace, PosterizeCore, 0, nullptr, nullptr, "`ISE3PosterizeRGB`, 0"},
    {"Solarize", EffectPath::CInPlace, SolarizeCore, 0, nullptr, nullptr, "`ISE3SolarizeImage`, 3 bytes per pixel, 0"},
    {"Threshold", EffectPath::B, ThresholdCore, 0, nullptr, nullptr,
     "`ISE3ThresholdFilter`, low trunc(P3 × 2.55), high trunc(P4 × 2.55), mask 15"},
    {"Tint", EffectPath::B, TintCore, 0, nullptr, nullptr,
     "`ISE3AdjustTint`, hue shift trunc(P3 × 0.01 × 360 − 180), 0"},
    {"Watercolor Tint", EffectPath::CToDst, WatercolorTintCore, 0, nullptr, nullptr,
     "`ISE3WatercolorTintRGB`, amount P3 × 0.01, flags 1 when lo(A11) = 1 plus 2 when lo(A12) = 1"},
    {"HDRI", EffectPath::A0, HDRICore, 0, nullptr, nullptr,
     "`ISE40_FindImageMean` and `ISE40_FindImageStandardDeviation` of src (mask 15); "
     "`ISE40_LocalHistogramEnhancement` src into dst with 3, the two tables, P3 × 0.01, P4 × 0.001, P5 × 0.01, "
     "P6 × 0.05, mask 15"},

    // ---- Catalogue part 3: noise, sharpening, relief and artistic effects ----
    {"Add Gaussian Noise", EffectPath::B, AddGaussianNoiseCore, 0, nullptr, nullptr,
     "`ISE3AddGaussianNoise`, amount trunc(P3 × 200) as a double, 0.0, lo(A11), mask 7"},
    {"Add Negative Exponential Noise", EffectPath::B, AddNegativeExponentialNoiseCore, 0, nullptr, nullptr,
     "`ISE3AddNegativeExpNoise`, amount trunc(P3 × 200), lo(A11), mask 7"},
    {"Add Rayleigh Noise", EffectPath::B, AddRayleighNoiseCore, 0, nullptr, nullptr,
     "`ISE3AddRayleighNoise`, amount trunc(P3 × 200), lo(A11), mask 7"},
    {"Add Uniform Noise", EffectPath::B, AddUniformNoiseCore, 0, nullptr, nullptr,
     "`ISE3AddUniformNoise`, amount trunc(P3 × 200), 0.0, lo(A11), mask 7"},
    {"Color Noise", EffectPath::CInPlace, ColorNoiseCore, 0, nullptr, nullptr,
     "`ISE3GenerateColoredNoise`, colour, trunc(P3), A9"},
    {"Hugo Noise", EffectPath::CToDst, HugoNoiseCore, 0, nullptr, nullptr,
     "grey plane: `ISE3GenerateHugoNoise` into a W × H plane with trunc(P3 × 0.04 + 2), 10 − P4 × 0.1, "
     "1 − P5 × 0.01; the plane written into all three channels of dst24"},
    {"Perlin Noise", EffectPath::CToDst, PerlinNoiseCore, 0, nullptr, nullptr,
     "grey plane: `ISE3GeneratePerlinNoise` with 1 − P3 × 0.01, written into dst24"},
    {"Sharpen", EffectPath::CToDst, SharpenCore, 0, nullptr, nullptr,
     "`IS3SharpenImage`, 3 bytes per pixel, amount trunc(P3), mask 7"},
    {"Sharpen More", EffectPath::CToDst, SharpenMoreCore, 0, nullptr, nullptr,
     "`ISE3SharpenImage`, radius trunc(P3 × 0.1), amount P4 × 0.01, mask 7"},
    {"Unsharp Mask", EffectPath::CToDst, UnsharpCore, 0, nullptr, nullptr,
     "n = max(1, trunc(P6 × 0.1)) passes (at most 100) of `IS3UnsharpMaskImage` src24 into dst24 with threshold "
     "trunc(P3 × 2.559), amount P4 × 0.01, radius P5 × 0.04 + 0.2, mask 7, each followed by dst24 copied over "
     "src24; results not tested; dst24 loaded"},
    {"Edge", EffectPath::S, nullptr, 19, EdgeScript, nullptr,
     "script effect 19; 3: trunc(P3 × 2.559), 4: trunc(P4), 5: trunc(P5)"},
    {"Edge2", EffectPath::CToDst, Edge2Core, 0, nullptr, nullptr,
     "grey plane of src24; `ISE3CannyEdgeDetector` into a second plane with P3 × 1.8 × 0.01 + 0.6, "
     "P4 × 0.3 × 0.01 + 0.2, P5 × 0.3 × 0.01 × 0.6; the second plane written into dst24"},
    {"Bump", EffectPath::S, nullptr, 27, BumpScript, nullptr,
     "script effect 27; 3: trunc(P3 × 2.559 + 1), 4: trunc(P4 × 0.5 + 1), 5: trunc(P5 × 0.5 − 25)"},
    {"Emboss", EffectPath::CToDst, EmbossCore, 0, nullptr, nullptr,
     "grey plane of src24; `IS3EmbossRGB` with the plane, azimuth P3 × 3.6 × 0.002777777777777778 × 6.28, "
     "elevation P4 × 3.6 × 0.002777777777777778 × 3.14, depth trunc(P5 × 0.5), src24 and dst24"},
    {"Emboss2", EffectPath::S, nullptr, 23, Emboss2Script, nullptr,
     "script effect 23; 3: trunc(P3 × 2.559 + 1), 4: trunc(P4 × 3.6), 5: trunc(P5 × 1.8), 7: trunc(P6)"},
    {"Bas Relief", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Bevel", EffectPath::CInPlace, BevelCore, 0, nullptr, nullptr,
     "`ISE3ShadeBevelEdge` with width trunc(P3), or trunc(P3 × 0.01 × m) when lo(A11) is non-zero (m = min(W, H) "
     "/ 2), then 3, 0 and the doubles trunc(P4 × 2.559), trunc(P5 × 2.559), trunc(P6 × 2.559), trunc(P7 × 2.559), "
     "trunc(P8 × 5)"},
    {"Fingerprint", EffectPath::CToDst, FingerprintCore, 0, nullptr, nullptr,
     "grey plane of src (4 bytes per pixel, not refreshed); `ISE3Fingerprint` into a second plane with trunc(P3) "
     "(as a double), trunc(P4 × 0.1), lo(A11); written into dst24"},
    {"Glow Inner", EffectPath::Own, GlowInnerCore, 0, nullptr, nullptr,
     "refresh src; alpha scaled by mask and texture coverage (`TSY_AdjustRGBA32ByMaskAndTexture`); "
     "`ISE40_InnerGlowRGBA` on src with size trunc(P6), strength P7 × 0.01, glow colour (trunc(P3 × 2.559), "
     "trunc(P4 × 2.559), trunc(P5 × 2.559)), 0, 0; src loaded over the whole layer"},
    {"Glow Outer", EffectPath::Own, GlowOuterCore, 0, nullptr, nullptr,
     "as \"Glow Inner\" without the coverage step, with `ISE40_OuterGlowRGBA`"},
    {"Maximum", EffectPath::S, nullptr, 25, MaximumScript, nullptr, "script effect 25; 3: trunc(P3 × 0.25 + 1)"},
    {"Minimum", EffectPath::SPremul, nullptr, 26, MinimumScript, nullptr, "script effect 26; 3: trunc(P3 × 0.25 + 1)"},
    {"Oil Paint", EffectPath::CToDst, OilPaintCore, 0, nullptr, nullptr,
     "`ISE3OilPaintRGB`, radius trunc(P3 × 0.01 × 10 + 2), level trunc(P4 × 0.01 × 255), flags 1 when lo(A11) = 1 "
     "plus 2 when lo(A12) = 1"},
    {"Stipple", EffectPath::CToDst, StippleCore, 0, nullptr, nullptr, "`ISE3Stipple`, trunc(P3), A9, A10"},
    {"Halftone", EffectPath::CInPlace, HalftoneCore, 0, nullptr, nullptr,
     "`ISE3HalftoneImage`, 3 bytes per pixel, cell max(1, trunc(P3 × 0.5)), lo(A11)"},
    {"Mosaic", EffectPath::BPremul, MosaicCore, 0, nullptr, nullptr,
     "`ISE3MosaicImage` in place, cell max(1, trunc(P3 × 0.5))"},
    {"Crackle", EffectPath::CToDst, CrackleCore, 0, nullptr, nullptr, "`ISE3CrackleRGB`, A9, trunc(P3), lo(A11)"},
    {"Gausy", EffectPath::CToDst, GausyCore, 0, nullptr, nullptr,
     "`ISE3GauzyRGB`, max(0.01, P3 × 0.01), P4 × 0.01, P5 × 0.01, A9"},
    {"Scribble", EffectPath::CToDst, ScribbleCore, 0, nullptr, nullptr, "`ISE3Scribble`, A9, lo(A11), trunc(P3)"},
    {"Vignette", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Borderize", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Reflection", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},
    {"Mirror", EffectPath::O, nullptr, 0, nullptr, nullptr, "own filter"},

    // ---- Catalogue part 4: distortions by transform ----
    {"Elliptical", EffectPath::T, EllipticalCore, 0, nullptr, nullptr,
     "`is5_AddEllipticalTransform`: trunc(P3 × 0.01 × W) (d), trunc(P4 × 0.01 × H) (d), 0, 0, A9"},
    {"Lens", EffectPath::T, LensCore, 0, nullptr, nullptr, "`is5_AddLensTransform`: trunc(P3 × 0.01 × H) (d), 0, 0"},
    {"Marble", EffectPath::T, MarbleCore, 0, nullptr, nullptr,
     "`is5_AddMarbleTransform`: P3 × 0.01 × 5 + 0.5 (d), P4 × 0.01 × 80 + 3 (d), P5 × 0.01 × 80 + 3 (d)"},
    {"Offset", EffectPath::TEdge0, OffsetCore, 0, nullptr, nullptr,
     "`is5_AddOffsetTransform`: trunc(P3 × 0.01 × W × 2 − W) (d), trunc(P4 × 0.01 × H × 2 − H) (d), A9"},
    {"Pinch", EffectPath::T, PinchCore, 0, nullptr, nullptr,
     "`is5_AddPinchTransform`: trunc(P3 × 0.01 × H) (d), trunc(P4) (d), centre x trunc(P5 × 0.01 × W × 2 − W), "
     "centre y trunc(P6 × 0.01 × H × 2 − H)"},
    {"Ripple", EffectPath::T, RippleCore, 0, nullptr, nullptr,
     "`is5_AddRippleTransform`: trunc(P3 × 0.01 × H), trunc(P4), trunc(P5), trunc(P6 × 0.01 × W × 2 − W), "
     "trunc(P7 × 0.01 × H × 2 − H) (all d), A9"},
    {"Spin", EffectPath::T, SpinCore, 0, nullptr, nullptr,
     "`is5_AddSpinTransform`: trunc(P3 × 0.01 × H) (d), trunc(P4 × 0.01 × 360 − 180) (d), centre from P5 and P6 "
     "as for \"Pinch\""},
    {"Spin Wave", EffectPath::T, SpinWaveCore, 0, nullptr, nullptr,
     "`is5_AddSpinWaveTransform`: trunc(P3 × 0.01 × H), trunc(P4 × 0.01 × 360 − 180), trunc(P5) (all d), centre "
     "from P6 and P7 as for \"Pinch\""},
    {"Wave", EffectPath::T, WaveCore, 0, nullptr, nullptr,
     "`is5_AddWaveTransform`: P3 × 0.01 × 20 (d), trunc(P4) (d), A9"},
    {"Wow", EffectPath::T, WowCore, 0, nullptr, nullptr, "`is5_AddWowTransform`: trunc(P3 × 0.01 × H) (d), A9"},
    {"Zig Zag", EffectPath::T, ZigZagCore, 0, nullptr, nullptr,
     "`is5_AddZigZagTransform`: P3 × 0.01 × 20 (d), trunc(P4), A9"},
    {"Frosted Glass", EffectPath::TRaw, FrostedGlassCore, 0, nullptr, nullptr,
     "`is5_AddRandomTransform`: trunc(P3 × 0.5) (d)"},

    // ---- Catalogue part 6: generators ----
    {"Circles", EffectPath::G, nullptr, 2, CirclesScript, nullptr,
     "script effect 2; k_mode 14; 3: A2; 4: trunc(so × P3), 5: trunc(P4 × 10), 18: trunc(P5), 7: trunc(P6 × 0.25), 17: trunc(P7), "
     "15: lo(A11), 16: lo(A12); colour 8, 9, 10"},
    {"Rectangles", EffectPath::G, nullptr, 3, RectanglesScript, nullptr,
     "script effect 3; k_mode 14; 3: A2; 4: trunc(so × P3), 5: trunc(P4 × 10), 6: trunc(P5 × 10), 18: trunc(P6), 7: trunc(P7 × 0.25), "
     "17: trunc(P8), 15: lo(A11), 16: lo(A12); colour 8, 9, 10"},
    {"Points", EffectPath::G, nullptr, 43, PointsScript, nullptr,
     "script effect 43; k_mode 12; 3: A2; 4: trunc(sp × P3), 5: trunc(P4 × 0.25), 14: trunc(P5), 13: lo(A11); colour 6, 7, 8"},
    {"Blobs", EffectPath::G, nullptr, 20, BlobsScript, nullptr,
     "script effect 20; k_mode 13; 3: A2; 4: trunc(so × P3), 5: trunc(P4 × 10), 14: lo(A11); colour 7, 8, 9"},
    {"Sine Plasma", EffectPath::G, nullptr, 24, SinePlasmaScript, nullptr,
     "script effect 24; k_mode 13; no seed; 3: trunc(P3 × 0.33333334), 4: trunc(P4 × 0.33333334), 5: trunc(P5 × 2.5), "
     "6: trunc(P6 × 2.5); colour 7, 8, 9"},
    {"Generate Noise", EffectPath::G, nullptr, 21, GenerateNoiseScript, nullptr,
     "script effect 21; k_mode 13; 3: A2; 4: trunc(P3 + 1) when lo(A11) = 0, otherwise 4: trunc(P3 × 0.01 × W + 1) and "
     "5: trunc(P4 × 0.01 × H + 1); 6: trunc(P5), 14: lo(A11); colour 7, 8, 9"},

    // ---- Catalogue part 7: displacement bumps ----
    {"Displacement Bump Material", EffectPath::Own, DisplacementBumpCore, 0, nullptr, nullptr,
     "refresh src, premultiply it; `TSY_IPLDisplacementBummp` with the script A20, strength P3 and the colour"},
    {"Displacement Bump Nature", EffectPath::Own, DisplacementBumpCore, 0, nullptr, nullptr,
     "refresh src, premultiply it; `TSY_IPLDisplacementBummp` with the script A20, strength P3 and the colour"},
    {"Displacement Bump Surface", EffectPath::Own, DisplacementBumpCore, 0, nullptr, nullptr,
     "refresh src, premultiply it; `TSY_IPLDisplacementBummp` with the script A20, strength P3 and the colour"},
    {"Displacement Bump Other", EffectPath::Own, DisplacementBumpCore, 0, nullptr, nullptr,
     "refresh src, premultiply it; `TSY_IPLDisplacementBummp` with the script A20, strength P3 and the colour"},
    {"Displacement Bump Utility", EffectPath::Own, DisplacementBumpCore, 0, nullptr, nullptr,
     "refresh src, premultiply it; `TSY_IPLDisplacementBummp` with the script A20, strength P3 and the colour"},

};

// ---- Paths ----------------------------------------------------------------------------------------

int RunScript(const EffectRow &row, const EffectCall &c, EffectBuffers &b) {
    // Only SPremul refreshes and premultiplies; S and G copy the current layer into src with
    // GetRGBA32Layer.
    const bool premultiplied = row.path == EffectPath::SPremul;
    if (premultiplied) {
        RefreshSrc(c, b);
        AdjustRGBA32PreFilter(b.src, c.W, c.H);
    } else {
        GetRGBA32Layer(b.src, Stride4(c), g_engine.currentLayer);
    }
    int done = 0;
    // Both the initialization and the adding of the effect must succeed before any value is set.
    // Otherwise done stays 0 and only ISL_Finish runs.
    if (ISL_Initialize() && ISL_AddEffect(row.scriptEffect, 1)) {
        ScriptValue values[kMaxScriptValues];
        const int n = row.script(c, values);
        for (int i = 0; i < n; ++i) ISL_SetEffectValue(0, values[i].param, values[i].value);
        // Red and blue are swapped before the script and swapped back after it, whatever its
        // result, so src is RGBA again when loaded.
        IS3RGBAToBGRA(b.src, c.W, c.H, Stride4(c));
        done = ISL_ExecuteScriptOnImage(b.src, c.W, c.H);
        IS3RGBAToBGRA(b.src, c.W, c.H, Stride4(c));
        if (done) {
            // src is un-premultiplied only when it was premultiplied above, and only on success.
            if (premultiplied) AdjustRGBA32PostFilter(b.src, c.W, c.H);
            LoadWholeLayer(c, b.src);
        }
    }
    // Runs on every path through this function, including a failed initialization.
    ISL_Finish();
    return done;
}

// Clears the transform list, adds the row's transform and processes src into
// dst; T and TEdge0 refresh and premultiply src first and un-premultiply dst
// after, TRaw uses src as it stands. dst is loaded over the whole layer.
int RunTransform(const EffectRow &row, const EffectCall &c, EffectBuffers &b) {
    const bool raw = row.path == EffectPath::TRaw;
    if (!raw) {
        RefreshSrc(c, b);
        AdjustRGBA32PreFilter(b.src, c.W, c.H);
    }
    // Cleared before, so no transform from an earlier call is applied, and cleared after, so none
    // lingers into the next call.
    is5_ClearAllTransforms();
    // Only T gets edge mode 2; TEdge0 and TRaw get 0.
    const int edgeMode = row.path == EffectPath::T ? 2 : 0;
    // When the core fails to add its transform, the && skips the processing, and the list is still
    // cleared.
    const int done = row.core(c, b) &&
                     is5_TransformProcess(b.src, c.W, c.H, 4, Stride4(c), b.dst, Stride4(c), edgeMode,
                                          static_cast<uint32_t>(c.colour));
    is5_ClearAllTransforms();
    if (!done) return 0;
    if (!raw) AdjustRGBA32PostFilter(b.dst, c.W, c.H);
    LoadWholeLayer(c, b.dst);
    return 1;
}

int RunOwnFilterRow(const EffectRow &row, const EffectCall &c, EffectBuffers &b) {
    // O works on src as refreshed; O+ and O+ canvas premultiply src and un-premultiply dst.
    const bool premultiplied = row.path != EffectPath::O;
    RefreshSrc(c, b);
    if (premultiplied) AdjustRGBA32PreFilter(b.src, c.W, c.H);
    const int *a = c.a;
    // The row's own-filter name, when set, replaces its name, so Smart Blur runs Noise Reduction.
    // p1 and p2 are 0, A3..A19 follow, and A2 and A20 are not passed.
    if (!RunOwnFilter(row.ownFilter ? row.ownFilter : row.name, 0, 0, a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                      a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19]))
        return 0;
    if (premultiplied) AdjustRGBA32PostFilter(b.dst, c.W, c.H);
    // Only O+ canvas loads through the mask at canvas geometry; O and O+ load over the whole
    // layer.
    if (row.path == EffectPath::OPlusCanvas)
        LoadRGBA32(b.dst, Stride4(c), 1);
    else
        LoadWholeLayer(c, b.dst);
    return 1;
}

// src24 filled from the current layer and, for a separate target, dst24
// allocated; the frame releases both when the call ends. A buffer that
// cannot be had skips the effect.
int RunThreeChannel(const EffectRow &row, const EffectCall &c, EffectBuffers &b) {
    // Own rows reach here only for Grayscale, which needs dst24.
    const bool toDst = row.path == EffectPath::CToDst || row.path == EffectPath::Own;
    // The buffers are allocated into the engine state and read back from it; HoldsCanvasImage
    // below decides whether they can be used.
    IPLAllocSrcBuffer24();
    if (toDst) IPLAllocDstBuffer24();
    b.src24 = g_engine.IPLSrcBuffer24;
    b.dst24 = toDst ? g_engine.IPLDstBuffer24 : nullptr;
    // HoldsCanvasImage checks each buffer against the canvas at 3 bytes per pixel. On failure, 0
    // comes back before the core runs.
    if (!HoldsCanvasImage(b.src24, g_engine.IPLSrcBuffer24Size, 3) ||
        (toDst && !HoldsCanvasImage(b.dst24, g_engine.IPLDstBuffer24Size, 3)))
        return 0;
    const int done = row.core(c, b);
    // In-place rows load src24 and into-dst rows load dst24; the own path loads for itself.
    if (done && row.path != EffectPath::Own) LoadRGB24(toDst ? b.dst24 : b.src24, Stride3(c), 1);
    // Any non-zero core result is reported as 1.
    return done != 0;
}

}  // namespace

// A linear search with case-sensitive strcmp; a null or unknown name gives null.
const EffectRow *FindEffect(const char *name) {
    if (name == nullptr) return nullptr;
    for (const EffectRow &row : kRows)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

const EffectRow *EffectRows(int *count) {
    // The count is the table's length, fixed at compile time; a null count pointer is allowed.
    if (count) *count = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

// These labels fill the path column of the generated document, so changing one changes that
// output. The empty string is returned only for a value outside the listed paths.
const char *EffectPathLabel(EffectPath path) {
    switch (path) {
        case EffectPath::A:
            return "A";
        case EffectPath::APlus:
            return "A+";
        case EffectPath::A0:
            return "A0, src into dst, loaded over the whole layer";
        case EffectPath::B:
            return "B";
        case EffectPath::BCanvas:
            return "B (copied and loaded at canvas geometry)";
        case EffectPath::BPremul:
            return "B with premultiply";
        case EffectPath::CInPlace:
            return "C, in place";
        case EffectPath::CToDst:
            return "C, into dst24";
        case EffectPath::S:
            return "S";
        case EffectPath::SPremul:
            return "S, src refreshed and premultiplied, un-premultiplied before loading";
        case EffectPath::O:
            return "O";
        case EffectPath::OPlus:
            return "O+";
        case EffectPath::OPlusCanvas:
            return "O+, loaded at canvas geometry";
        case EffectPath::Own:
            return "own path";
        case EffectPath::G:
            return "G, script effect";
        case EffectPath::T:
            return "T";
        case EffectPath::TEdge0:
            return "T, edge mode 0";
        case EffectPath::TRaw:
            return "T on src as it stands (no refresh, no premultiply), edge mode 0";
    }
    return "";
}

int RunEffectRow(const EffectRow &row, const EffectCall &c) {
    // The 24-bit pointers stay null until RunThreeChannel fills them.
    EffectBuffers b{g_engine.IPLSrcBuffer32, g_engine.IPLDstBuffer32, nullptr, nullptr};
    // Both 32-bit buffers must exist for every path, including the paths that use only src.
    if (b.src == nullptr || b.dst == nullptr) return 0;
    // Planes and other vectors allocated inside cores can throw std::bad_alloc, and the handler
    // below turns it into 0.
    try {
        switch (row.path) {
            case EffectPath::S:
            case EffectPath::SPremul:
            // G shares RunScript with S; only the script builder differs.
            case EffectPath::G:
                return RunScript(row, c, b);
            case EffectPath::T:
            case EffectPath::TEdge0:
            case EffectPath::TRaw:
                return RunTransform(row, c, b);
            case EffectPath::O:
            case EffectPath::OPlus:
            case EffectPath::OPlusCanvas:
                return RunOwnFilterRow(row, c, b);
            case EffectPath::CInPlace:
            case EffectPath::CToDst:
                return RunThreeChannel(row, c, b);
            case EffectPath::Own:
                // Grayscale writes dst24; the glows work on src alone.
                if (std::strcmp(row.name, "Grayscale") == 0) return RunThreeChannel(row, c, b);
                // Glows and displacement bumps do their own refresh and loading; their result is
                // turned into 0 or 1.
                return row.core(c, b) != 0;
            case EffectPath::A:
            case EffectPath::APlus:
                // On path A, src is refreshed and premultiplied, and the core writes src into dst;
                // dst is un-premultiplied only on success.
                RefreshSrc(c, b);
                AdjustRGBA32PreFilter(b.src, c.W, c.H);
                if (!row.core(c, b)) return 0;
                AdjustRGBA32PostFilter(b.dst, c.W, c.H);
                // A loads through the mask at canvas geometry; A+ loads over the whole layer.
                if (row.path == EffectPath::A)
                    LoadRGBA32(b.dst, Stride4(c), 1);
                else
                    LoadWholeLayer(c, b.dst);
                return 1;
            case EffectPath::A0:
                // A0 skips the refresh and premultiply, so the core sees src as the previous step
                // left it.
                if (!row.core(c, b)) return 0;
                LoadWholeLayer(c, b.dst);
                return 1;
            case EffectPath::B:
            case EffectPath::BCanvas:
                // B copies the current layer and BCanvas copies the canvas, with the same stride;
                // the load at the end mirrors this choice.
                if (row.path == EffectPath::B)
                    GetRGBA32Layer(b.src, Stride4(c), g_engine.currentLayer);
                else
                    GetRGBA32(b.src, Stride4(c));
                if (!row.core(c, b)) return 0;
                if (row.path == EffectPath::B)
                    LoadWholeLayer(c, b.src);
                else
                    LoadRGBA32(b.src, Stride4(c), 1);
                return 1;
            case EffectPath::BPremul:
                RefreshSrc(c, b);
                AdjustRGBA32PreFilter(b.src, c.W, c.H);
                // BPremul works in place, so src, not dst, is un-premultiplied and loaded.
                if (!row.core(c, b)) return 0;
                AdjustRGBA32PostFilter(b.src, c.W, c.H);
                LoadWholeLayer(c, b.src);
                return 1;
        }
    } catch (const std::bad_alloc &) {
        // A temporary that cannot be had: the write-back is skipped, nothing reported.
        return 0;
    }
    // Reached only for a path value outside the cases above.
    return 0;
}

// Builds the effects document from fixed prose, the path table and one line per row. A row's
// description is written as it stands, so a | inside it would open a new cell.
std::string EffectCatalogueMarkdown() {
    std::string s;
    s += "# Effects\n\n";
    s += "This file is generated from the effect table in `imaging/effect_catalogue.cpp` (the test\n";
    s += "`EffectCatalogue.DocsMatchTable` rewrites `build/effects.md` when it differs).\n\n";
    s += "`TSY_IPLImageProcess` (ignored, name, A2, A3 … A19, path) runs the effect whose name matches\n";
    s += "exactly (case-sensitive); any other name changes nothing. Every call, known name or not, ends by\n";
    s += "marking the whole canvas dirty for undo. It returns 0 without doing anything when\n";
    s += "`IPLSrcBuffer32` or `IPLDstBuffer32` is absent, 1 otherwise.\n\n";
    s += "Pn = An × 0.1 (single precision, 0 … 100 for sliders of 0 … 1000); lo(An) is the low byte of An;\n";
    s += "trunc() truncates toward zero (held to the 32-bit range); colour = A17 + 256 × A18 + 65536 × A19;\n";
    s += "W and H are the canvas width and height. src, dst are `IPLSrcBuffer32`, `IPLDstBuffer32`; src24,\n";
    s += "dst24 the 24-bit buffers of the three-channel paths. `docs/imaging-library.md` says what each\n";
    s += "library call computes.\n\n";
    s += "## Paths\n\n";
    s += "| Path | Steps |\n|---|---|\n";
    s += "| A | refresh src from the current layer; premultiply src; src into dst; on success un-premultiply dst "
         "and load it through the mask (`TSY_LoadRGBA32`, mask flag 1) |\n";
    s += "| A+ | as A, dst loaded over the whole layer (`TSY_LoadRGBA32Layer`, mask flag 1) |\n";
    s += "| A0 | src as it stands (no refresh, no premultiply) into dst; dst loaded over the whole layer |\n";
    s += "| B | the current layer copied into src; worked in place; src loaded over the whole layer |\n";
    s += "| B with premultiply | refresh src, premultiply, worked in place, un-premultiply, loaded over the "
         "whole layer |\n";
    s += "| C | src24 filled from the current layer (and dst24 for \"into dst24\"); the result loaded with "
         "`TSY_LoadRGB24` (alpha kept), mask flag 1; both 24-bit buffers released |\n";
    s += "| S | the layer copied into src; script effect n with its parameters run on src with red and blue "
         "swapped around it; on success src loaded over the whole layer; `ISL_Finish` always |\n";
    s += "| O, O+ | refresh src ([O+] premultiply); own filter (p1 = 0, p2 = 0, p3 … p19 = A3 … A19) src into "
         "dst ([O+] un-premultiply dst); dst loaded over the whole layer |\n";
    s += "| T | refresh src; premultiply; clear the transform list; add the row's transform (arguments after W "
         "and H; (d) marks doubles); `is5_TransformProcess` src into dst, edge mode 2 (mirror) unless the label "
         "says otherwise, background colour; on success un-premultiply dst and load it over the whole layer |\n";
    s += "| G | as S, the script effect being a generator: the pattern mode k_mode gets A10 mapped 0 → 12, 1 … 12 "
         "→ one less, others unchanged; 3: A2 (the seed) unless the row says no seed; the three colour "
         "parameters get A17, A18, A19 when A9 is non-zero and 255, 255, 255 (white) otherwise. so = max(1, W × H / "
         "10000) and sp = max(1, W × H / 1000), integer divisions |\n";
    s += "| own path | as the row says |\n\n";
    s += "On a failed core operation (result 0) or a temporary that cannot be allocated the layer keeps its "
         "content.\n\n";
    s += "## Catalogue\n\n| Effect | Path | Core operation and parameters |\n|---|---|---|\n";
    // Rows are written in table order, with path cells from EffectPathLabel.
    for (const EffectRow &row : kRows) {
        s += "| \"";
        s += row.name;
        s += "\" | ";
        s += EffectPathLabel(row.path);
        s += " | ";
        s += row.description;
        s += " |\n";
    }
    return s;
}
