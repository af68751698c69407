// Shared by the own filter library's files: the image the filters read, the
// two pixel readers and writers, and the filters themselves. Library-internal.
#pragma once
#include <cstdint>

#include "core/engine_state.h"

namespace own_filters {

// The filters of the catalogue, each over the whole parameter block.
void ValueBlur();
void NoiseReduction();
void NoiseReductionRGB();
void AntiAlias();
void Grayscale();
void Invert();
void BasicThreshold();
void AlphaEdgeColor();
void HyperContrast();
void AdjustRGBA();
void Clamp();
void Channel();
void AdjustLab();
void Fader();
void DetailBlur();
void AdaptiveBlur();
void BasRelief();
void LineArtCleaner();
void Reflection();
void Mirror();
void Borderize();
void Vignette();
void MaskDetail();
void MaskHighLow();

// True while the running filter came through RunOwnFilter (the canvas
// entry): only then may it load into the current layer and write the source.
extern bool g_canvasEntry;
// Set by CommitStage on the second entry: later stages read the target.
extern bool g_readTarget;

inline OwnFilterParams &Block() { return g_engine.filter; }
inline int W() { return g_engine.filter.filterWidth; }
inline int H() { return g_engine.filter.filterHeight; }

// The read image: the target when filterKeep is set, the source otherwise.
inline const uint8_t *ReadImage() {
    return (g_engine.filterKeep || g_readTarget) ? g_engine.filter.filterTarget : g_engine.filter.filterSource;
}
inline uint8_t *Target() { return g_engine.filter.filterTarget; }

inline bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < W() && y < H(); }
inline size_t Offset(int x, int y) { return (static_cast<size_t>(y) * static_cast<size_t>(W()) + x) * 4; }

// Brightness: the integer mean of red, green and blue.
inline int Brightness(const uint8_t *p) { return (p[0] + p[1] + p[2]) / 3; }

struct PixelI {
    int c[4];
};
struct PixelF {
    double c[4];
};

// Channels as integers; 0 in every channel outside the image.
inline PixelI ReadInt(const uint8_t *image, int x, int y) {
    if (!Inside(x, y)) return {{0, 0, 0, 0}};
    const uint8_t *p = image + Offset(x, y);
    return {{p[0], p[1], p[2], p[3]}};
}

// Channels as fractions (value x 1/255); 0 outside the image.
inline PixelF ReadFrac(const uint8_t *image, int x, int y) {
    constexpr double k = 0.00392156862745098;
    if (!Inside(x, y)) return {{0.0, 0.0, 0.0, 0.0}};
    const uint8_t *p = image + Offset(x, y);
    return {{p[0] * k, p[1] * k, p[2] * k, p[3] * k}};
}

inline uint8_t ClampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Writes the four channels (or the first `channels`) clamped to 0 .. 255;
// outside the image nothing is written.
inline void WriteInt(int x, int y, int r, int g, int b, int a, int channels = 4) {
    if (!Inside(x, y)) return;
    uint8_t *p = Target() + Offset(x, y);
    const int v[4] = {r, g, b, a};
    for (int c = 0; c < channels; ++c) p[c] = ClampByte(v[c]);
}

// Writes fractions clamped to 0 .. 1 as trunc(value x 255).
inline void WriteFrac(int x, int y, double r, double g, double b, double a, int channels = 4) {
    if (!Inside(x, y)) return;
    uint8_t *p = Target() + Offset(x, y);
    const double v[4] = {r, g, b, a};
    for (int c = 0; c < channels; ++c) {
        double f = v[c];
        if (!(f > 0.0)) f = 0.0;
        if (f > 1.0) f = 1.0;
        p[c] = static_cast<uint8_t>(f * 255.0);
    }
}

// A double truncated toward zero to an int, held to the int range (NaN
// gives 0).
inline int Trunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The stage hand-over of "Line Art Cleaner" and "Mirror": the target goes
// into the current layer through the mask and over the source, so the next
// stage reads the result. Through the second entry routine (no layer, a
// read-only source) the next stage reads the target instead.
void CommitStage();

}  // namespace own_filters
