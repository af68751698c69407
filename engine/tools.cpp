// The fill, shape and selection tools.
#include "engine/tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "composite/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_formats.h"
#include "core/pixel_transfer.h"
#include "imaging/library/imaging_library.h"
#include "imaging/processing_buffers.h"
#include "mask/mask.h"
#include "undo/undo.h"

namespace {

// Null means no recording. SetWandCallRecorder stores the caller's record here, and ToolMaskWand
// writes through it. The caller owns the record and must keep it alive, or reset the pointer to
// nullptr.
WandCallRecord *g_wandRecorder = nullptr;

// The size is read from the engine record on every call, so every working buffer below follows the
// canvas as it stands at that moment.
int32_t CanvasW() { return g_engine.canvasWidth; }
int32_t CanvasH() { return g_engine.canvasHeight; }

// Both coordinates must fall inside the canvas, so a 0 x 0 canvas rejects every point.
bool OnCanvas(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < CanvasW() && y < CanvasH(); }

// The surface colour at (x, y) (red << 16 | green << 8 | blue) as the
// library's packing (red lowest).
uint32_t SurfaceColourPacked(int32_t x, int32_t y) {
    // Swaps the red and blue bytes and drops the top byte. For example, c = 0x112233 (red 0x11,
    // blue 0x33) becomes 0x332211, the same layout Pack builds.
    const uint32_t c = GetColorAtSource(PixelSource::Surface, x, y, 0);
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

// Each channel is cut to its low 8 bits, so r = 256 gives 0 and r = -1 gives 255. The top byte
// stays 0, and callers OR in 0xFF000000 when they want the colour opaque.
uint32_t Pack(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

// A canvas-sized byte buffer released at scope exit.
struct CanvasBytes {
    // p stays nullptr when the allocation fails, and every caller checks it before use. Copying is
    // deleted so that the buffer is released exactly once.
    uint8_t *p = nullptr;
    explicit CanvasBytes(size_t count) { p = x_NewCharUndoReduce(count); }
    ~CanvasBytes() { ReleaseBuffer(p); }
    CanvasBytes(const CanvasBytes &) = delete;
    CanvasBytes &operator=(const CanvasBytes &) = delete;
};

// A negative width or height counts as 0. The product is taken in size_t, so a 50000 x 50000
// canvas gives 2.5e9 without wrapping.
size_t CanvasPixelCount() { return size_t(std::max(CanvasW(), 0)) * size_t(std::max(CanvasH(), 0)); }

// Marks the whole canvas dirty for undo also when the body leaves early or
// fails.
struct DirtyCanvasAtExit {
    // Declared ahead of the buffers in each tool, so by C++ destruction order this runs last,
    // after ToolSource or ToolTarget has freed its buffer.
    ~DirtyCanvasAtExit() { UndoInvalidateDirtyCanvas(); }
};

// The Tool source buffer, released at scope exit.
struct ToolSource {
    // The fill and wand tools edit this buffer in place. Pixels gives nullptr unless
    // HoldsCanvasImage accepts the buffer and its recorded size at 4 bytes per pixel, and callers
    // stop there.
    ToolSource() { ToolAllocSrcBuffer32(); }
    ~ToolSource() { ToolFreeSrcBuffer32(); }
    ToolSource(const ToolSource &) = delete;
    ToolSource &operator=(const ToolSource &) = delete;
    uint8_t *Pixels() const {
        return HoldsCanvasImage(g_engine.ToolSrcBuffer32, g_engine.ToolSrcBuffer32Size, 4) ? g_engine.ToolSrcBuffer32
                                                                                          : nullptr;
    }
};

// The shape and gradient tools draw into this buffer from scratch. Pixels applies the same
// HoldsCanvasImage check as ToolSource.
struct ToolTarget {
    ToolTarget() { ToolAllocDstBuffer32(); }
    ~ToolTarget() { ToolFreeDstBuffer32(); }
    ToolTarget(const ToolTarget &) = delete;
    ToolTarget &operator=(const ToolTarget &) = delete;
    uint8_t *Pixels() const {
        return HoldsCanvasImage(g_engine.ToolDstBuffer32, g_engine.ToolDstBuffer32Size, 4) ? g_engine.ToolDstBuffer32
                                                                                          : nullptr;
    }
};

// Hands the edited canvas-sized image back with packed rows of W * 4 bytes.
void LoadToolImage(const uint8_t *image) { LoadRGBA32(image, CanvasW() * 4, 1); }

// Background layer and the slots above 253 cannot be erased to transparency.
bool EraseBecomesPaint() { return g_engine.currentLayer == 1 || g_engine.currentLayer > 253; }

// Scales the drawn image's alpha by mask and texture and merges it into the
// current layer with "Normal" at the opacity, honouring the alpha lock.
void MergeIntoCurrentLayer(uint8_t *image, int32_t opacity) {
    // The image is canvas-sized with packed rows and merged at (0, 0). A slot of any other size is
    // therefore left untouched rather than read or written out of step.
    LayerSlot *slot = SlotWithPixels(g_engine.currentLayer);
    if (slot == nullptr || slot->width != CanvasW() || slot->height != CanvasH()) return;
    AdjustRGBA32ByMaskAndTexture(image, CanvasW(), CanvasH());
    MergeRGBA32Image(image, slot->pixels, 0, 0, opacity, slot->alphaLocked != 0);
}

// The shape box shared by rectangle and ellipse: columns left .. right
// inclusive. A box drawn leftwards keeps the start column and drops the end.
void ShapeColumns(int32_t x0, int32_t x1, int64_t &left, int64_t &right) {
    // For x0 = 10, x1 = 20 the columns are 10 .. 19; for x0 = 20, x1 = 10 they are 11 .. 20. Equal
    // ends give left = x0 + 1, right = x0, an empty span. int64 keeps x1 - 1 from overflowing at
    // INT32_MIN.
    if (x0 < x1) {
        left = x0;
        right = int64_t(x1) - 1;
    } else {
        left = int64_t(x1) + 1;
        right = x0;
    }
}

// Keeps the 64-bit edge arithmetic (such as right + 1 at INT32_MAX) inside the library's 32-bit
// fields.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// trunc(v x factor), kept inside the 32-bit range for extreme host values.
int32_t Scaled(int32_t v, double factor) {
    // The double-to-int64 conversion truncates toward zero: 50 x 2.559 = 127.95 gives 127, and -50
    // gives -127.
    return int32_t(std::clamp<int64_t>(int64_t(double(v) * factor), INT32_MIN, INT32_MAX));
}

// trunc(percent x 2.559); percentages outside 0 .. 100 are held to 0 .. 255.
int32_t OpacityFromPercent(int32_t percent) { return std::clamp(Scaled(percent, 2.559), 0, 255); }

// The target is cleared to the fill colour at alpha 0, so only pixels the library draws carry
// alpha into the merge.
void ToolShape(bool ellipse, int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               int32_t opacityPercent) {
    // A zero-sized canvas returns before any buffer is allocated.
    if (CanvasPixelCount() == 0) return;
    ToolTarget target;
    uint8_t *image = target.Pixels();
    if (image == nullptr) return;
    const int32_t W = CanvasW(), H = CanvasH();
    ClearRGBA32(image, W * 4, W, H, r, g, b, 0);
    int64_t left, right;
    ShapeColumns(x0, x1, left, right);
    // Unlike the columns, rows keep both ends whichever way the box was drawn.
    const int64_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    int32_t ok;
    if (!ellipse) {
        // Columns left .. right and rows top .. bottom, given to the library
        // with its exclusive right and bottom.
        const ISRect rect{Clamp32(left), Clamp32(top), Clamp32(right + 1), Clamp32(bottom + 1)};
        // Example: x0 = 10, x1 = 20, y0 = 8, y1 = 5 gives columns 10 .. 19, rows 5 .. 8, and rect
        // {10, 5, 20, 9}.
        ok = IS40_FillSolidRect(image, W, H, 4, W * 4, &rect, Pack(r, g, b) | 0xFF000000u, 0);
    } else {
        // Each radius is half the box span, truncated and at least 2. Columns 10 .. 19 give rx = 4
        // and centre x = 14, while a one-column box still gets rx = 2.
        const int64_t rx = std::max<int64_t>(2, (right - left) / 2);
        const int64_t ry = std::max<int64_t>(2, (bottom - top) / 2);
        const ISPoint centre{Clamp32(left + rx), Clamp32(top + ry)};
        ok = IS40_DrawEllipseOnImage(image, W, H, 4, W * 4, Pack(r, g, b) | 0xFF000000u, &centre, Clamp32(rx),
                                     Clamp32(ry), 1, 100, 0, 0, 4);
    }
    // A library failure merges nothing; the caller's DirtyCanvasAtExit still marks the canvas.
    if (ok == 0) return;
    // For example, 100 percent gives trunc(255.9) = 255 and 50 percent gives 127.
    MergeIntoCurrentLayer(image, OpacityFromPercent(opacityPercent));
}

}  // namespace

// Worked values: T = 50000 gives 1.0 x 195075 = 195075, and T = 25000 gives trunc(97537.5) =
// 97537. A negative T stays negative.
int32_t LibraryTolerance(int32_t tolerance) {
    return int32_t(std::clamp<int64_t>(int64_t(double(tolerance) * 0.00002 * 195075), INT32_MIN, INT32_MAX));
}

// Alpha is ignored. The whole image is rescanned once for each (green, blue) pair until some red
// is absent, so usually one pass is enough. If reds 0 and 1 occur with green 0, blue 0, the result
// is 2. A null or empty image gives 0.
uint32_t PlaceholderColour(const uint8_t *rgba32, int32_t w, int32_t h) {
    if (rgba32 == nullptr || w <= 0 || h <= 0) return 0;
    const size_t n = size_t(w) * size_t(h);
    for (int blue = 0; blue < 256; ++blue) {
        for (int green = 0; green < 256; ++green) {
            bool present[256] = {};
            const uint8_t *p = rgba32;
            for (size_t i = 0; i < n; ++i, p += 4)
                if (p[1] == green && p[2] == blue) present[p[0]] = true;
            for (int red = 0; red < 256; ++red)
                if (!present[red]) return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
        }
    }
    // Reached only when all 2^24 colours occur in the image.
    return 0xFFFFFFFFu;
}

// An off-canvas point or a null mode returns before anything is marked. An unrecognised mode
// matches no branch, changes nothing, yet the canvas is still marked dirty.
void ToolFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance, const char *mode) {
    if (!OnCanvas(x, y) || mode == nullptr) return;
    DirtyCanvasAtExit dirty;
    ToolSource source;
    uint8_t *image = source.Pixels();
    if (image == nullptr) return;
    const int32_t W = CanvasW(), H = CanvasH(), stride = W * 4;
    // The library tolerance serves the colour modes. The alpha non-connected mode uses tolerance /
    // 500 instead, so 50000 gives 100.
    const int32_t t = LibraryTolerance(tolerance);
    const uint32_t fill = Pack(r, g, b);
    const bool connected = std::strcmp(mode, "Paint Connected") == 0 || std::strcmp(mode, "Erase Connected") == 0;
    const bool nonConnected =
        std::strcmp(mode, "Paint Non-connected") == 0 || std::strcmp(mode, "Erase Non-connected") == 0;
    if (nonConnected || connected) {
        // Only the two Erase modes start with 'E' among those accepted here. On the background or
        // slots above 253 they paint with the fill colour instead.
        const bool erase = mode[0] == 'E' && !EraseBecomesPaint();
        // The colour under the point is the colour matched when replacing non-connected pixels.
        const uint32_t surface = SurfaceColourPacked(x, y);
        if (nonConnected && !erase) {
            // Painting takes the fill colour opaque.
            if (IS3ColorReplaceImage(image, W, H, 4, stride, surface, fill | 0xFF000000u, t, 2) == 0) return;
            LoadToolImage(image);
            return;
        }
        // Every other case first recolours the matched pixels to a colour absent from the image.
        // They can then be picked out exactly afterwards (tolerance 0), even if the fill colour
        // already occurs elsewhere.
        const uint32_t placeholder = PlaceholderColour(image, W, H);
        // No free colour exists, so the image is left as it was.
        if (placeholder == 0xFFFFFFFFu) return;
        const int32_t pr = placeholder & 0xFF, pg = (placeholder >> 8) & 0xFF, pb = (placeholder >> 16) & 0xFF;
        const int32_t ok = connected ? IS3FloodFillImage(image, W, H, 4, stride, x, y, placeholder, t)
                                     : IS3ColorReplaceImage(image, W, H, 4, stride, surface, placeholder, t, 1);
        if (ok == 0) return;
        // Erasing hands the placeholder colour to SetAlphaFromRGBAImageColor instead of painting
        // it.
        if (erase) {
            SetAlphaFromRGBAImageColor(image, W, H, pr, pg, pb);
        } else if (IS3ColorReplaceImage(image, W, H, 4, stride, placeholder, fill | 0xFF000000u, 0, 2) == 0) {
            return;
        }
        LoadToolImage(image);
        return;
    }
    if (std::strcmp(mode, "Paint Alpha Connected") == 0) {
        // Layer 1 and below are skipped for the alpha fill.
        if (g_engine.currentLayer <= 1) return;
        // The alpha picture holds 3 bytes per pixel and the map 1 byte per pixel.
        // ColorRGBA32FromFloodMask then colours the pixels whose map byte is 1.
        CanvasBytes alpha(CanvasPixelCount() * 3);
        CanvasBytes map(CanvasPixelCount());
        if (alpha.p == nullptr || map.p == nullptr) return;
        std::memset(alpha.p, 0, CanvasPixelCount() * 3);
        GetRGB24FromAlpha(alpha.p, W * 3);
        if (IS3GetColorMatchMaskFromImage(alpha.p, W, H, 3, W * 3, map.p, x, y, 0xff0000ffu, 1, t) == 0) return;
        ColorRGBA32FromFloodMask(image, map.p, r, g, b, 255);
        LoadToolImage(image);
        return;
    }
    if (std::strcmp(mode, "Paint Alpha Non-Connected") == 0) {
        // Channel 3 at the point, shifted down 8 bits, is the alpha matched within tolerance /
        // 500.
        const int32_t a = GetChannel64(x, y, 3) >> 8;
        ReplaceRGBA32AlphaRange(image, a, tolerance / 500, r, g, b, 255);
        LoadToolImage(image);
    }
}

void ToolRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t opacityPercent) {
    // The dirty marking also covers every early return inside ToolShape.
    DirtyCanvasAtExit dirty;
    ToolShape(false, r, g, b, x0, y0, x1, y1, opacityPercent);
}

void ToolEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t opacityPercent) {
    DirtyCanvasAtExit dirty;
    ToolShape(true, r, g, b, x0, y0, x1, y1, opacityPercent);
}

// Counts 0 and 1 give two stops of colour 0 at positions 0 and 100, with alpha going 255 to 0 for
// count 0 and 0 to 255 for count 1. Counts 2 .. 4 use integer spacing 100 / (count - 1): count 3
// gives 0, 50, 100 and count 4 gives 0, 33, 66. Any other count returns false.
bool PlanGradientStops(const int32_t r[4], const int32_t g[4], const int32_t b[4], int32_t count,
                       GradientStopsPlan &plan) {
    plan = {};
    if (count == 0 || count == 1) {
        plan.count = 2;
        plan.colour[0] = plan.colour[1] = Pack(r[0], g[0], b[0]);
        plan.position[0] = 0;
        plan.position[1] = 100;
        plan.alpha[0] = count == 0 ? 255 : 0;
        plan.alpha[1] = count == 0 ? 0 : 255;
        return true;
    }
    if (count < 2 || count > 4) return false;
    plan.count = count;
    for (int32_t k = 0; k < count; ++k) {
        plan.colour[k] = Pack(r[k], g[k], b[k]);
        plan.position[k] = k * (100 / (count - 1));
        plan.alpha[k] = 0;
    }
    return true;
}

// Any mode other than exactly "Linear", null included, draws a radial gradient. Its radius is the
// distance between the points, so (0, 0) to (3, 4) gives 5.
void ToolGradient(const int32_t r[4], const int32_t g[4], const int32_t b[4], int32_t count, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1, const char *mode) {
    DirtyCanvasAtExit dirty;
    GradientStopsPlan plan;
    if (CanvasPixelCount() == 0 || !PlanGradientStops(r, g, b, count, plan)) return;
    ToolTarget target;
    uint8_t *image = target.Pixels();
    if (image == nullptr) return;
    ISGradientStop stops[4];
    // Only the first plan.count stop records are filled and handed over.
    for (int32_t k = 0; k < plan.count; ++k) stops[k] = {plan.colour[k], plan.position[k], plan.alpha[k]};
    const int32_t W = CanvasW(), H = CanvasH();
    int32_t ok;
    if (mode != nullptr && std::strcmp(mode, "Linear") == 0) {
        ok = ISE3GradientFillImageLinear(image, W, H, 4, W * 4, x0, y0, x1, y1, stops, plan.count, 1, 1, 0);
    } else {
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        ok = ISE3GradientFillImageRadial(image, W, H, 4, W * 4, x0, y0, std::fabs(std::sqrt(dx * dx + dy * dy)),
                                         stops, plan.count, 0, 1, 0);
    }
    if (ok == 0) return;
    // Alpha is inverted across the whole canvas before the merge at full opacity 255.
    InvertAlphaCanvasRGBA32(image);
    MergeIntoCurrentLayer(image, 255);
}

namespace {

// Draws the level in grey on a black 3-byte canvas and combines it into the mask. Both corners are
// inclusive on both axes here, with no leftward rule as in ShapeColumns.
void ToolMaskShape(bool ellipse, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                   const char *combine) {
    const size_t n = CanvasPixelCount();
    if (n == 0) return;
    CanvasBytes grey(n * 3);
    if (grey.p == nullptr) return;
    std::memset(grey.p, 0, n * 3);
    const int32_t W = CanvasW(), H = CanvasH();
    // The level is treated as a percentage, so 100 gives 255. The low byte is repeated into all
    // three channels: v = 127 gives 0x7F7F7F.
    const int32_t v = Scaled(level, 2.559);
    const uint32_t colour = uint32_t(v & 0xFF) * 0x010101u;
    const int64_t left = std::min(x0, x1), right = std::max(x0, x1);
    const int64_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    int32_t ok;
    if (!ellipse) {
        // Corners inclusive; the library's right and bottom are exclusive.
        const ISRect rect{Clamp32(left), Clamp32(top), Clamp32(right + 1), Clamp32(bottom + 1)};
        ok = IS3FillTransparentRectOnImage(grey.p, W, H, 3, W * 3, &rect, colour, 1, 0);
    } else {
        const int64_t rx = std::max<int64_t>(2, (right - left) / 2);
        const int64_t ry = std::max<int64_t>(2, (bottom - top) / 2);
        const ISPoint centre{Clamp32(left + rx), Clamp32(top + ry)};
        ok = IS40_DrawEllipseOnImage(grey.p, W, H, 3, W * 3, colour, &centre, Clamp32(rx), Clamp32(ry), 1, 1, 0, 0,
                                     2);
    }
    if (ok == 0) return;
    // Only stencil 1 passes as 1; any other value passes as 0.
    MaskCombine(grey.p, W * 3, stencil == 1 ? 1 : 0, v, combine);
}

}  // namespace

void ToolMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                       const char *combine) {
    ToolMaskShape(false, x0, y0, x1, y1, level, stencil, combine);
}

void ToolMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t level, int32_t stencil,
                     const char *combine) {
    ToolMaskShape(true, x0, y0, x1, y1, level, stencil, combine);
}

void SetWandCallRecorder(WandCallRecord *record) { g_wandRecorder = record; }

// The map is zeroed before any branch runs because the alpha-connected branch writes into it. An
// unknown mode selects nothing, yet the canvas is still marked dirty.
void ToolMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t level, const char *mode) {
    if (!OnCanvas(x, y) || mode == nullptr) return;
    DirtyCanvasAtExit dirty;
    const size_t n = CanvasPixelCount();
    CanvasBytes map(n);
    if (map.p == nullptr) return;
    std::memset(map.p, 0, n);
    ToolSource source;
    uint8_t *image = source.Pixels();
    if (image == nullptr) return;
    const int32_t W = CanvasW(), H = CanvasH(), stride = W * 4;
    const int32_t t = LibraryTolerance(tolerance);
    // For example, 25000 gives 50.
    const int32_t percent = tolerance / 500;
    const int32_t selection = Scaled(level, 2.559);
    const uint32_t surface = SurfaceColourPacked(x, y);
    const int32_t sr = surface & 0xFF, sg = (surface >> 8) & 0xFF, sb = (surface >> 16) & 0xFF;
    // Each call overwrites the whole record, so it holds the builder of this call only.
    auto record = [&](const char *builder, int32_t tol, double hsl) {
        if (g_wandRecorder != nullptr) *g_wandRecorder = {builder, tol, hsl};
    };
    // After the name match, the first letter tells "Connected" ('C') from "Non-connected".
    if (std::strcmp(mode, "Non-connected") == 0 || std::strcmp(mode, "Connected") == 0) {
        const uint32_t placeholder = PlaceholderColour(image, W, H);
        if (placeholder == 0xFFFFFFFFu) return;
        const int32_t ok = mode[0] == 'C' ? IS3FloodFillImage(image, W, H, 4, stride, x, y, placeholder, t)
                                          : IS3ColorReplaceImage(image, W, H, 4, stride, surface, placeholder, t, 1);
        if (ok == 0) return;
        record("Color", t, 0);
        // Selects exactly the pixels recoloured to the placeholder by the fill or replace.
        MaskSelectRGBA32Color(image, placeholder & 0xFF, (placeholder >> 8) & 0xFF, (placeholder >> 16) & 0xFF,
                              selection);
    } else if (std::strcmp(mode, "Color Range") == 0) {
        record("ColorRange", percent, 0);
        MaskSelectRGBA32ColorRange(image, sr, sg, sb, percent, selection);
    } else if (std::strcmp(mode, "Luminance Range") == 0) {
        record("LuminanceRange", percent, 0);
        MaskSelectRGBA32LuminanceRange(image, sr, sg, sb, percent, selection);
    } else if (std::strcmp(mode, "Hue Range") == 0) {
        record("HueRange", percent, 0);
        MaskSelectRGBA32HueRange(image, sr, sg, sb, percent, selection);
    } else if (std::strcmp(mode, "HSL Range") == 0) {
        // One fraction serves all three HSL components, so 50000 gives 1.0.
        const double hsl = double(tolerance) * 0.00002;
        record("HSLRange", 0, hsl);
        MaskSelectRGBA32HSLRange(image, sr, sg, sb, hsl, hsl, hsl, selection);
    } else if (std::strcmp(mode, "Alpha Connected") == 0) {
        // As with the fill, layer 1 and below are skipped.
        if (g_engine.currentLayer <= 1) return;
        CanvasBytes alpha(n * 3);
        if (alpha.p == nullptr) return;
        std::memset(alpha.p, 0, n * 3);
        GetRGB24FromAlpha(alpha.p, W * 3);
        if (IS3GetColorMatchMaskFromImage(alpha.p, W, H, 3, W * 3, map.p, x, y, 0xff0000ffu, 1, t) == 0) return;
        record("FloodMap", t, 0);
        MaskSelectFloodMap(map.p, selection);
    } else if (std::strcmp(mode, "Alpha Non-connected") == 0) {
        const int32_t a = GetChannel64(x, y, 3) >> 8;
        record("AlphaRange", percent, 0);
        MaskSelectRGBA32AlphaRange(image, a, percent, selection);
    }
}

// Only map bytes equal to exactly 1 count; other non-zero values leave their pixel alone. Each
// channel keeps its low 8 bits. Both buffers must be canvas-sized, and the canvas is marked dirty
// even when either pointer is null.
void ColorRGBA32FromFloodMask(void *rgba32, const uint8_t *floodMap, int32_t r, int32_t g, int32_t b, int32_t a) {
    if (rgba32 != nullptr && floodMap != nullptr) {
        uint8_t *p = static_cast<uint8_t *>(rgba32);
        const size_t n = CanvasPixelCount();
        for (size_t i = 0; i < n; ++i, p += 4) {
            if (floodMap[i] != 1) continue;
            p[0] = uint8_t(r);
            p[1] = uint8_t(g);
            p[2] = uint8_t(b);
            p[3] = uint8_t(a);
        }
    }
    UndoInvalidateDirtyCanvas();
}
