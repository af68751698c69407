// Point filters of the own filter library: each pixel independently, from
// the read image into the target.
#include <algorithm>

#include "core/color.h"
#include "core/layers.h"
#include "imaging/own_filters_p.h"

namespace own_filters {

namespace {

// Runs fn(x, y, read pixel bytes) over every pixel, rows outer.
template <class Fn>
void EachPixel(Fn fn) {
    const uint8_t *in = ReadImage();
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) fn(x, y, in + Offset(x, y));
}

}  // namespace

// "Grayscale": red = green = blue = brightness.
void Grayscale() {
    EachPixel([](int x, int y, const uint8_t *p) {
        const int v = Brightness(p);
        WriteInt(x, y, v, v, v, p[3]);
    });
}

// "Invert": red, green and blue become 255 minus their value.
void Invert() {
    EachPixel([](int x, int y, const uint8_t *p) { WriteInt(x, y, 255 - p[0], 255 - p[1], 255 - p[2], p[3]); });
}

// "Basic Threshold": white where the brightness is at least trunc(q3 * 255),
// black elsewhere.
void BasicThreshold() {
    const int a = Trunc(Block().filterP3 * 255.0);
    EachPixel([a](int x, int y, const uint8_t *p) {
        const int v = Brightness(p) >= a ? 255 : 0;
        WriteInt(x, y, v, v, v, p[3]);
    });
}

// "Alpha Edge Color": with f = trunc(q6 * 255), g = trunc(q7 * 255) and the
// colour trunc((q3, q4, q5) * 255): alpha <= f clears the alpha; f < alpha <
// g paints the colour (alpha 255 when s11 = 1); alpha >= g becomes opaque
// when s11 = 1.
void AlphaEdgeColor() {
    const OwnFilterParams &b = Block();
    const int f = Trunc(b.filterP6 * 255.0), g = Trunc(b.filterP7 * 255.0);
    const int cr = Trunc(b.filterP3 * 255.0), cg = Trunc(b.filterP4 * 255.0), cb = Trunc(b.filterP5 * 255.0);
    const bool opaque = b.filterP11 == 1;
    EachPixel([=](int x, int y, const uint8_t *p) {
        const int a = p[3];
        if (a <= f)
            WriteInt(x, y, p[0], p[1], p[2], 0);
        else if (a < g)
            WriteInt(x, y, cr, cg, cb, opaque ? 255 : a);
        else
            WriteInt(x, y, p[0], p[1], p[2], opaque ? 255 : a);
    });
}

// "Hyper Contrast": b = trunc((1 - q3) * 255) held to 1 .. 250; with o =
// (max + min of red, green, blue) / 510, each colour channel c becomes
// trunc((1 - o) (255 - (255 - c)^2 / b) + o (c^2 / b)), integer quotients.
void HyperContrast() {
    int b = Trunc((1.0 - Block().filterP3) * 255.0);
    if (b == 0) b = 1;
    if (b > 250) b = 250;
    if (b < 0) b = 1;  // q3 above 1: the strongest contrast the range allows
    EachPixel([b](int x, int y, const uint8_t *p) {
        const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
        const double o = (mx + mn) * 0.00196078431372549;
        int v[3];
        for (int c = 0; c < 3; ++c) {
            const int ch = p[c];
            v[c] = Trunc((1.0 - o) * (255 - (255 - ch) * (255 - ch) / b) + o * (ch * ch / b));
        }
        WriteInt(x, y, v[0], v[1], v[2], p[3]);
    });
}

// "Adjust RGBA": a channel c with control q below 0.5 becomes c - (0.5 - q)
// c 2, otherwise c + (q - 0.5) (1 - c) 2 (fractions; q3 red, q4 green, q5
// blue, q6 alpha).
void AdjustRGBA() {
    const OwnFilterParams &b = Block();
    const double q[4] = {b.filterP3, b.filterP4, b.filterP5, b.filterP6};
    const uint8_t *in = ReadImage();
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) {
            const PixelF p = ReadFrac(in, x, y);
            double v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = q[c] < 0.5 ? p.c[c] - (0.5 - q[c]) * p.c[c] * 2.0 : p.c[c] + (q[c] - 0.5) * (1.0 - p.c[c]) * 2.0;
            WriteFrac(x, y, v[0], v[1], v[2], v[3]);
        }
}

// "Clamp": for the channels switched on (s11 red, s12 green, s13 blue, s14
// alpha) a value below q3 * 255 becomes trunc(q4 * 255), then a value above
// q5 * 255 becomes trunc(q6 * 255).
void Clamp() {
    const OwnFilterParams &b = Block();
    const double lo = b.filterP3 * 255.0, loValue = b.filterP4 * 255.0;
    const double hi = b.filterP5 * 255.0, hiValue = b.filterP6 * 255.0;
    const bool on[4] = {b.filterP11 == 1, b.filterP12 == 1, b.filterP13 == 1, b.filterP14 == 1};
    EachPixel([=](int x, int y, const uint8_t *p) {
        int v[4];
        for (int c = 0; c < 4; ++c) {
            v[c] = p[c];
            if (!on[c]) continue;
            if (v[c] < lo) v[c] = Trunc(loValue);
            if (v[c] > hi) v[c] = Trunc(hiValue);
        }
        WriteInt(x, y, v[0], v[1], v[2], v[3]);
    });
}

// "Channel": s11 shows red as (255, 0, 0, red), s12 then green as (0, 255,
// 0, green), s13 then blue as (0, 0, 255, blue); a zero channel gives a
// clear pixel.
void Channel() {
    const OwnFilterParams &b = Block();
    const bool s[3] = {b.filterP11 == 1, b.filterP12 == 1, b.filterP13 == 1};
    EachPixel([&s](int x, int y, const uint8_t *p) {
        int v[4] = {p[0], p[1], p[2], p[3]};
        for (int c = 0; c < 3; ++c) {
            if (!s[c]) continue;
            const int amount = v[c];
            v[0] = v[1] = v[2] = v[3] = 0;
            if (amount > 0) {
                v[c] = 255;
                v[3] = amount;
            }
        }
        WriteInt(x, y, v[0], v[1], v[2], v[3]);
    });
}

// "Adjust Lab": through L*a*b*, L += (q3 - 0.5) 200, a += (q4 - 0.5) 200,
// b += (q5 - 0.5) 200 (unclamped; the way back clamps). Alpha stays.
void AdjustLab() {
    const OwnFilterParams &b = Block();
    const double dL = (b.filterP3 - 0.5) * 200.0, da = (b.filterP4 - 0.5) * 200.0, db = (b.filterP5 - 0.5) * 200.0;
    EachPixel([=](int x, int y, const uint8_t *p) {
        double X, Y, Z, L, A, B;
        RgbToXyz(p[0], p[1], p[2], X, Y, Z);
        XyzToLab(X, Y, Z, L, A, B);
        uint8_t r, g, bl;
        LabToRgb(L + dL, A + da, B + db, r, g, bl);
        WriteInt(x, y, r, g, bl, 0, 3);
    });
}

// "Fader": a two-axis linear fade over the canvas, or (s11 = 1) over the
// data extents of the current layer. The column factor runs from 2 q5 at the
// left to 2 q6 at the right, the row factor from 2 q3 at the top to 2 q4 at
// the bottom (500 per mille is 1); their product m scales the saturation
// (s12), the lightness (s13) and the alpha (s14).
void Fader() {
    const OwnFilterParams &b = Block();
    int left = 0, top = 0, right = W() - 1, bottom = H() - 1;
    if (b.filterP11 == 1) {
        int32_t x0 = 0, y0 = 1, x1 = 0, y1 = 0;  // no current layer: an empty box
        LayerFindDataExtents(g_engine.currentLayer, &x0, &y0, &x1, &y1);
        left = x0, top = y0, right = x1, bottom = y1;
    }
    if (bottom < top || right < left) return;
    const bool sat = b.filterP12 == 1, light = b.filterP13 == 1, alpha = b.filterP14 == 1;
    // A box one pixel wide or high keeps its start factor.
    const double stepX = right > left ? (2.0 * b.filterP6 - 2.0 * b.filterP5) / (right - left) : 0.0;
    const double stepY = bottom > top ? (2.0 * b.filterP4 - 2.0 * b.filterP3) / (bottom - top) : 0.0;
    const uint8_t *in = ReadImage();
    double fy = 2.0 * b.filterP3;
    for (int y = top; y <= bottom; ++y, fy += stepY) {
        double fx = 2.0 * b.filterP5;
        for (int x = left; x <= right; ++x, fx += stepX) {
            if (!Inside(x, y)) continue;
            const uint8_t *p = in + Offset(x, y);
            const double m = fx * fy;
            int v[4] = {p[0], p[1], p[2], p[3]};
            if (sat || light) {
                double hh, ss, ll;
                RgbToHsl(p[0], p[1], p[2], hh, ss, ll);
                if (sat) ss *= m;
                if (light) ll *= m;
                hh = std::clamp(hh, 0.0, 359.0);
                ss = std::clamp(ss, 0.0, 1.0);
                ll = std::clamp(ll, 0.0, 1.0);
                uint8_t r, g, bl;
                HslToRgb(hh, ss, ll, r, g, bl);
                v[0] = r, v[1] = g, v[2] = bl;
            }
            if (alpha) v[3] = Trunc(m * p[3]);
            WriteInt(x, y, v[0], v[1], v[2], v[3]);
        }
    }
}

}  // namespace own_filters
