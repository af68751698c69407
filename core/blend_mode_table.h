// The blend-mode catalogue: one row per mode id, from which the names, the
// mode constants, the predicates below and the merge's row-loop table are
// derived. Adding or changing a mode means changing its row here (and its
// formula in composite/).
#pragma once
#include <cstdint>

// How a mode computes its colour (the formulas live in composite/).
enum class BlendFamily : uint8_t {
    Normal,     // Sca + Dca(1 - Sa); also the modes without a formula of their own
    Separable,  // a per-channel formula on premultiplied values plus Sca(1 - Da) + Dca(1 - Sa)
    Additive,   // Add, Subtract: Xa = Sa + Da
    Shift,      // Color, Hard Color: the destination's lightness shifts the source, Xa = Da
    Hsl,        // an HSL colour laid over the destination, Xa = Da
    Texture,    // the texture shifts (Texturize3 leaves the destination as it is), Xa = Da
    Alpha,      // the alpha-mode transform first, then the formula it leaves
};

// X(id, identifier, name, family, clears a transparent destination, row loop)
//   name: matched byte for byte; id 27 has none and composites as Normal.
//   clears: the mode writes nothing over a fully transparent destination (the
//     pixel stays as it is), whatever the source.
//   row loop: the id whose merge row loop the mode runs (modes sharing a
//     formula share a loop); -1 for the modes merged pixel by pixel.
// Every mode up to 27 (all but the Alpha family) skips a transparent source.
#define TSY_BLEND_MODES(X)                                                   \
    X(0, Normal, "Normal", Normal, false, 0)                                 \
    X(1, Multiply, "Multiply", Separable, false, 1)                          \
    X(2, Screen, "Screen", Separable, false, 2)                              \
    X(3, Darken, "Darken", Separable, false, 3)                              \
    X(4, Lighten, "Lighten", Separable, false, 4)                            \
    X(5, Difference, "Difference", Separable, false, 5)                      \
    X(6, Negation, "Negation", Separable, false, 6)                          \
    X(7, Exclusion, "Exclusion", Separable, false, 6)                        \
    X(8, Overlay, "Overlay", Separable, false, 8)                            \
    X(9, HardLight, "Hard Light", Separable, false, 9)                       \
    X(10, SoftLight, "Soft Light", Separable, false, 10)                     \
    X(11, Dodge, "Dodge", Separable, false, 11)                              \
    X(12, Burn, "Burn", Separable, false, 12)                                \
    X(13, Reflect, "Reflect", Normal, false, 13)                             \
    X(14, Glow, "Glow", Normal, false, 13)                                   \
    X(15, Add, "Add", Additive, false, 15)                                   \
    X(16, Subtract, "Subtract", Additive, false, 16)                         \
    X(17, Color, "Color", Shift, true, 17)                                   \
    X(18, HardColor, "Hard Color", Shift, true, 18)                          \
    X(19, Colorize, "Colorize", Hsl, false, 19)                              \
    X(20, HslHue, "HSL Hue", Hsl, false, 20)                                 \
    X(21, HslSat, "HSL Sat", Hsl, false, 21)                                 \
    X(22, HslLum, "HSL Lum", Hsl, false, 22)                                 \
    X(23, HslColor, "HSL Color", Hsl, false, 23)                             \
    X(24, Texturize, "Texturize", Texture, true, 24)                         \
    X(25, Texturize2, "Texturize2", Texture, true, 25)                       \
    X(26, Texturize3, "Texturize3", Texture, true, 26)                       \
    X(27, Unnamed27, nullptr, Normal, false, 13)                             \
    X(28, AlphaNormal, "Alpha Normal", Alpha, false, -1)                     \
    X(29, AlphaFilter, "Alpha Filter", Alpha, false, -1)                     \
    X(30, AlphaBlackOutline, "Alpha Black Outline", Alpha, false, -1)        \
    X(31, AlphaOutlineTint1, "Alpha Outline Tint 1", Alpha, false, -1)       \
    X(32, AlphaOutlineTint2, "Alpha Outline Tint 2", Alpha, false, -1)       \
    X(33, AlphaInvert, "Alpha Invert", Alpha, false, -1)                     \
    X(34, AlphaShader, "Alpha Shader", Alpha, false, -1)                     \
    X(35, AlphaShaderColor, "Alpha Shader Color", Alpha, false, -1)          \
    X(36, AlphaShaderTexture2, "Alpha Shader Texture2", Alpha, false, -1)    \
    X(37, AlphaHighlightTexture2, "Alpha Highlight Texture2", Alpha, false, -1) \
    X(38, AlphaSmooth, "Alpha Smooth", Alpha, false, -1)                     \
    X(39, AlphaSmooth2, "Alpha Smooth2", Alpha, false, -1)                   \
    X(40, AlphaSmoothLum, "Alpha Smooth Lum", Alpha, false, -1)              \
    X(41, AlphaSmoothLum2, "Alpha Smooth Lum2", Alpha, false, -1)            \
    X(42, AlphaSmoothLum3, "Alpha Smooth Lum3", Alpha, false, -1)            \
    X(43, AlphaSmoothLum4, "Alpha Smooth Lum4", Alpha, false, -1)            \
    X(44, AlphaSmoothLum5, "Alpha Smooth Lum5", Alpha, false, -1)            \
    X(45, AlphaOverlayOutline, "Alpha Overlay Outline", Alpha, false, -1)    \
    X(46, AlphaHighlight, "Alpha Highlight", Alpha, false, -1)               \
    X(47, LayerMask, "Layer Mask", Alpha, false, -1)                         \
    X(48, LuminanceAlpha, "Luminance Alpha", Alpha, false, -1)               \
    X(49, LuminanceAlphaInvert, "Luminance Alpha Invert", Alpha, false, -1)

// kModeNormal, kModeMultiply, ... kModeLuminanceAlphaInvert.
enum BlendModeId : int32_t {
#define TSY_BLEND_MODE_ID(id, ident, name, family, clears, row) kMode##ident = id,
    TSY_BLEND_MODES(TSY_BLEND_MODE_ID)
#undef TSY_BLEND_MODE_ID
};

struct BlendModeInfo {
    int32_t id;
    const char *name;
    BlendFamily family;
    bool clearsTransparentDest;
    int32_t rowLoop;
};

inline constexpr BlendModeInfo kBlendModes[] = {
#define TSY_BLEND_MODE_INFO(id, ident, name, family, clears, row) {id, name, BlendFamily::family, clears, row},
    TSY_BLEND_MODES(TSY_BLEND_MODE_INFO)
#undef TSY_BLEND_MODE_INFO
};

constexpr int kBlendModeCount = static_cast<int>(sizeof(kBlendModes) / sizeof(kBlendModes[0]));  // ids 0..49

// True for the ids of the table (0..49). The predicates below index the
// table behind this test rather than compare row pointers, which GCC does not
// take as constant expressions in a sanitizer build.
constexpr bool InBlendModeTable(int32_t mode) { return mode >= 0 && mode < kBlendModeCount; }

// The row of a mode id, or null outside 0..49.
constexpr const BlendModeInfo *BlendModeAt(int32_t mode) {
    return mode >= 0 && mode < kBlendModeCount ? &kBlendModes[mode] : nullptr;
}

// The first and last id of the alpha modes (which reinterpret the source alpha).
constexpr int32_t kFirstAlphaMode = kModeAlphaNormal;
constexpr int32_t kLastAlphaMode = kModeLuminanceAlphaInvert;

// A fully transparent destination is left as it is (17, 18, 24, 25, 26).
constexpr bool ClearsTransparentDest(int32_t mode) {
    return InBlendModeTable(mode) && kBlendModes[mode].clearsTransparentDest;
}
// A fully transparent source pixel draws nothing (every id below the alpha
// modes, 0..27).
constexpr bool SkipsTransparentSource(int32_t mode) { return mode < kFirstAlphaMode; }
// The alpha-mode transform runs first (28..49).
constexpr bool IsAlphaMode(int32_t mode) {
    return InBlendModeTable(mode) && kBlendModes[mode].family == BlendFamily::Alpha;
}
// The blend formula of `mode` is Normal's: the Normal family and every id
// without a formula of its own (the alpha modes once transformed, ids
// outside 0..49).
constexpr bool UsesNormalFormula(int32_t mode) {
    return !InBlendModeTable(mode) || kBlendModes[mode].family == BlendFamily::Normal ||
           kBlendModes[mode].family == BlendFamily::Alpha;
}

// The id of a mode name; an unknown or null name gives 0 ("Normal").
int BlendModeFromName(const char *name);
// The name of an id, or null for 27 and ids outside 0..49.
const char *BlendModeName(int id);
