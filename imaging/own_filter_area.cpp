// Neighbourhood filters of the own filter library: detail and adaptive
// blur, bas relief, line art cleaning, reflection, mirror and border rings.
#include <algorithm>
#include <cstring>

#include "core/color.h"
#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "imaging/own_filters_p.h"

namespace own_filters {

void CommitStage() {
    if (!g_canvasEntry) {
        g_readTarget = true;
        return;
    }
    const LayerSlot *slot = g_engine.currentSlot;
    if (slot != nullptr && slot->pixels != nullptr)
        // The target holds W x H pixels: load no more than that.
        LoadRGBA32Layer(Target(), W() * 4, g_engine.currentLayer, 0, 0, std::min(slot->width, W()),
                        std::min(slot->height, H()), 1);
    OwnFilterParams &b = Block();
    if (b.filterSource != b.filterTarget)
        std::memmove(b.filterSource, b.filterTarget, static_cast<size_t>(W()) * static_cast<size_t>(H()) * 4);
}

namespace {

// Sum of the nine brightnesses of the 3 x 3 neighbourhood of (x, y).
int NeighbourhoodBrightness(const uint8_t *in, int x, int y) {
    int sum = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum += Brightness(in + Offset(x + i, y + j));
    return sum;
}

}  // namespace

// "Detail Blur": a pixel (not on the border) whose brightness differs from
// trunc(mean brightness of its 3 x 3 neighbourhood) by more than trunc(q3 *
// 255) becomes the 3 x 3 mean of each channel (sums times 1/9, truncated).
void DetailBlur() {
    constexpr double kNinth = 0.1111111111111111;
    const int a = Trunc(Block().filterP3 * 255.0);
    const uint8_t *in = ReadImage();
    for (int y = 1; y < H() - 1; ++y)
        for (int x = 1; x < W() - 1; ++x) {
            const int m = Trunc(NeighbourhoodBrightness(in, x, y) * kNinth);
            const int d = Brightness(in + Offset(x, y)) - m;
            if ((d < 0 ? -d : d) <= a) continue;
            int v[4];
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) sum += in[Offset(x + i, y + j) + c];
                v[c] = Trunc(sum * kNinth);
            }
            WriteInt(x, y, v[0], v[1], v[2], v[3]);
        }
}

// "Adaptive Blur": where P (not on the border) differs in brightness from a
// neighbour (left, right, above, below; brighter-P test first) by more than
// d = (1 - q3) 255, the first such finding picks the weight w (q4 when P is
// brighter, q5 when the neighbour is) and each channel becomes the
// truncated chain base = trunc((1 - w) P), s = trunc(base + w left),
// s = trunc(base + s + w right), ... below, then s / 4.
void AdaptiveBlur() {
    const OwnFilterParams &b = Block();
    const double d = (1.0 - b.filterP3) * 255.0;
    const double q4 = b.filterP4, q5 = b.filterP5;
    if (W() < 3 || H() < 3) return;
    const uint8_t *in = ReadImage();
    for (int y = 1; y < H() - 1; ++y)
        for (int x = 1; x < W() - 1; ++x) {
            const uint8_t *p = in + Offset(x, y);
            const uint8_t *nb[4] = {in + Offset(x - 1, y), in + Offset(x + 1, y), in + Offset(x, y - 1),
                                    in + Offset(x, y + 1)};
            const int bp = Brightness(p);
            double w = 0.0;
            bool found = false;
            for (const uint8_t *n : nb) {
                const int bn = Brightness(n);
                if (bp - bn > d) {
                    w = q4, found = true;
                    break;
                }
                if (bn - bp > d) {
                    w = q5, found = true;
                    break;
                }
            }
            if (!found) continue;
            int v[4];
            for (int c = 0; c < 4; ++c) {
                // Sums in double precision: no integer overflow for any weight.
                const double base = Trunc((1.0 - w) * p[c]);
                int s = Trunc(base + w * nb[0][c]);
                s = Trunc(base + s + w * nb[1][c]);
                s = Trunc(base + s + w * nb[2][c]);
                s = Trunc(base + s + w * nb[3][c]);
                v[c] = s / 4;
            }
            WriteInt(x, y, v[0], v[1], v[2], v[3]);
        }
}

// "Bas Relief": each pixel (not on the border) is compared in lightness and
// saturation with its neighbour in the light direction p9 (0 left, 1 above,
// 2 above-left; other values: itself). A higher value moves toward 1 by q3,
// a lower one toward 0 by q3.
void BasRelief() {
    const OwnFilterParams &b = Block();
    int dx = 0, dy = 0;
    if (b.filterP9 == 0) dx = -1;
    if (b.filterP9 == 1) dy = -1;
    if (b.filterP9 == 2) dx = dy = -1;
    const double q3 = b.filterP3;
    const uint8_t *in = ReadImage();
    for (int y = 1; y < H() - 1; ++y)
        for (int x = 1; x < W() - 1; ++x) {
            const uint8_t *p = in + Offset(x, y);
            const uint8_t *n = in + Offset(x + dx, y + dy);
            double h, s, l, hn, sn, ln;
            RgbToHsl(p[0], p[1], p[2], h, s, l);
            RgbToHsl(n[0], n[1], n[2], hn, sn, ln);
            if (l > ln) l += (1.0 - l) * q3;
            else if (l < ln) l -= l * q3;
            if (s > sn) s += (1.0 - s) * q3;
            else if (s < sn) s -= s * q3;
            uint8_t r, g, bl;
            HslToRgb(std::min(h, 359.0), std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0), r, g, bl);
            WriteInt(x, y, r, g, bl, p[3]);
        }
}

// "Line Art Cleaner": first every pixel becomes black or white at the
// brightness threshold T1 = trunc(q3 * 255) and the result is handed over
// (loaded into the current layer through the mask and copied over the
// source); then dark pixels (below T1) inside the border turn white where
// they are darker than their 3 x 3 mean brightness minus T2 = trunc(q4 *
// 255): dark specks leave light areas.
void LineArtCleaner() {
    const OwnFilterParams &b = Block();
    const int t1 = Trunc(b.filterP3 * 255.0), t2 = Trunc(b.filterP4 * 255.0);
    {
        const uint8_t *in = ReadImage();
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                const int v = Brightness(in + Offset(x, y)) >= t1 ? 255 : 0;
                WriteInt(x, y, v, v, v, 0, 3);
            }
    }
    CommitStage();
    if (W() < 3 || H() < 3) return;
    const uint8_t *in = ReadImage();
    for (int y = 1; y < H() - 1; ++y)
        for (int x = 1; x < W() - 1; ++x) {
            const int v = Brightness(in + Offset(x, y));
            if (v >= t1) continue;
            if (v < NeighbourhoodBrightness(in, x, y) / 9 - t2) WriteInt(x, y, 255, 255, 255, 0, 3);
        }
}

// "Reflection": below a reflection line each column repeats the pixels
// above the line upward from it (stepping q6 * 4 rows per row), their alpha
// fading from q4 by q4 * q5 / (H / 16) per row. The line is the row e =
// max(0, trunc((1 - q3) (H - 1))) less one, or per column the lowest opaque
// content above e (s12 = 0), or, with s11 = 1, the lowest row over all
// columns holding a pixel with alpha above 253.
void Reflection() {
    const OwnFilterParams &b = Block();
    const int w = W(), h = H();
    // Held to the image: a per-mille value beyond 0 .. 1000 must not send the
    // line search below the last row.
    const int e = std::clamp(Trunc((1.0 - b.filterP3) * (h - 1)), 0, h);
    const uint8_t *in = ReadImage();
    int autoLine = 0;
    if (b.filterP11 == 1)
        for (int x = 0; x < w; ++x)
            for (int y = h - 1; y >= 0; --y)
                if (in[Offset(x, y) + 3] > 253) {
                    autoLine = std::max(autoLine, y);
                    break;
                }
    // H / 16 rows fade the alpha by q4 q5; below 16 rows one row does.
    const int fadeRows = std::max(1, h / 16);
    const double fade = b.filterP4 * b.filterP5 / fadeRows;
    const double rowStep = b.filterP6 * 4.0;
    for (int x = 0; x < w; ++x) {
        int line = autoLine;
        if (b.filterP11 != 1) {
            line = e - 1;
            if (b.filterP12 == 0)
                for (int y = std::min(e - 1, h - 1); y >= 0; --y)
                    if (in[Offset(x, y) + 3] != 0) {
                        line = y;
                        break;
                    }
        }
        const int n = std::max(0, line + 1);
        double source = n - 1;
        double factor = b.filterP4;
        for (int y = n; y < h; ++y, source -= rowStep, factor -= fade) {
            const PixelI p = source >= 0.0 ? ReadInt(in, x, Trunc(source)) : PixelI{{0, 0, 0, 0}};
            const int a = Trunc(p.c[3] * factor);
            WriteInt(x, y, p.c[0], p.c[1], p.c[2], a < 0 ? 0 : a);
        }
    }
}

// "Mirror": up to four stages, each when its control is above 0: bottom
// (q3), top (q4), right (q5), left (q6); after each of the first three that
// runs the result is handed over, so the next stage mirrors it.
void Mirror() {
    const OwnFilterParams &b = Block();
    const int w = W(), h = H();
    // Rows and columns are worked out in 64 bits (the controls may be far
    // outside 0 .. 1); sources outside the image read as clear pixels.
    auto source = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1, 1 << 30)); };
    auto copyRow = [w](int to, int from) {
        const uint8_t *in = ReadImage();
        for (int x = 0; x < w; ++x) {
            const PixelI p = ReadInt(in, x, from);
            WriteInt(x, to, p.c[0], p.c[1], p.c[2], p.c[3]);
        }
    };
    auto copyColumn = [h](int to, int from) {
        const uint8_t *in = ReadImage();
        for (int y = 0; y < h; ++y) {
            const PixelI p = ReadInt(in, from, y);
            WriteInt(to, y, p.c[0], p.c[1], p.c[2], p.c[3]);
        }
    };
    if (b.filterP3 > 0.0) {
        const int64_t a = Trunc(b.filterP3 * (h / 2));
        // Rows outside the image are skipped (the loops stay in the image
        // whatever the control).
        for (int64_t y = h - 1; y >= std::max<int64_t>(h - a + 1, 0); --y)
            copyRow(static_cast<int>(y), source(2 * (h - a) - y));
        CommitStage();
    }
    if (b.filterP4 > 0.0) {
        const int64_t d = Trunc(b.filterP4 * (h / 2));
        for (int64_t y = 0; y <= std::min<int64_t>(d - 1, h - 1); ++y) copyRow(static_cast<int>(y), source(2 * d - y));
        CommitStage();
    }
    if (b.filterP5 > 0.0) {
        const int64_t e = w - static_cast<int64_t>(Trunc(b.filterP5 * (w / 2)));
        for (int64_t x = w - 1; x >= std::max<int64_t>(e + 1, 0); --x)
            copyColumn(static_cast<int>(x), source(2 * e - x));
        CommitStage();
    }
    if (b.filterP6 > 0.0) {
        const int64_t n = Trunc(b.filterP6 * (w / 2));
        for (int64_t x = 0; x <= std::min<int64_t>(n - 1, w - 1); ++x)
            copyColumn(static_cast<int>(x), source(2 * n - x));
    }
}

// "Borderize": t = trunc(min(W, H) / 2 * q4) one-pixel rings from the
// outside in, each in the colour of one of its own pixels, chosen along the
// ring by q3 (top edge, right, bottom, left as q3 runs through the
// quarters). Alpha stays.
void Borderize() {
    const OwnFilterParams &b = Block();
    const int w = W(), h = H();
    // Rings past the middle would repaint outer ones: at most min(W, H) / 2.
    const int t = std::min(Trunc(std::min(w, h) / 2 * b.filterP4), std::min(w, h) / 2);
    const double q3 = b.filterP3;
    const uint8_t *in = ReadImage();
    for (int ring = 0; ring < t; ++ring) {
        int px, py;
        if (q3 < 0.25)
            px = Trunc(q3 * 4 * w), py = ring;
        else if (q3 < 0.5)
            px = w - 1 - ring, py = Trunc((q3 - 0.25) * 4 * h);
        else if (q3 < 0.75)
            px = Trunc(w - w * (q3 - 0.5) * 4), py = h - 1 - ring;
        else
            px = ring, py = Trunc(h - h * (q3 - 0.75) * 4);
        const PixelI c = ReadInt(in, px, py);
        const int x0 = ring, y0 = ring, x1 = w - 1 - ring, y1 = h - 1 - ring;
        for (int x = x0; x <= x1; ++x) {
            WriteInt(x, y0, c.c[0], c.c[1], c.c[2], 0, 3);
            WriteInt(x, y1, c.c[0], c.c[1], c.c[2], 0, 3);
        }
        for (int y = y0; y <= y1; ++y) {
            WriteInt(x0, y, c.c[0], c.c[1], c.c[2], 0, 3);
            WriteInt(x1, y, c.c[0], c.c[1], c.c[2], 0, 3);
        }
    }
}

}  // namespace own_filters
