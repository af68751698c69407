// Entry routines of the own filter library, its catalogue, and the four
// sweep filters.
#include "imaging/own_filters.h"

#include <cstring>

#include "core/engine_state.h"
#include "imaging/own_filters_p.h"

namespace own_filters {

bool g_canvasEntry = false;
bool g_readTarget = false;

namespace {

// A weight 0..65535 from a fraction: trunc(q x 65535). Values outside 0..1
// are held to the ends of the range, so the blend stays a blend.
int32_t WeightFromFraction(double q) {
    const double k = q * 65535.0;
    if (!(k > 0.0)) return 0;
    if (k >= 65535.0) return 65535;
    return static_cast<int32_t>(k);
}

// Blends channel n toward p with weight k:
// n = clamp((((k * n) >> 8) + ((p * (65535 - k)) >> 8)) >> 8).
inline uint8_t BlendChannel(uint8_t n, uint8_t p, int32_t k) {
    const int32_t v = (((k * n) >> 8) + ((p * (65535 - k)) >> 8)) >> 8;
    return ClampByte(v);
}

inline void BlendToward(uint8_t *n, const uint8_t *p, int32_t k) {
    for (int c = 0; c < 4; ++c) n[c] = BlendChannel(n[c], p[c], k);
}

// The eight scan passes of the sweep filters, in order, over the target in
// place. Each pass visits pixel P = (x, y), its neighbour N one step along
// the pass (column step in the horizontal passes, row step in the vertical
// ones) and D = (x + dx, y + dy), the pixel beside N one step further along
// the other axis. Rows are the outer loop; the ranges are inclusive and keep
// N and D inside the image. Images below 2 x 2 are left alone.
template <class PairFn>
void RunSweepPasses(PairFn pair) {
    const int w = W(), h = H();
    if (w < 2 || h < 2) return;
    uint8_t *image = Target();
    const ptrdiff_t stride = static_cast<ptrdiff_t>(w) * 4;
    struct Pass {
        bool vertical;
        int x0, x1, dx, y0, y1, dy;
    };
    const Pass passes[8] = {
        {false, 0, w - 3, 1, 0, h - 3, 1},    // horizontal 1
        {false, w - 1, 2, -1, h - 1, 2, -1},  // horizontal 2
        {false, w - 1, 2, -1, 1, h - 2, 1},   // horizontal 3
        {false, 0, w - 3, 1, h - 1, 2, -1},   // horizontal 4
        {true, 0, w - 3, 1, 0, h - 3, 1},     // vertical 1
        {true, w - 1, 2, -1, h - 1, 2, -1},   // vertical 2
        {true, w - 1, 2, -1, 0, h - 3, 1},    // vertical 3
        {true, 0, w - 3, 1, h - 1, 2, -1},    // vertical 4
    };
    for (const Pass &s : passes) {
        const ptrdiff_t colStep = 4 * static_cast<ptrdiff_t>(s.dx), rowStep = s.dy * stride;
        const ptrdiff_t toN = s.vertical ? rowStep : colStep;
        const ptrdiff_t toD = colStep + rowStep;
        for (int y = s.y0; s.dy > 0 ? y <= s.y1 : y >= s.y1; y += s.dy) {
            uint8_t *row = image + static_cast<ptrdiff_t>(y) * stride;
            for (int x = s.x0; s.dx > 0 ? x <= s.x1 : x >= s.x1; x += s.dx) {
                uint8_t *p = row + 4 * static_cast<ptrdiff_t>(x);
                pair(p, p + toN, p + toD);
            }
        }
    }
}

}  // namespace

// "Value Blur": the weight is k_light = trunc(q3 * 65535) where P is brighter
// than N and k_dark = trunc(q4 * 65535) where P is darker; equal brightness or
// a weight of 0 leave N alone. Small weights carry light (q3) or dark (q4)
// values far along the scan.
void ValueBlur() {
    g_engine.filterKeep = 1;
    const int32_t kLight = WeightFromFraction(Block().filterP3);
    const int32_t kDark = WeightFromFraction(Block().filterP4);
    RunSweepPasses([kLight, kDark](const uint8_t *p, uint8_t *n, const uint8_t *) {
        const int bp = Brightness(p), bn = Brightness(n);
        if (bp == bn) return;
        const int32_t k = bp > bn ? kLight : kDark;
        if (k == 0) return;
        BlendToward(n, p, k);
    });
}

// "Noise Reduction": q3 becomes 1 - q3 / 2 (kept in the block); N is blended
// toward P with trunc(q3 * 65535) where their brightnesses differ by less
// than trunc(q4 * 255).
void NoiseReduction() {
    g_engine.filterKeep = 1;
    OwnFilterParams &b = Block();
    b.filterP3 = 1.0 - b.filterP3 * 0.5;
    const int32_t k = WeightFromFraction(b.filterP3);
    const int t = Trunc(b.filterP4 * 255.0);
    RunSweepPasses([k, t](const uint8_t *p, uint8_t *n, const uint8_t *) {
        const int d = Brightness(p) - Brightness(n);
        if ((d < 0 ? -d : d) < t) BlendToward(n, p, k);
    });
}

// "Noise Reduction RGB": per colour channel, with q3, q5, q7 replaced by
// 1 - q / 2: red uses threshold trunc(q4 * 255) and weight trunc(q3 *
// 65535), green q6 and q5, blue q8 and q7; a channel of N is blended toward
// P's where the two differ by less than the threshold. Alpha stays.
void NoiseReductionRGB() {
    g_engine.filterKeep = 1;
    OwnFilterParams &b = Block();
    b.filterP3 = 1.0 - b.filterP3 * 0.5;
    b.filterP5 = 1.0 - b.filterP5 * 0.5;
    b.filterP7 = 1.0 - b.filterP7 * 0.5;
    const int32_t k[3] = {WeightFromFraction(b.filterP3), WeightFromFraction(b.filterP5),
                          WeightFromFraction(b.filterP7)};
    const int t[3] = {Trunc(b.filterP4 * 255.0), Trunc(b.filterP6 * 255.0), Trunc(b.filterP8 * 255.0)};
    RunSweepPasses([&k, &t](const uint8_t *p, uint8_t *n, const uint8_t *) {
        for (int c = 0; c < 3; ++c) {
            const int d = p[c] - n[c];
            if ((d < 0 ? -d : d) < t[c]) n[c] = BlendChannel(n[c], p[c], k[c]);
        }
    });
}

// "Anti Alias": with t1 = trunc(255 (1 - q5)) and t2 = trunc(255 (1 - q6)):
// where P is brighter than N by more than t1 and D is at least as bright as
// P, N becomes (1 - q3) P + q3 N; otherwise where N is brighter than P by
// more than t2 and D is at most as bright as P, N becomes (1 - q4) P + q4 N.
// Channels in double precision, truncated and clamped.
void AntiAlias() {
    g_engine.filterKeep = 1;
    const OwnFilterParams &b = Block();
    const double q3 = b.filterP3, q4 = b.filterP4;
    const int t1 = Trunc(255.0 * (1.0 - b.filterP5)), t2 = Trunc(255.0 * (1.0 - b.filterP6));
    RunSweepPasses([=](const uint8_t *p, uint8_t *n, const uint8_t *d) {
        const int bp = Brightness(p), bn = Brightness(n), bd = Brightness(d);
        double q;
        if (bp - bn > t1 && bd >= bp)
            q = q3;
        else if (bn - bp > t2 && bd <= bp)
            q = q4;
        else
            return;
        for (int c = 0; c < 4; ++c) n[c] = ClampByte(Trunc((1.0 - q) * p[c] + q * n[c]));
    });
}

namespace {

using FilterFn = void (*)();

struct NamedFilter {
    const char *name;
    FilterFn run;
};

// The catalogue: names are matched exactly.
const NamedFilter kFilters[] = {
    {"Anti Alias", AntiAlias},
    {"Adaptive Blur", AdaptiveBlur},
    {"Line Art Cleaner", LineArtCleaner},
    {"Basic Threshold", BasicThreshold},
    {"Alpha Edge Color", AlphaEdgeColor},
    {"Adjust Lab", AdjustLab},
    {"Detail Blur", DetailBlur},
    {"Value Blur", ValueBlur},
    {"Noise Reduction", NoiseReduction},
    {"Noise Reduction RGB", NoiseReductionRGB},
    {"Hyper Contrast", HyperContrast},
    {"Bas Relief", BasRelief},
    {"Grayscale", Grayscale},
    {"Invert", Invert},
    {"Vignette", Vignette},
    {"Channel", Channel},
    {"Reflection", Reflection},
    {"Mirror", Mirror},
    {"Fader", Fader},
    {"Adjust RGBA", AdjustRGBA},
    {"Borderize", Borderize},
    {"Clamp", Clamp},
    {"Mask Detail", MaskDetail},
    {"Mask High Low", MaskHighLow},
};

struct FilterArgs {
    int p[17];  // p[1] .. p[16]; p[0] unused
    int red, green, blue;
};

// Fills every field of the block but the images, the geometry and p2, which
// the two entry routines set their own way.
void FillParameterBlock(const FilterArgs &a) {
    constexpr double kPerMille = 0.001;
    constexpr double kByteFraction = 0.00392156862745098;  // 1 / 255
    OwnFilterParams &b = Block();
    b.filterP10 = a.p[10];
    b.filterBlue = a.blue * kByteFraction;
    b.filterGreen = a.green * kByteFraction;
    b.filterRed = a.red * kByteFraction;
    b.filterP9 = a.p[9];
    b.filterP16 = static_cast<uint8_t>(a.p[16]);
    b.filterP15 = static_cast<uint8_t>(a.p[15]);
    b.filterP14 = static_cast<uint8_t>(a.p[14]);
    b.filterP13 = static_cast<uint8_t>(a.p[13]);
    b.filterP12 = static_cast<uint8_t>(a.p[12]);
    b.filterP11 = static_cast<uint8_t>(a.p[11]);
    b.filterP8 = a.p[8] * kPerMille;
    b.filterP7 = a.p[7] * kPerMille;
    b.filterP6 = a.p[6] * kPerMille;
    b.filterP5 = a.p[5] * kPerMille;
    b.filterP4 = a.p[4] * kPerMille;
    b.filterP3 = a.p[3] * kPerMille;
    g_engine.filterKeep = static_cast<uint8_t>(a.p[1]);
}

void SetGeometry(uint8_t *source, uint8_t *target, int width, int height) {
    OwnFilterParams &b = Block();
    b.filterTarget = target;
    b.filterSource = source;
    b.filterBottom = height - 1;
    b.filterRight = width - 1;
    b.filterTop = 0;
    b.filterLeft = 0;
    b.filterHeight = height;
    b.filterWidth = width;
    b.filterStride = width * 4;
}

void RunNamedFilter(const char *name) {
    if (name == nullptr) return;
    for (const NamedFilter &f : kFilters)
        if (std::strcmp(f.name, name) == 0) {
            f.run();
            return;
        }
}

void CopySourceToTargetWhenNotKept(int p1) {
    if (p1 != 0) return;
    const OwnFilterParams &b = Block();
    const size_t bytes = static_cast<size_t>(b.filterWidth) * static_cast<size_t>(b.filterHeight) * 4;
    if (b.filterSource != b.filterTarget) std::memmove(b.filterTarget, b.filterSource, bytes);
}

}  // namespace
}  // namespace own_filters

using namespace own_filters;

int RunOwnFilter(const char *name, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9, int p10,
                 int p11, int p12, int p13, int p14, int p15, int p16, int red, int green, int blue) {
    if (g_engine.IPLSrcBuffer32 == nullptr || g_engine.IPLDstBuffer32 == nullptr) return 0;
    const int w = g_engine.canvasWidth, h = g_engine.canvasHeight;
    // The buffers are canvas-sized; refuse buffers that no longer match.
    const int64_t bytes = static_cast<int64_t>(w) * h * 4;
    if (w <= 0 || h <= 0 || g_engine.IPLSrcBuffer32Size < bytes || g_engine.IPLDstBuffer32Size < bytes) return 0;
    const FilterArgs a{{0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16}, red, green, blue};
    SetGeometry(g_engine.IPLSrcBuffer32, g_engine.IPLDstBuffer32, w, h);
    FillParameterBlock(a);
    Block().filterP2 = p2;
    CopySourceToTargetWhenNotKept(p1);
    g_canvasEntry = true;
    g_readTarget = false;
    RunNamedFilter(name);
    g_canvasEntry = false;
    return 1;
}

int RunOwnFilterOn(const void *source, void *target, int width, int height, const char *name, int p1, int p2, int p3,
                   int p4, int p5, int p6, int p7, int p8, int p9, int p10, int p11, int p12, int p13, int p14, int p15,
                   int p16, int red, int green, int blue) {
    if (source == nullptr || target == nullptr || width <= 0 || height <= 0) return 0;
    const FilterArgs a{{0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16}, red, green, blue};
    // Filters reached through this entry only read the source: the stage
    // hand-over of the two multi-stage filters reads the target instead.
    SetGeometry(const_cast<uint8_t *>(static_cast<const uint8_t *>(source)), static_cast<uint8_t *>(target), width,
                height);
    FillParameterBlock(a);
    CopySourceToTargetWhenNotKept(p1);
    g_canvasEntry = false;
    g_readTarget = false;
    RunNamedFilter(name);
    return 1;
}
