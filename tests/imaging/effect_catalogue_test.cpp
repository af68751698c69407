// The effect catalogue through TSY_IPLImageProcess: every library effect of
// the blur, tone and colour, noise, sharpening, relief and artistic groups
// shows its character on a small picture, and the selection mask limits it.
#include "imaging/effect_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "engine_fixture.h"
#include "imaging/library/imaging_library.h"
#include "tessary.h"

namespace {

// Every picture is 32 x 32 and is loaded into layer slot 2.
constexpr int kW = 32, kH = 32, kLayer = 2;
using Image = std::vector<uint8_t>;  // RGBA32, kW x kH

enum class Pic { Noise, SoftNoise, Gradient, LowContrast, SaltPepper, Stripes, Checker, Shape, Red };

// Returns a pointer to the 4 RGBA bytes of pixel (x, y) in a packed kW-wide picture.
uint8_t *At(Image &im, int x, int y) { return &im[(size_t(y) * kW + x) * 4]; }
const uint8_t *At(const Image &im, int x, int y) { return &im[(size_t(y) * kW + x) * 4]; }

Image MakePicture(Pic kind) {
    Image im(size_t(kW) * kH * 4);
    // A fixed seed makes each picture the same on every call, so the free and masked runs of a
    // case start from identical pixels.
    uint32_t s = 12345;
    auto rnd = [&] {
        // Linear congruential step; bits 16 to 23 of the state give a value from 0 to 255.
        s = s * 1103515245u + 12345u;
        return int((s >> 16) & 255);
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t *p = At(im, x, y);
            int r = 0, g = 0, b = 0, a = 255;
            switch (kind) {
                case Pic::Noise:
                    r = rnd(), g = rnd(), b = rnd();
                    break;
                case Pic::SoftNoise:
                    // rnd() / 8 is 0 to 31, so each channel varies by -16 to +15 around 128, 100
                    // or 150.
                    r = 128 + rnd() / 8 - 16, g = 100 + rnd() / 8 - 16, b = 150 + rnd() / 8 - 16;
                    break;
                case Pic::Gradient:
                    // Red rises 8 per column (0 to 248) and green 8 per row; blue is fixed.
                    r = x * 8, g = y * 8, b = 128;
                    break;
                case Pic::LowContrast:
                    // x + y runs 0 to 62, so the grey goes from 100 to 140, a range of 40.
                    r = g = b = 100 + (x + y) * 40 / 62;
                    break;
                case Pic::SaltPepper: {
                    r = g = b = 128;
                    // Specks lie where 7x + 13y is a multiple of 23. At (0, 0) x + y is even, so
                    // that speck is black.
                    if ((x * 7 + y * 13) % 23 == 0) r = g = b = ((x + y) & 1) ? 255 : 0;
                    break;
                }
                case Pic::Stripes:
                    r = g = b = (y & 1) ? 0 : 255;
                    break;
                case Pic::Checker:
                    // 8 x 8 cells alternate grey 30 and 220.
                    r = g = b = (((x / 8) + (y / 8)) & 1) ? 220 : 30;
                    break;
                case Pic::Shape: {
                    // An opaque red 16 x 16 square at 8 to 23 on a fully transparent ground.
                    const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
                    r = inside ? 255 : 0;
                    a = inside ? 255 : 0;
                    break;
                }
                case Pic::Red:
                    r = 200, g = 50, b = 50;
                    break;
            }
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
        }
    return im;
}

// Mean squared difference of horizontal and vertical neighbours (colour).
double Roughness(const Image &im) {
    // Sums squared right and down differences over the 31 x 31 pixels that have both neighbours,
    // for the three colour channels. The gradient scores 128 / 3, about 42.7.
    double s = 0;
    for (int y = 0; y + 1 < kH; ++y)
        for (int x = 0; x + 1 < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                const double dx = At(im, x + 1, y)[c] - At(im, x, y)[c];
                const double dy = At(im, x, y + 1)[c] - At(im, x, y)[c];
                s += dx * dx + dy * dy;
            }
    return s / (double(kW - 1) * (kH - 1) * 3);
}
double Mean(const Image &im, int channel = -1) {
    double s = 0;
    int n = 0;
    for (size_t i = 0; i < im.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (channel < 0 || channel == c) s += im[i + c], ++n;
    return s / n;
}
int Range(const Image &im) {
    int lo = 255, hi = 0;
    for (size_t i = 0; i < im.size(); i += 4)
        for (int c = 0; c < 3; ++c) lo = std::min<int>(lo, im[i + c]), hi = std::max<int>(hi, im[i + c]);
    return hi - lo;
}
std::set<int> Values(const Image &im) {
    std::set<int> v;
    for (size_t i = 0; i < im.size(); i += 4)
        for (int c = 0; c < 3; ++c) v.insert(im[i + c]);
    return v;
}
bool IsGrey(const Image &im) {
    for (size_t i = 0; i < im.size(); i += 4)
        if (im[i] != im[i + 1] || im[i + 1] != im[i + 2]) return false;
    return true;
}
int Extremes(const Image &im) {
    int n = 0;
    // Counts only the red byte at 0 or 255; in the salt-and-pepper picture red, green and blue are
    // equal.
    for (size_t i = 0; i < im.size(); i += 4) n += (im[i] == 0 || im[i] == 255);
    return n;
}
bool AlphaSame(const Image &a, const Image &b) {
    // Starts at index 3 and steps by 4, so only alpha bytes are compared.
    for (size_t i = 3; i < a.size(); i += 4)
        if (a[i] != b[i]) return false;
    return true;
}

// ---- The fixture: a canvas, a current layer holding the picture, both RGBA32
// processing buffers filled as the host's allocation call leaves them.
class EffectCatalogue : public EngineTest {
protected:
    static void Setup(const Image &pic, bool buffers = true) {
        // Reset comes first, so every Setup, even a second one in the same test, begins from a
        // fresh engine.
        Reset();
        NewCanvas(kW, kH);
        TSY_CreateLayer(kLayer, kW, kH);
        TSY_SetLayer(kLayer);
        LoadRGBA32Layer(pic.data(), kW * 4, kLayer, 0, 0, kW, kH, 0);
        // Passing false leaves both processing buffers unallocated, for the missing-buffer test.
        if (!buffers) return;
        TSY_IPLAllocSrcBuffer32();
        TSY_IPLAllocDstBuffer32();
    }

    // Left half protected by the selection mask.
    static void ProtectLeftHalf() {
        // Writes 0 into the mask over columns 0 to 15; the masked runs expect those pixels
        // unchanged.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW / 2; ++x) g_engine.mask[y * kW + x] = 0;
    }

    static Image Layer() {
        Image im(size_t(kW) * kH * 4);
        GetRGBA32Layer(im.data(), kW * 4, kLayer);
        return im;
    }

    // A2 .. A19 from (index, value) pairs, the rest 0.
    static int Run(const char *name, const std::map<int, int> &args) {
        // Slots 0 and 1 are never passed. Keys 2 to 19 become A2 to A19, and absent keys stay 0.
        // The script argument is empty.
        int a[20] = {};
        for (const auto &[k, v] : args) a[k] = v;
        return TSY_IPLImageProcess(0, name, a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
                                   a[14], a[15], a[16], a[17], a[18], a[19], "");
    }
};

// ---- One table: effect, arguments, picture, and what its name promises ----------
struct Case {
    const char *effect;
    std::map<int, int> args;
    Pic pic;
    const char *promise;
    // Receives the picture before the effect and the layer after it. It returns whether the
    // effect's promise holds.
    std::function<bool(const Image &before, const Image &after)> holds;
};

// Smoothing must cut roughness by at least a fifth.
bool Smoother(const Image &a, const Image &b) { return Roughness(b) < Roughness(a) * 0.8; }
// The +1 keeps a flat start from passing on tiny changes. On the gradient, about 42.7, the result
// must exceed about 52.2.
bool Rougher(const Image &a, const Image &b) { return Roughness(b) > Roughness(a) * 1.2 + 1.0; }
bool Brighter(const Image &a, const Image &b) { return Mean(b) > Mean(a) + 5; }
bool Darker(const Image &a, const Image &b) { return Mean(b) < Mean(a) - 5; }
// On the low-contrast picture, range 40, the result must span more than 80 levels.
bool WiderRange(const Image &a, const Image &b) { return Range(b) > Range(a) + 40; }
bool TwoValues(const Image &, const Image &b) {
    // Exactly the values 0 and 255 across all colour channels.
    const std::set<int> v = Values(b);
    return v.size() == 2 && v.count(0) && v.count(255);
}
// Any change of colour counts, as long as every alpha byte is kept.
bool Changed(const Image &a, const Image &b) { return a != b && AlphaSame(a, b); }
bool GreyAndVaried(const Image &, const Image &b) { return IsGrey(b) && Range(b) > 50; }
bool WhiteOnBlack(const Image &, const Image &b) { return IsGrey(b) && Values(b) == std::set<int>{0, 255}; }
// The picture must have had more than 10 extreme pixels before, so an empty count after means they
// were removed.
bool SpecksGone(const Image &a, const Image &b) { return Extremes(a) > 10 && Extremes(b) == 0; }
// Red across the middle of row 16 (x 13 .. 19) of the gradient picture
// (red = 8 x), 48 before: a magnified middle spreads less, a shrunk one more.
int MiddleSpread(const Image &im) { return std::abs(At(im, 19, 16)[0] - At(im, 13, 16)[0]); }
bool MiddleMagnified(const Image &a, const Image &b) { return MiddleSpread(b) * 4 < MiddleSpread(a) * 3; }
bool MiddleShrunk(const Image &a, const Image &b) { return MiddleSpread(b) * 4 > MiddleSpread(a) * 5; }
// Green (= 8 y) varies along the middle row once the middle has turned.
bool MiddleTurned(const Image &a, const Image &b) {
    // The corner pixel (0, 0) must stay as it was, so only the middle turned.
    return std::abs(At(b, 19, 16)[1] - At(b, 13, 16)[1]) > 16 && std::memcmp(At(a, 0, 0), At(b, 0, 0), 4) == 0;
}
bool ColumnVaries(const Image &b) {
    int lo = 255, hi = 0;
    // Column 16 of the gradient starts at red 128 in every row, so a spread above 16 shows rows
    // were shifted sideways.
    for (int y = 0; y < kH; ++y) lo = std::min<int>(lo, At(b, 16, y)[0]), hi = std::max<int>(hi, At(b, 16, y)[0]);
    return hi - lo > 16;
}
bool RowsKeepGreen(const Image &a, const Image &b) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (At(a, x, y)[1] != At(b, x, y)[1]) return false;
    return true;
}
// Every row of one value (the stripes picture before bending).
bool RowsFlat(const Image &b) {
    for (int y = 0; y < kH; ++y)
        for (int x = 1; x < kW; ++x)
            if (At(b, x, y)[0] != At(b, 0, y)[0]) return false;
    return true;
}

const std::vector<Case> &Cases() {
    // Built once and shared by the parameterised suite and the coverage test, so both see the same
    // effect names.
    static const std::vector<Case> cases = {
        // Blurs and smoothing.
        {"Blur", {{3, 1000}}, Pic::Noise, "a blur lowers the roughness of noise", Smoother},
        {"Blur More", {{3, 250}, {4, 1000}}, Pic::Noise, "lowers roughness", Smoother},
        {"Gaussian Blur", {{3, 20}}, Pic::Noise, "lowers roughness", Smoother},
        {"Motion Blur", {{3, 500}, {4, 500}}, Pic::Noise, "lowers roughness", Smoother},
        {"Motion Blur 2", {{3, 500}, {4, 500}}, Pic::Noise, "lowers roughness", Smoother},
        {"Radial Blur", {{3, 1000}}, Pic::Noise, "lowers roughness", Smoother},
        {"Radial Blur 2", {{3, 900}, {4, 1000}, {5, 500}, {6, 500}}, Pic::Noise, "lowers roughness", Smoother},
        {"Zoom Blur", {{3, 250}}, Pic::Noise, "lowers roughness", Smoother},
        {"Zoom Blur 2", {{3, 500}, {4, 500}, {5, 500}}, Pic::Noise, "lowers roughness", Smoother},
        {"Noise Reduction 2", {{3, 50}, {4, 1000}}, Pic::SoftNoise, "smooths small differences", Smoother},
        {"Surface Blur", {{3, 50}, {4, 1000}}, Pic::SoftNoise, "smooths small differences", Smoother},
        {"Arithmetic Mean", {{3, 250}}, Pic::Noise, "lowers roughness", Smoother},
        {"Midpoint", {{3, 250}}, Pic::Noise, "lowers roughness", Smoother},
        {"Geometric Mean", {{3, 250}}, Pic::SoftNoise, "lowers roughness", Smoother},
        {"Harmonic Mean", {{3, 250}}, Pic::SoftNoise, "lowers roughness", Smoother},
        {"Maximum2", {{3, 250}}, Pic::Noise, "brightens", Brighter},
        {"Minimum2", {{3, 250}}, Pic::Noise, "darkens", Darker},
        {"Median", {{3, 150}}, Pic::SaltPepper, "removes isolated specks", SpecksGone},
        {"Despeckle", {}, Pic::SaltPepper, "removes isolated specks", SpecksGone},
        {"Dust and Scratches", {{3, 2}, {4, 1000}, {5, 1000}}, Pic::SaltPepper, "removes isolated specks", SpecksGone},
        {"Deinterlace",
         {},
         Pic::Stripes,
         "fills the odd rows from their neighbours",
         [](const Image &, const Image &b) { return Values(b) == std::set<int>{255}; }},
        // Tone and colour.
        {"Brightness and Contrast", {{3, 750}, {4, 500}}, Pic::Gradient, "brightens", Brighter},
        {"Gamma", {{3, 1000}}, Pic::Gradient, "gamma 2 brightens", Brighter},
        {"Histogram Equalize", {{3, 0}, {4, 1000}}, Pic::LowContrast, "spreads the levels", WiderRange},
        {"Histogram Stretch", {{3, 10}, {4, 10}}, Pic::LowContrast, "spreads the levels", WiderRange},
        {"Histogram Equalize PHASED OUT", {{3, 0}, {4, 1000}}, Pic::LowContrast, "spreads the levels", WiderRange},
        {"Histogram Stretch PHASED OUT", {{3, 10}, {4, 10}}, Pic::LowContrast, "spreads the levels", WiderRange},
        {"Brightness Histogram Stretch HSL", {{3, 10}, {4, 10}}, Pic::LowContrast, "spreads the levels", WiderRange},
        {"Colorize",
         {{3, 0}, {4, 1000}, {5, 500}},
         Pic::Gradient,
         "gives every pixel a red hue",
         [](const Image &, const Image &b) {
             for (size_t i = 0; i < b.size(); i += 4)
                 if (b[i] < b[i + 1] || b[i] < b[i + 2] || b[i + 1] != b[i + 2]) return false;
             return true;
         }},
        {"Adjust Color Balance",
         {{3, 1000}, {4, 500}, {5, 500}, {6, 500}, {11, 1}, {12, 1}, {13, 1}},
         Pic::Gradient,
         "adds red",
         [](const Image &a, const Image &b) { return Mean(b, 0) > Mean(a, 0) + 20 && Mean(b, 2) == Mean(a, 2); }},
        {"Adjust HSL",
         {{3, 500}, {4, 500}, {5, 1000}},
         Pic::Noise,
         "lightness +100 turns every pixel white",
         [](const Image &, const Image &b) { return Values(b) == std::set<int>{255}; }},
        {"Adjust HSV",
         {{3, 500}, {4, 500}, {5, 0}},
         Pic::Noise,
         "value -100 turns every pixel black",
         [](const Image &, const Image &b) { return Values(b) == std::set<int>{0}; }},
        {"Duotone",
         {{3, 1000}, {4, 0}, {5, 0}},
         Pic::Noise,
         "two inks: green equals blue",
         [](const Image &, const Image &b) {
             for (size_t i = 0; i < b.size(); i += 4)
                 if (b[i + 1] != b[i + 2]) return false;
             return Range(b) > 100;
         }},
        {"Grayscale", {}, Pic::Noise, "leaves only greys", [](const Image &, const Image &b) { return IsGrey(b); }},
        {"Hyper Saturation",
         {{3, 1000}},
         Pic::SoftNoise,
         "pushes colours apart",
         [](const Image &a, const Image &b) { return Roughness(b) > Roughness(a) && Range(b) > Range(a); }},
        {"Negative",
         {},
         Pic::Noise,
         "inverts every colour",
         [](const Image &a, const Image &b) {
             for (size_t i = 0; i < a.size(); ++i)
                 if (b[i] != ((i % 4 == 3) ? a[i] : 255 - a[i])) return false;
             return true;
         }},
        {"Posterize",
         {},
         Pic::Gradient,
         "reduces the levels",
         [](const Image &a, const Image &b) { return Values(b).size() <= 4 && Values(a).size() > 4; }},
        {"Solarize",
         {},
         Pic::Gradient,
         "inverts the light half",
         [](const Image &, const Image &b) { return *Values(b).rbegin() <= 127; }},
        {"Threshold", {{3, 500}, {4, 1000}}, Pic::Gradient, "leaves two values", TwoValues},
        {"Tint",
         {{3, 0}},
         Pic::Red,
         "turns the hue half way round",
         [](const Image &, const Image &b) { return At(b, 0, 0)[0] == 50 && At(b, 0, 0)[1] == 200; }},
        {"Watercolor Tint", {{3, 1000}}, Pic::Noise, "washes detail out", Smoother},
        {"HDRI", {{3, 1000}, {4, 0}, {5, 1000}, {6, 400}}, Pic::Gradient, "lifts the dark, flat regions", Brighter},
        // Noise, sharpening, relief and artistic effects.
        {"Add Gaussian Noise", {{3, 100}}, Pic::Gradient, "adds noise", Rougher},
        {"Add Negative Exponential Noise", {{3, 100}}, Pic::Gradient, "adds noise", Rougher},
        {"Add Rayleigh Noise", {{3, 100}}, Pic::Gradient, "adds noise", Rougher},
        {"Add Uniform Noise", {{3, 100}}, Pic::Gradient, "adds noise", Rougher},
        {"Color Noise",
         {{3, 1000}, {17, 255}},
         Pic::LowContrast,
         "scatters the colour",
         [](const Image &a, const Image &b) { return Mean(b, 0) > Mean(a, 0) + 5 && Rougher(a, b); }},
        {"Hugo Noise", {{3, 500}, {4, 500}, {5, 500}}, Pic::Red, "draws grey noise", GreyAndVaried},
        {"Perlin Noise", {{3, 500}}, Pic::Red, "draws grey noise", GreyAndVaried},
        {"Sharpen", {{3, 100}}, Pic::SoftNoise, "raises local contrast", Rougher},
        {"Sharpen More", {{3, 10}, {4, 100}}, Pic::SoftNoise, "raises local contrast", Rougher},
        {"Unsharp Mask", {{3, 0}, {4, 1000}, {5, 100}}, Pic::SoftNoise, "raises local contrast", Rougher},
        {"Edge",
         {{4, 250}},
         Pic::Checker,
         "black flats, bright edges",
         [](const Image &, const Image &b) { return At(b, 3, 3)[0] == 0 && *Values(b).rbegin() > 200; }},
        {"Edge2", {}, Pic::Checker, "Canny edges: two values", TwoValues},
        {"Bump", {{3, 500}, {4, 0}, {5, 500}}, Pic::SoftNoise, "shades a relief", Changed},
        {"Emboss", {{3, 500}, {4, 500}, {5, 500}}, Pic::Checker, "shades a relief", Changed},
        {"Emboss2",
         {{3, 500}, {4, 375}, {5, 250}},
         Pic::Checker,
         "a grey relief",
         [](const Image &a, const Image &b) { return IsGrey(b) && a != b; }},
        {"Bevel",
         {{3, 50}, {4, 1000}, {5, 1000}, {6, 0}, {7, 1000}},
         Pic::LowContrast,
         "lights the left edge and shades the right",
         [](const Image &a, const Image &b) {
             return At(b, 0, 16)[0] > At(a, 0, 16)[0] && At(b, kW - 1, 16)[0] < At(a, kW - 1, 16)[0] &&
                    At(b, 16, 16)[0] == At(a, 16, 16)[0];
         }},
        {"Fingerprint", {{3, 50}}, Pic::Gradient, "draws grey ridges", GreyAndVaried},
        {"Glow Inner",
         {{3, 1000}, {4, 1000}, {5, 1000}, {6, 40}, {7, 1000}},
         Pic::Shape,
         "lights the inner edge",
         [](const Image &, const Image &b) { return At(b, 8, 16)[1] > 50 && At(b, 16, 16)[1] == 0; }},
        {"Glow Outer",
         {{3, 1000}, {4, 1000}, {5, 1000}, {6, 40}, {7, 1000}},
         Pic::Shape,
         "a halo around the shape",
         [](const Image &, const Image &b) { return At(b, 6, 16)[3] > 20 && At(b, 0, 0)[3] == 0; }},
        {"Maximum", {{3, 40}}, Pic::Noise, "brightens", Brighter},
        {"Minimum", {{3, 40}}, Pic::Noise, "darkens", Darker},
        {"Oil Paint", {{3, 100}, {4, 100}}, Pic::Noise, "flattens into fewer strokes", Smoother},
        {"Stipple", {{3, 100}, {10, 1}}, Pic::Gradient, "black dots on white", TwoValues},
        {"Halftone", {{3, 100}}, Pic::Gradient, "ink dots: two values", TwoValues},
        {"Mosaic",
         {{3, 100}},
         Pic::Noise,
         "flat 5 x 5 cells",
         [](const Image &, const Image &b) {
             for (int y = 0; y < kH; ++y)
                 for (int x = 0; x < kW; ++x)
                     if (std::memcmp(At(b, x, y), At(b, x / 5 * 5, y / 5 * 5), 4) != 0) return false;
             return true;
         }},
        {"Crackle", {{3, 8}, {9, 1}}, Pic::LowContrast, "dark cracks", Darker},
        {"Gausy", {{3, 50}, {4, 1000}}, Pic::Noise, "a soft bright glow", Brighter},
        // Generators, A9 = 0: white whatever the colour arguments hold; A10 = 0
        // draws on a black ground.
        {"Circles", {{3, 500}, {4, 300}, {11, 1}, {17, 200}, {18, 10}, {19, 10}}, Pic::Red, "white discs on black",
         WhiteOnBlack},
        {"Rectangles",
         {{3, 500}, {4, 200}, {5, 300}, {11, 1}, {17, 200}, {18, 10}, {19, 10}},
         Pic::Red,
         "white rectangles on black",
         WhiteOnBlack},
        {"Points", {{3, 1000}, {17, 200}}, Pic::Red, "white points on black", WhiteOnBlack},
        {"Blobs", {{3, 100}, {4, 500}, {17, 200}}, Pic::Red, "soft grey blobs", GreyAndVaried},
        {"Sine Plasma", {{3, 100}, {4, 100}, {17, 200}}, Pic::Red, "grey waves", GreyAndVaried},
        {"Generate Noise",
         {{3, 1000}, {17, 200}},
         Pic::Red,
         "grey noise",
         [](const Image &a, const Image &b) { return GreyAndVaried(a, b) && Rougher(a, b); }},
        // Distortions by transform.
        {"Elliptical", {{3, 1000}, {4, 1000}}, Pic::Gradient, "bulges the middle out", MiddleMagnified},
        {"Lens", {{3, 500}}, Pic::Gradient, "magnifies the middle", MiddleMagnified},
        {"Marble",
         {{3, 1000}, {4, 0}, {5, 0}},
         Pic::Stripes,
         "bends straight lines into veins",
         [](const Image &a, const Image &b) { return a != b && !RowsFlat(b) && AlphaSame(a, b); }},
        {"Offset",
         {{3, 750}, {4, 500}, {9, 1}},
         Pic::Noise,
         "shifts by 16 pixels, wrapping",
         [](const Image &a, const Image &b) {
             for (int y = 0; y < kH; ++y)
                 for (int x = 0; x < kW; ++x)
                     if (std::memcmp(At(b, x, y), At(a, (x + kW - 16) % kW, y), 4) != 0) return false;
             return true;
         }},
        {"Pinch", {{3, 500}, {4, 1000}, {5, 500}, {6, 500}}, Pic::Gradient, "draws the middle together",
         MiddleShrunk},
        {"Ripple",
         {{3, 100}, {4, 80}, {6, 500}, {7, 500}},
         Pic::Stripes,
         "rings bend the stripes",
         [](const Image &a, const Image &b) { return a != b && !RowsFlat(b); }},
        {"Spin", {{3, 500}, {4, 750}, {5, 500}, {6, 500}}, Pic::Gradient, "turns the middle", MiddleTurned},
        {"Spin Wave", {{3, 500}, {4, 750}, {5, 0}, {6, 500}, {7, 500}}, Pic::Gradient, "turns the middle",
         MiddleTurned},
        {"Wave",
         {{3, 500}, {4, 160}},
         Pic::Gradient,
         "shifts rows sideways",
         [](const Image &a, const Image &b) { return ColumnVaries(b) && RowsKeepGreen(a, b); }},
        {"Wow", {{3, 200}}, Pic::Gradient, "swells the middle", MiddleMagnified},
        {"Zig Zag",
         {{3, 500}, {4, 160}},
         Pic::Gradient,
         "shifts rows sideways",
         [](const Image &a, const Image &b) { return ColumnVaries(b) && RowsKeepGreen(a, b); }},
        {"Frosted Glass",
         {{3, 40}},
         Pic::Checker,
         "scatters the square edges, keeps the flat insides",
         [](const Image &a, const Image &b) {
             return a != b && std::memcmp(At(a, 3, 3), At(b, 3, 3), 4) == 0 &&
                    std::memcmp(At(a, 12, 12), At(b, 12, 12), 4) == 0;
         }},
        {"Scribble",
         {{3, 100}, {9, 1}},
         Pic::Gradient,
         "strokes on white paper",
         [](const Image &, const Image &b) { return Values(b).count(255) && Mean(b) < 255 && Mean(b) > 100; }},
    };
    return cases;
}

// Gives gtest a printable form of a Case, whose std::function member cannot be printed; only the
// effect name is shown.
void PrintTo(const Case &c, std::ostream *os) { *os << c.effect; }

class EffectCharacter : public EffectCatalogue, public ::testing::WithParamInterface<Case> {};

TEST_P(EffectCharacter, DoesWhatItsNameSaysAndTheMaskLimitsIt) {
    const Case &c = GetParam();
    const Image pic = MakePicture(c.pic);
    Setup(pic);
    // The effect name must be in the table; otherwise the run below would go down the unknown-name
    // path and return 1 anyway.
    ASSERT_NE(FindEffect(c.effect), nullptr);
    EXPECT_EQ(Run(c.effect, c.args), 1);
    const Image free = Layer();
    EXPECT_TRUE(c.holds(pic, free)) << c.effect << ": " << c.promise;

    // Again with the left half protected: it keeps the picture, the right half
    // gets what the free run gave (the inner glow also weights by coverage).
    Setup(pic);
    ProtectLeftHalf();
    Run(c.effect, c.args);
    const Image masked = Layer();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool left = x < kW / 2;
            const uint8_t *want = left ? At(pic, x, y) : At(free, x, y);
            // Glow Inner is compared only on the protected half.
            if (!left && std::strcmp(c.effect, "Glow Inner") == 0) continue;
            ASSERT_EQ(std::memcmp(At(masked, x, y), want, 4), 0) << c.effect << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EffectCharacter, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string n;
                             // Only letters and digits are kept, so "Blur More" becomes BlurMore
                             // and names with spaces still form test names.
                             for (const char *p = info.param.effect; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

// Every library row of the three groups has a character case.
TEST_F(EffectCatalogue, EveryLibraryRowHasACharacterCase) {
    int n = 0;
    const EffectRow *rows = EffectRows(&n);
    std::set<std::string> tested;
    for (const Case &c : Cases()) tested.insert(c.effect);
    for (int i = 0; i < n; ++i) {
        const EffectPath p = rows[i].path;
        if (p == EffectPath::O || p == EffectPath::OPlus || p == EffectPath::OPlusCanvas) continue;
        // The displacement bumps need a script path: DisplacementBumpRowsShareOneBody.
        if (std::strncmp(rows[i].name, "Displacement Bump ", 18) == 0) continue;
        EXPECT_TRUE(tested.count(rows[i].name)) << rows[i].name;
    }
}

// The five displacement bumps run one body: the relief of the script at A20
// moves the picture (strength P3); the mask protects the left half; they all
// give the same result.
TEST_F(EffectCatalogue, DisplacementBumpRowsShareOneBody) {
    const std::string script = ::testing::TempDir() + "bump_relief.isl";
    // The relief script is written to the test temp directory and its path is passed as the last
    // argument.
    std::ofstream(script) << "isl 1\nsize 12 7\neffect 5 Plasma\n  4 = 60\n";
    const Image pic = MakePicture(Pic::Checker);
    Image first;
    for (const char *name : {"Displacement Bump Material", "Displacement Bump Nature", "Displacement Bump Surface",
                             "Displacement Bump Other", "Displacement Bump Utility"}) {
        Setup(pic);
        ProtectLeftHalf();
        int a[20] = {};
        a[3] = 1000;
        EXPECT_EQ(TSY_IPLImageProcess(0, name, a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                      a[13], a[14], a[15], a[16], a[17], a[18], a[19], script.c_str()),
                  1);
        const Image out = Layer();
        EXPECT_NE(out, pic) << name;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW / 2; ++x) ASSERT_EQ(std::memcmp(At(out, x, y), At(pic, x, y), 4), 0) << name;
        // The first bump's result is kept, and each of the five must equal it.
        if (first.empty()) first = out;
        EXPECT_EQ(out, first) << name;
    }
}

// Own-filter rows hand A3 .. A19 to the filter of their name (or the named one).
TEST_F(EffectCatalogue, OwnFilterRowsCallTheirFilter) {
    int n = 0;
    const EffectRow *rows = EffectRows(&n);
    int seen = 0;
    for (int i = 0; i < n; ++i) {
        const EffectPath p = rows[i].path;
        if (p != EffectPath::O && p != EffectPath::OPlus && p != EffectPath::OPlusCanvas) continue;
        if (std::strcmp(rows[i].name, "Line Art Cleaner") == 0 || std::strcmp(rows[i].name, "Mirror") == 0) continue;
        Setup(MakePicture(Pic::SoftNoise));
        // A3 = 250 per mille is expected as filterP3 0.25, and A17 = 255 is expected as filterRed
        // 1.0.
        Run(rows[i].name, {{3, 250}, {9, 7}, {11, 0x101}, {17, 255}});
        // The two noise reductions keep their derived weight 1 - q3 / 2 in the block.
        const char *filter = rows[i].ownFilter != nullptr ? rows[i].ownFilter : rows[i].name;
        // For the two noise reductions the block holds 1 - 0.25 / 2 = 0.875 instead.
        const bool derived = std::strcmp(filter, "Noise Reduction") == 0 || std::strcmp(filter, "Noise Reduction RGB") == 0;
        EXPECT_DOUBLE_EQ(g_engine.filter.filterP3, derived ? 0.875 : 0.25) << rows[i].name;
        EXPECT_EQ(g_engine.filter.filterP9, 7) << rows[i].name;
        EXPECT_EQ(g_engine.filter.filterP11, 1) << rows[i].name;
        EXPECT_DOUBLE_EQ(g_engine.filter.filterRed, 1.0) << rows[i].name;
        ++seen;
    }
    // Expects at least 18 own-filter rows to have been checked.
    EXPECT_GE(seen, 18);
    // "Value Blur" with light 1000 per mille carries light along the scan.
    Setup(MakePicture(Pic::Checker));
    const Image before = Layer();
    Run("Value Blur", {{3, 500}, {4, 0}});
    EXPECT_NE(Layer(), before);
}

// ---- Frame edge cases ----------------------------------------------------------------

TEST_F(EffectCatalogue, UnknownOrMiscasedNamesChangeNothingButMarkTheCanvasDirty) {
    // The names are a lower-case name, a trailing space, a name with no row and an empty string;
    // all count as unknown.
    for (const char *name : {"blur", "Blur ", "No Such Effect", ""}) {
        const Image pic = MakePicture(Pic::Noise);
        Setup(pic);
        // A small dirty rectangle is set first, so the whole-canvas rectangle seen after must come
        // from the call.
        g_engine.undo.dirtyLeft = g_engine.undo.dirtyTop = 5;
        g_engine.undo.dirtyRight = g_engine.undo.dirtyBottom = 6;
        EXPECT_EQ(Run(name, {{3, 100}}), 1) << name;
        EXPECT_EQ(Layer(), pic) << name;
        EXPECT_EQ(g_engine.undo.dirtyLeft, 0);
        EXPECT_EQ(g_engine.undo.dirtyTop, 0);
        // Right and bottom are kW - 1 and kH - 1, here 31.
        EXPECT_EQ(g_engine.undo.dirtyRight, kW - 1);
        EXPECT_EQ(g_engine.undo.dirtyBottom, kH - 1);
    }
    // The call releases the 24-bit buffers, whoever allocated them.
    Setup(MakePicture(Pic::Noise));
    TSY_IPLAllocSrcBuffer24();
    TSY_IPLAllocDstBuffer24();
    ASSERT_NE(g_engine.IPLSrcBuffer24, nullptr);
    Run("Blur", {{3, 100}});
    EXPECT_EQ(g_engine.IPLSrcBuffer24, nullptr);
    EXPECT_EQ(g_engine.IPLDstBuffer24, nullptr);
    // Both 24-bit buffers are freed and their size reset, even though the test allocated them.
    EXPECT_EQ(g_engine.IPLSrcBuffer24Size, 0);
    // A null name is an unknown name.
    Setup(MakePicture(Pic::Noise));
    // A null name and a null script string still return 1.
    EXPECT_EQ(TSY_IPLImageProcess(0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 1);
}

TEST_F(EffectCatalogue, MissingBuffersDoNothing) {
    const Image pic = MakePicture(Pic::Noise);
    Setup(pic, false);
    // With no 32-bit buffers the call returns 0 before touching the dirty rectangle, so 3 is still
    // there.
    g_engine.undo.dirtyRight = 3;
    EXPECT_EQ(Run("Blur", {{3, 100}}), 0);
    EXPECT_EQ(Layer(), pic);
    EXPECT_EQ(g_engine.undo.dirtyRight, 3);
    // A destination smaller than the canvas counts as missing.
    Setup(pic);
    // One byte short of kW x kH x 4 is treated the same as no buffer.
    g_engine.IPLDstBuffer32Size = kW * kH * 4 - 1;
    EXPECT_EQ(Run("Blur", {{3, 100}}), 0);
    EXPECT_EQ(Layer(), pic);
}

TEST_F(EffectCatalogue, ShortageOfTheThreeChannelBuffersSkipsTheEffectQuietly) {
    const Image pic = MakePicture(Pic::Noise);
    Setup(pic);
    g_engine.undo.dirtyRight = 3;
    // The hook reports a shortage for every allocation request.
    SetAllocShortageHook([](size_t) { return true; });
    EXPECT_EQ(Run("Negative", {}), 1);
    SetAllocShortageHook(nullptr);
    EXPECT_EQ(Layer(), pic);
    EXPECT_STREQ(TSY_GetLastError(), "");
    // The dirty rectangle is still set to the whole canvas, though the picture is unchanged.
    EXPECT_EQ(g_engine.undo.dirtyRight, kW - 1);
    EXPECT_EQ(g_engine.IPLSrcBuffer24, nullptr);
}

TEST_F(EffectCatalogue, WithoutACurrentLayerNothingChanges) {
    Setup(MakePicture(Pic::Noise));
    // Slot 200 holds no layer; each effect must still return 1.
    g_engine.currentLayer = 200;  // an empty slot
    for (const char *name : {"Blur", "Negative", "Colorize", "Threshold", "Glow Outer", "Median"})
        EXPECT_EQ(Run(name, {{3, 100}}), 1) << name;
}

// The same arguments through both names must give identical pixels.
TEST_F(EffectCatalogue, NoiseReduction2AndSurfaceBlurAgree) {
    const std::map<int, int> args = {{3, 120}, {4, 400}, {11, 1}};
    Setup(MakePicture(Pic::SoftNoise));
    Run("Noise Reduction 2", args);
    const Image a = Layer();
    Setup(MakePicture(Pic::SoftNoise));
    Run("Surface Blur", args);
    EXPECT_EQ(Layer(), a);
}

TEST_F(EffectCatalogue, GaussianBlurAtZeroUsesSigmaPointSix) {
    // With alpha 255 the layer equals what a direct library blur with sigma 0.6 gives on the same
    // bytes.
    const Image pic = MakePicture(Pic::Noise);  // opaque: premultiplying changes nothing
    Setup(pic);
    Run("Gaussian Blur", {{3, 0}});
    Image want(pic.size());
    ASSERT_TRUE(is5_GaussianBlurImage(pic.data(), kW, kH, 4, kW * 4, want.data(), kW * 4, 0.6, 271));
    EXPECT_EQ(Layer(), want);
}

TEST_F(EffectCatalogue, HalftoneAndMosaicBelowTwentyUseCellOne) {
    const Image pic = MakePicture(Pic::Gradient);
    Setup(pic);
    // A3 = 19 is below 20, so each cell is one pixel and the picture comes back unchanged.
    Run("Mosaic", {{3, 19}});
    EXPECT_EQ(Layer(), pic);  // a cell of one pixel is the pixel
    Setup(pic);
    Run("Halftone", {{3, 19}});
    const Image h = Layer();
    // Each pixel on its own: ink where it is at least half dark.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t *p = At(pic, x, y);
            // The weights sum to 256 and +128 rounds before the shift. Pixel (0, 0) is (0, 0,
            // 128): luma 15, darkness about 0.94, so it gets ink 0.
            const int luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
            const int want = (1.0 - luma / 255.0) >= 0.5 ? 0 : 255;
            ASSERT_EQ(At(h, x, y)[0], want) << x << "," << y;
        }
}

TEST_F(EffectCatalogue, HyperSaturationFactors) {
    // A3 = 500 passes 1.0 (nothing changes); 0 passes -10.0; 1000 passes 10.0.
    const Image pic = MakePicture(Pic::SoftNoise);
    // Each A3 is checked against a direct saturation call with the factor listed beside it.
    for (const auto &[a3, factor] : std::vector<std::pair<int, double>>{{500, 1.0}, {0, -10.0}, {1000, 10.0}}) {
        Setup(pic);
        Run("Hyper Saturation", {{3, a3}});
        Image want = pic;
        ASSERT_TRUE(IS3ModifyImageSaturation(want.data(), kW, kH, 4, kW * 4, factor));
        EXPECT_EQ(Layer(), want) << a3;
    }
    Setup(pic);
    // A3 = 500 passes 1.0, and the layer must equal the picture.
    Run("Hyper Saturation", {{3, 500}});
    EXPECT_EQ(Layer(), pic);
}

TEST_F(EffectCatalogue, UnsharpMaskPassesFollowA6) {
    // A6 = 350: n = max(1, trunc(35.0 x 0.1)) = 3 passes, each on the
    // previous pass's result.
    const Image pic = MakePicture(Pic::SoftNoise);
    Setup(pic);
    Run("Unsharp Mask", {{3, 0}, {4, 300}, {5, 50}, {6, 350}});
    std::vector<uint8_t> a(size_t(kW) * kH * 3), b(a.size());
    // The reference runs on packed 3-byte pixels copied from the picture's colour channels.
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        for (int c = 0; c < 3; ++c) a[i * 3 + c] = pic[i * 4 + c];
    for (int pass = 0; pass < 3; ++pass) {
        // radius 5 x 0.04 + 0.2, amount 30 x 0.01
        ASSERT_TRUE(IS3UnsharpMaskImage(a.data(), kW, kH, 3, kW * 3, b.data(), kW * 3, 0, 30 * 0.01,
                                        double(5.0f) * 0.04 + 0.2, 7));
        // Each pass works on the previous pass's output.
        a = b;
    }
    const Image got = Layer();
    for (size_t i = 0; i < size_t(kW) * kH; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(got[i * 4 + c], a[i * 3 + c]) << i;
}

TEST_F(EffectCatalogue, ExtremeSlidersAreSafe) {
    // Each value is sent in A3 to A10 at once, for every row of the table, and each call must
    // return 1.
    for (int v : {INT32_MIN, -1000, 1000000, INT32_MAX}) {
        int n = 0;
        const EffectRow *rows = EffectRows(&n);
        for (int i = 0; i < n; ++i) {
            // Sizes that would make the slow window filters crawl are refused by
            // the library; everything must simply return.
            Setup(MakePicture(Pic::SoftNoise));
            EXPECT_EQ(Run(rows[i].name, {{3, v}, {4, v}, {5, v}, {6, v}, {7, v}, {8, v}, {9, v}, {10, v}}), 1)
                << rows[i].name << " " << v;
        }
    }
}

TEST_F(EffectCatalogue, DocsMatchTable) {
    const std::string want = EffectCatalogueMarkdown();
    std::ifstream in(std::string(TSY_SOURCE_DIR) + "/docs/effects.md");
    std::stringstream got;
    got << in.rdbuf();
    if (got.str() != want) {
        // When the docs differ, the expected text is written into the build directory so it can be
        // compared or copied over the docs file.
        std::ofstream(std::string(TSY_BINARY_DIR) + "/effects.md") << want;
        FAIL() << "docs/effects.md differs from the effect table; the table's text is in build/effects.md";
    }
}

}  // namespace

namespace {

// A9 non-zero: the generators draw in the effect colour; A2 seeds them.
TEST_F(EffectCatalogue, GeneratorsDrawInTheEffectColourAndFollowTheSeed) {
    const Image pic = MakePicture(Pic::Gradient);
    Setup(pic);
    // A9 = 1 draws in the effect colour (200, 10, 30) from A17 to A19. A2 = 7 seeds the placement.
    Run("Circles", {{2, 7}, {3, 500}, {4, 300}, {9, 1}, {11, 1}, {17, 200}, {18, 10}, {19, 30}});
    const Image seven = Layer();
    std::set<std::vector<int>> colours;
    for (size_t i = 0; i < seven.size(); i += 4) colours.insert({seven[i], seven[i + 1], seven[i + 2], seven[i + 3]});
    // The layer must hold exactly two colours: the black ground and the effect colour.
    EXPECT_EQ(colours, (std::set<std::vector<int>>{{0, 0, 0, 255}, {200, 10, 30, 255}}));
    Setup(pic);
    Run("Circles", {{2, 7}, {3, 500}, {4, 300}, {9, 1}, {11, 1}, {17, 200}, {18, 10}, {19, 30}});
    // The same seed 7 must give the same layer.
    EXPECT_EQ(Layer(), seven);
    Setup(pic);
    Run("Circles", {{2, 8}, {3, 500}, {4, 300}, {9, 1}, {11, 1}, {17, 200}, {18, 10}, {19, 30}});
    // Seed 8 must give a different layer.
    EXPECT_NE(Layer(), seven);
    // A10 = 1 (pattern mode 0) draws over the picture instead of a black ground.
    Setup(pic);
    Run("Circles", {{2, 7}, {3, 100}, {4, 100}, {9, 1}, {10, 1}, {11, 1}, {17, 200}, {18, 10}, {19, 30}});
    const Image over = Layer();
    int kept = 0;
    for (size_t i = 0; i < over.size(); i += 4) kept += std::memcmp(&over[i], &pic[i], 4) == 0;
    // With A10 = 1 more than half of the 1024 pixels must keep the picture's own colour.
    EXPECT_GT(kept, kW * kH / 2);
}

}  // namespace
