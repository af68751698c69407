// "Vignette" and the two mask filters of the own filter library.
#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "imaging/library/imaging_library.h"
#include "imaging/own_filters_p.h"

namespace own_filters {

namespace {

// Two W x H byte planes, released on every way out.
struct Plane {
    uint8_t *p = nullptr;
    explicit Plane(size_t bytes) : p(x_NewCharUndoReduce(bytes)) {}
    ~Plane() { ReleaseBuffer(p); }
    Plane(const Plane &) = delete;
    Plane &operator=(const Plane &) = delete;
};

// The mask is canvas-sized: the mask filters need an image of the canvas
// size.
uint16_t *CanvasMask() {
    if (g_engine.mask == nullptr || W() != g_engine.canvasWidth || H() != g_engine.canvasHeight) return nullptr;
    return g_engine.mask;
}

}  // namespace

// "Vignette": a shape (ellipse, or rectangle with s14) drawn into a level
// plane, softened by a Gaussian blur; inside the shape the pixel keeps its
// colour and alpha, outside the colour moves toward the vignette colour
// (s11) and the alpha toward opaque (s12 = 0) or clear (s12 = 1).
void Vignette() {
    OwnFilterParams &b = Block();
    const int w = W(), h = H();
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    Plane shape(n);
    if (shape.p == nullptr) return;
    Plane soft(n);
    if (soft.p == nullptr) return;

    int fill = 0, level = 255;
    if (b.filterP13 == 0) fill = Trunc(255.0 - 255.0 * b.filterP8);
    if (b.filterP13 == 1) level = Trunc(b.filterP8 * 255.0);
    std::memset(shape.p, ClampByte(fill), n);

    // Margins in 64 bits, held to what an image can use (the controls may
    // lie far outside 0 .. 1).
    auto margin = [](int64_t size, double q) {
        const int64_t m = (size - 2 * static_cast<int64_t>(Trunc(size * q))) / 2;
        return static_cast<int>(std::clamp<int64_t>(m, -(1 << 28), 1 << 28));
    };
    int mx = margin(w, b.filterP7);
    int my = margin(h, b.filterP7);
    if (b.filterP15 != 0) {
        if (w >= h)
            my = mx;
        else
            mx = my;
    }
    const uint32_t colour = ClampByte(level);
    if (b.filterP14 == 0) {
        const ISPoint centre{w / 2, h / 2};
        const int rx = std::max(2, (w - 2 * mx) / 2), ry = std::max(2, (h - 2 * my) / 2);
        IS40_DrawEllipseOnImage(shape.p, w, h, 1, w, colour, &centre, rx, ry, 1, 1.0, 0, 0, 0);
    } else if (w - mx - 1 > mx && h - my > my) {
        const ISRect rect{mx, my, w - mx - 1, h - my};
        IS40_FillSolidRect(shape.p, w, h, 1, w, &rect, colour, 0);
    }
    double sigma = std::max(w, h) * 0.1 * b.filterP6;
    if (sigma == 0.0) sigma = 0.1;
    // A blur the library refuses leaves the shape unsoftened.
    if (is5_GaussianBlurImage(shape.p, w, h, 1, w, soft.p, w, sigma, 271) == 0) std::memcpy(soft.p, shape.p, n);

    if (b.filterP3 == 0.0) b.filterP3 = 0.001;
    double colourR = b.filterP3, colourG = b.filterP4, colourB = b.filterP5;
    if (b.filterP16 != 0) {
        constexpr double k = 0.00392156862745098;
        colourR = (g_engine.tool.toolColor[0] >> 8) * k;
        colourG = (g_engine.tool.toolColor[1] >> 8) * k;
        colourB = (g_engine.tool.toolColor[2] >> 8) * k;
    }
    const double vc[3] = {colourR, colourG, colourB};
    const bool invert = b.filterP13 == 1, tint = b.filterP11 == 1;
    const int k = b.filterP12 == 1 ? 0 : 1;
    const uint8_t *in = ReadImage();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float f = soft.p[static_cast<size_t>(y) * w + x] / 255.0f;
            if (invert) f = 1.0f - f;
            const float g = 1.0f - f;
            PixelF p = ReadFrac(in, x, y);
            if (tint)
                for (int c = 0; c < 3; ++c) p.c[c] = p.c[3] == 0.0 ? vc[c] : g * vc[c] + f * p.c[c];
            p.c[3] = f * p.c[3] + k * g;
            WriteFrac(x, y, p.c[0], p.c[1], p.c[2], p.c[3]);
        }
}

// "Mask Detail": marks (mask value trunc((1 - q4) 65535)) the pixels inside
// the border that stand out from their neighbours by more than trunc(q3 *
// 255) in some colour channel: from both vertical or both horizontal
// neighbours (thin lines, s12 = 0) or from all eight (isolated points).
void MaskDetail() {
    uint16_t *mask = CanvasMask();
    if (mask == nullptr) return;
    const OwnFilterParams &b = Block();
    const int e = Trunc(b.filterP3 * 255.0);
    const int m = Trunc((1.0 - b.filterP4) * 65535.0);
    const uint16_t value = static_cast<uint16_t>(std::clamp(m, 0, 65535));
    const bool points = b.filterP12 != 0;
    const uint8_t *in = ReadImage();
    auto differs = [e](const uint8_t *p, const uint8_t *q, int c) {
        const int d = p[c] - q[c];
        return (d < 0 ? -d : d) > e;
    };
    for (int y = 1; y < H() - 1; ++y)
        for (int x = 1; x < W() - 1; ++x) {
            const uint8_t *p = in + Offset(x, y);
            const uint8_t *up = in + Offset(x, y - 1), *down = in + Offset(x, y + 1);
            const uint8_t *left = in + Offset(x - 1, y), *right = in + Offset(x + 1, y);
            bool marked = false;
            for (int c = 0; c < 3 && !marked; ++c) {
                if (!points) {
                    marked = (differs(p, up, c) && differs(p, down, c)) || (differs(p, right, c) && differs(p, left, c));
                    continue;
                }
                bool all = true;
                for (int j = -1; j <= 1 && all; ++j)
                    for (int i = -1; i <= 1 && all; ++i)
                        if ((i != 0 || j != 0) && !differs(p, in + Offset(x + i, y + j), c)) all = false;
                marked = all;
            }
            if (marked) mask[static_cast<size_t>(y) * W() + x] = value;
        }
}

// "Mask High Low": highlights above hi = trunc(q3 * 255) and shadows below
// lo = trunc(q4 * 255) fade out of the selection toward pure white and pure
// black: min(255, (255 - b) (255 / d1)) * 257 and min(255, b (255 / d2)) *
// 257, with d1 = max(1, 255 - hi), d2 = max(1, lo) and integer quotients.
void MaskHighLow() {
    uint16_t *mask = CanvasMask();
    if (mask == nullptr) return;
    const OwnFilterParams &b = Block();
    const int hi = Trunc(b.filterP3 * 255.0), lo = Trunc(b.filterP4 * 255.0);
    const int d1 = std::max(1, 255 - hi), d2 = std::max(1, lo);
    const int upper = 255 / d1, lower = 255 / d2;
    const uint8_t *in = ReadImage();
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) {
            const int v = Brightness(in + Offset(x, y));
            uint16_t *m = &mask[static_cast<size_t>(y) * W() + x];
            if (v > hi)
                *m = static_cast<uint16_t>(std::min(255, (255 - v) * upper) * 257);
            else if (v < lo)
                *m = static_cast<uint16_t>(std::min(255, v * lower) * 257);
        }
}

}  // namespace own_filters
