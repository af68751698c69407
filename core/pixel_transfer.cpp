/*
 * Moves pixels between layer slots' RGBA64 buffers and host buffers of 8-bit RGBA, RGB and BGR,
 * 64-bit RGBA, run-length lines and deflate blocks, and also holds fills, alpha edits, pixel
 * queries and an 8-bit scratch image in g_engine. Slots are seen through PixelRegion, usually
 * clipped by CanvasRegion to the smaller of canvas and buffer. Host images loaded into a slot go
 * through LoadIntoSlot, which either widens pixels plainly or, when asked and a texture map or
 * active mask exists, blends each pixel by a weight from RowWeightA. Most entry points act on a
 * slot by index or on g_engine.currentSlot, and do nothing when it holds no buffer.
 */
#include "core/pixel_transfer.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/layers.h"
#include "core/pixel_formats.h"
#include "imaging/library/zlib_buffers.h"

namespace {

// A block of RGBA64 pixels: `stride` 16-bit values between rows.
struct PixelRegion {
    uint16_t *pixels;
    int width;
    int height;
    size_t stride;

    // stride counts 16-bit values, not bytes, so a row is 4 × width values for a slot's own
    // stride.
    uint16_t *Row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    // A region with a buffer but a zero width or height is still empty.
    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Null also when the current slot's buffer is gone, so callers need only one check.
LayerSlot *CurrentSlot() {
    LayerSlot *slot = g_engine.currentSlot;
    return (slot != nullptr && slot->pixels != nullptr) ? slot : nullptr;
}

// The slot addressed in canvas geometry, cut to the buffer it really has.
PixelRegion CanvasRegion(const LayerSlot *slot) {
    if (slot == nullptr || slot->pixels == nullptr) return {nullptr, 0, 0, 0};
    // For example, a 800 × 600 canvas and a 1024 × 400 slot give an 800 × 400 region whose stride
    // stays the slot's 4096 values.
    return {slot->pixels, std::min(g_engine.canvasWidth, slot->width), std::min(g_engine.canvasHeight, slot->height),
            static_cast<size_t>(slot->stride)};
}

// A canvas-sized RGBA64 buffer (undo work canvas, host buffers).
PixelRegion CanvasBuffer(const uint16_t *buffer) {
    // const is cast away because PixelRegion holds a mutable pointer; the callers here only read
    // through it.
    return {const_cast<uint16_t *>(buffer), g_engine.canvasWidth, g_engine.canvasHeight,
            static_cast<size_t>(g_engine.canvasWidth) * 4};
}

// The texture map and the mask as the weighted loaders see them; null when
// not in use. Both have rows W values apart.
struct WeightInputs {
    const uint8_t *texture;
    const uint16_t *mask;

    bool Any() const { return texture != nullptr || mask != nullptr; }
    const uint8_t *TextureRow(int y) const {
        return texture == nullptr ? nullptr : texture + static_cast<size_t>(y) * g_engine.canvasWidth;
    }
    const uint16_t *MaskRow(int y) const {
        return mask == nullptr ? nullptr : mask + static_cast<size_t>(y) * g_engine.canvasWidth;
    }
};

WeightInputs CurrentWeightInputs() {
    // The texture map counts whenever it exists; the mask counts only while maskActive is set.
    WeightInputs in{g_engine.textureMap, nullptr};
    if (g_engine.maskActive && g_engine.mask != nullptr) in.mask = g_engine.mask;
    return in;
}

// RowWeightA feeds the colour loaders and RowWeightB the alpha ones. A missing input is passed as
// absent, with value 0.
inline uint32_t RowWeightA(const uint8_t *t, const uint16_t *m, int x) {
    return WeightRuleA(t != nullptr, t != nullptr ? t[x] : 0, m != nullptr, m != nullptr ? m[x] : 0);
}

inline uint32_t RowWeightB(const uint8_t *t, const uint16_t *m, int x) {
    return WeightRuleB(t != nullptr, t != nullptr ? t[x] : 0, m != nullptr, m != nullptr ? m[x] : 0);
}

inline const uint8_t *HostRow(const uint8_t *base, int stride, int64_t row) {
    // The row is multiplied in ptrdiff_t, so large row × stride products don't overflow int.
    return base + static_cast<ptrdiff_t>(row) * stride;
}

inline uint8_t *HostRow(uint8_t *base, int stride, int64_t row) { return base + static_cast<ptrdiff_t>(row) * stride; }

// Narrows a canvas region into `channels`-byte host pixels; `alphaOnly`
// writes the alpha high byte into every byte.
template <int channels, bool alphaOnly>
void NarrowRegion(const PixelRegion &r, uint8_t *dest, int destStride) {
    for (int y = 0; y < r.height; ++y) {
        const uint16_t *s = r.Row(y);
        uint8_t *d = HostRow(dest, destStride, y);
        for (int x = 0; x < r.width; ++x, s += 4, d += channels)
            for (int c = 0; c < channels; ++c) d[c] = Narrow16(s[alphaOnly ? 3 : c]);
    }
}

void LoadIntoSlot(LayerSlot &slot, const uint8_t *src, int srcStride, int x, int y, int w, int h, int useMask) {
    const WeightInputs in = CurrentWeightInputs();
    // Only the low byte of useMask is tested, and weighting needs a texture map or active mask;
    // otherwise the plain path is taken.
    const bool weighted = (useMask & 0xFF) != 0 && in.Any();
    int64_t x0 = std::max(x, 0);
    // The rectangle is in slot coordinates, with source row 0 at slot row y. For x = -10, w = 30
    // and slot width 15, columns 0..14 are written from source pixel 10 on.
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, slot.width);
    int64_t y0 = std::max(y, 0);
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, slot.height);
    if (weighted) {
        // Mask and texture cover the canvas only.
        x1 = std::min<int64_t>(x1, g_engine.canvasWidth);
        y1 = std::min<int64_t>(y1, g_engine.canvasHeight);
    }
    if (x0 >= x1 || y0 >= y1) return;
    // With alpha locked, the slot's alpha is kept and only colour is replaced.
    const bool lock = slot.alphaLocked != 0;
    const int n = static_cast<int>(x1 - x0);
    for (int64_t yy = y0; yy < y1; ++yy) {
        const uint8_t *s = HostRow(src, srcStride, yy - y) + (x0 - x) * 4;
        uint16_t *d = slot.pixels + static_cast<size_t>(yy) * slot.stride + x0 * 4;
        if (!weighted) {
            if (lock) {
                for (int i = 0; i < n; ++i, s += 4, d += 4) {
                    d[0] = Widen8(s[0]);
                    d[1] = Widen8(s[1]);
                    d[2] = Widen8(s[2]);
                }
            } else {
                for (int i = 0; i < n; ++i, s += 4, d += 4) {
                    // A fully transparent source pixel zeroes colour as well as alpha, so no stale
                    // colour stays under it.
                    if (s[3] == 0) {
                        d[0] = d[1] = d[2] = d[3] = 0;
                    } else {
                        d[0] = Widen8(s[0]);
                        d[1] = Widen8(s[1]);
                        d[2] = Widen8(s[2]);
                        d[3] = Widen8(s[3]);
                    }
                }
            }
            continue;
        }
        const uint8_t *t = in.TextureRow(static_cast<int>(yy));
        const uint16_t *m = in.MaskRow(static_cast<int>(yy));
        for (int i = 0; i < n; ++i, s += 4, d += 4)
            LoadPixelWeighted(d, s, RowWeightA(t, m, static_cast<int>(x0) + i), lock);
    }
}

}  // namespace

// ---- Layer line codecs ----------------------------------------------------------

namespace {

// Pixels of row `row` that the slot's buffer holds, with the row taken W
// pixels per row from the buffer start; 0 when none.
int LinePixels(const LayerSlot &slot, int row, uint16_t **start) {
    const int64_t W = g_engine.canvasWidth;
    const int64_t total = static_cast<int64_t>(slot.width) * slot.height;
    const int64_t first = static_cast<int64_t>(row) * W;
    // Rows past the buffer's pixel count give a negative count, which both callers treat as
    // nothing to do.
    if (row < 0 || first >= total) return -1;
    *start = slot.pixels + first * 4;
    // The buffer is read as a flat run of W-pixel rows whatever the slot width. For a 100 × 50
    // slot (5000 pixels) and W = 120, row 41 starts at 4920 and yields 80 pixels, and row 42
    // yields none.
    return static_cast<int>(std::min(W, total - first));
}

}  // namespace

int GetRGBA32LayerLineRLE(uint8_t *dest, int layer, int row) {
    const LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr || dest == nullptr) return 0;
    uint16_t *start = nullptr;
    const int n = LinePixels(*slot, row, &start);
    if (n < 0) return 0;
    // Returns whatever the encoder returns, or 0 when there is no layer, no destination or no such
    // row.
    return RleEncodeRGBA64ToRGBA32(start, dest, n);
}

void PutRGBA32LayerLineRLE(const uint8_t *src, int layer, int row) {
    LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr || src == nullptr) return;
    uint16_t *start = nullptr;
    const int n = LinePixels(*slot, row, &start);
    if (n <= 0) return;
    // The decoder's limit on source data comes from RleColorStreamLimit for the canvas width, not
    // from the row's pixel count.
    RleDecodeRGBA32ToRGBA64(src, RleColorStreamLimit(g_engine.canvasWidth), start, n);
}

// ---- Whole layers out to the host --------------------------------------------------

void GetRGBA32Layer(uint8_t *dest, int destStride, int layer) {
    const PixelRegion r = CanvasRegion(SlotWithPixels(layer));
    if (r.Empty() || dest == nullptr) return;
    // Only the region's rows and columns are written; host pixels beyond a smaller slot are left
    // as they were.
    NarrowRegion<4, false>(r, dest, destStride);
}

// The current-layer versions read g_engine.currentSlot instead of a slot index.
void GetRGBA32(uint8_t *dest, int destStride) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || dest == nullptr) return;
    NarrowRegion<4, false>(r, dest, destStride);
}

void GetRGB24Layer(uint8_t *dest, int destStride, int layer) {
    const PixelRegion r = CanvasRegion(SlotWithPixels(layer));
    if (r.Empty() || dest == nullptr) return;
    NarrowRegion<3, false>(r, dest, destStride);
}

void GetRGB24(uint8_t *dest, int destStride) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || dest == nullptr) return;
    NarrowRegion<3, false>(r, dest, destStride);
}

void GetRGB24FromAlpha(uint8_t *dest, int destStride) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || dest == nullptr) return;
    NarrowRegion<3, true>(r, dest, destStride);
}

void GetRGBA64Layer(uint8_t *dest, int destStride, int layer) {
    const PixelRegion r = CanvasRegion(SlotWithPixels(layer));
    if (r.Empty() || dest == nullptr) return;
    for (int y = 0; y < r.height; ++y)
        std::memcpy(HostRow(dest, destStride, y), r.Row(y), static_cast<size_t>(r.width) * 8);
}

void GetRGBA64LayerRect(uint8_t *dest, int destStride, int layer, int x, int y, int w, int h) {
    const PixelRegion r = CanvasRegion(SlotWithPixels(layer));
    if (r.Empty() || dest == nullptr) return;
    // Host pixel (0,0) maps to layer pixel (x,y). With x = -2 the first two host columns are
    // skipped and layer column 0 lands at host byte 16.
    const int64_t x0 = std::max(x, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, r.width);
    const int64_t y0 = std::max(y, 0);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, r.height);
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t yy = y0; yy < y1; ++yy)
        std::memcpy(HostRow(dest, destStride, yy - y) + (x0 - x) * 8, r.Row(static_cast<int>(yy)) + x0 * 4,
                    static_cast<size_t>(x1 - x0) * 8);
}

int GetRGBA32LayerCompressed(void *dest, int destCapacity, int layer, int level) {
    if (SlotWithPixels(layer) == nullptr || dest == nullptr) return 0;
    // The block covers the whole canvas at W × 4 bytes per row, whatever the slot's size.
    const size_t bytes = PixelCount(g_engine.canvasWidth, g_engine.canvasHeight) * 4;
    uint8_t *block = x_NewCharUndoReduce(bytes);
    if (block == nullptr) return 0;
    int result = 0;
    try {
        // A slot smaller than the canvas leaves the rest of the block zero.
        std::memset(block, 0, bytes);
        GetRGBA32Layer(block, g_engine.canvasWidth * 4, layer);
        // Returns the deflate result, or 0 when there is no layer, no destination or no block to
        // work in.
        result = IS3ZDeflateBuffer(block, static_cast<int>(bytes), dest, destCapacity, level);
    } catch (...) {
        ReleaseBuffer(block);
        throw;
    }
    ReleaseBuffer(block);
    return result;
}

// ---- Host buffers into a layer --------------------------------------------------------

void SetRGBA64Layer(const uint8_t *src, int srcStride, int layer) {
    const PixelRegion r = CanvasRegion(SlotWithPixels(layer));
    if (r.Empty() || src == nullptr) return;
    // Raw 8-byte copy with no alpha lock, weighting or transparency handling.
    for (int y = 0; y < r.height; ++y)
        std::memcpy(r.Row(y), HostRow(src, srcStride, y), static_cast<size_t>(r.width) * 8);
}

void LoadRGBA32Layer(const uint8_t *src, int srcStride, int layer, int x, int y, int w, int h, int useMask) {
    LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr || src == nullptr) return;
    LoadIntoSlot(*slot, src, srcStride, x, y, w, h, useMask);
}

void LoadRGBA32(const uint8_t *src, int srcStride, int useMask) {
    LayerSlot *slot = CurrentSlot();
    if (slot == nullptr || src == nullptr) return;
    // Covers the whole slot from its origin, so src must hold slot width × height pixels at
    // srcStride.
    LoadIntoSlot(*slot, src, srcStride, 0, 0, slot->width, slot->height, useMask);
}

void LoadRGBA32Into(const uint8_t *src, int srcStride, int layer, int x, int y, int w, int h) {
    // Always asks for weighting; it applies only when a texture map or active mask exists.
    LoadRGBA32Layer(src, srcStride, layer, x, y, w, h, 1);
}

void LoadRGB24(const uint8_t *src, int srcStride, int useMask) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || src == nullptr) return;
    const WeightInputs in = CurrentWeightInputs();
    // Here any nonzero useMask counts, whereas LoadIntoSlot tests only its low byte.
    const bool weighted = useMask != 0 && in.Any();
    for (int y = 0; y < r.height; ++y) {
        const uint8_t *s = HostRow(src, srcStride, y);
        uint16_t *d = r.Row(y);
        // Colour only: the slot's alpha is never written by this loader.
        if (!weighted) {
            for (int x = 0; x < r.width; ++x, s += 3, d += 4) {
                d[0] = Widen8(s[0]);
                d[1] = Widen8(s[1]);
                d[2] = Widen8(s[2]);
            }
            continue;
        }
        const uint8_t *t = in.TextureRow(y);
        const uint16_t *m = in.MaskRow(y);
        for (int x = 0; x < r.width; ++x, s += 3, d += 4) {
            const uint32_t w = RowWeightA(t, m, x);
            d[0] = WeightedBlend(s[0], d[0], w);
            d[1] = WeightedBlend(s[1], d[1], w);
            d[2] = WeightedBlend(s[2], d[2], w);
        }
    }
}

// With weighting, A = ((((65535 - w) * A) >> 8) + s * w) >> 8, which is the
// weighted blend of s into A.
void LoadRGB24ToAlpha(const uint8_t *src, int srcStride, int useMask) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || src == nullptr) return;
    const WeightInputs in = CurrentWeightInputs();
    const bool weighted = useMask != 0 && in.Any();
    for (int y = 0; y < r.height; ++y) {
        // Only the first byte of each 3-byte host pixel is read as the new alpha.
        const uint8_t *s = HostRow(src, srcStride, y);
        uint16_t *d = r.Row(y);
        const uint8_t *t = in.TextureRow(y);
        const uint16_t *m = in.MaskRow(y);
        for (int x = 0; x < r.width; ++x, s += 3, d += 4) {
            if (d[3] == 0) continue;  // transparent pixels stay transparent
            d[3] = weighted ? WeightedBlend(s[0], d[3], RowWeightB(t, m, x)) : Widen8(s[0]);
        }
    }
}

void LoadBGR24(const uint8_t *src, int srcStride, int w, int h) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || src == nullptr) return;
    // The copy is limited to both the given w × h and the region. Each pixel is read in reverse
    // byte order and made fully opaque.
    const int cols = std::min(w, r.width);
    const int rows = std::min(h, r.height);
    for (int y = 0; y < rows; ++y) {
        const uint8_t *s = HostRow(src, srcStride, y);
        uint16_t *d = r.Row(y);
        for (int x = 0; x < cols; ++x, s += 3, d += 4) {
            d[0] = Widen8(s[2]);
            d[1] = Widen8(s[1]);
            d[2] = Widen8(s[0]);
            d[3] = 65535;
        }
    }
}

// The block is loaded only when the stream restores it completely: a stream
// of another size or a damaged one leaves the layer as it was.
void LoadRGBA32LayerCompressed(const void *src, int srcLength, int layer) {
    LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr || src == nullptr || srcLength <= 0) return;
    // The stream must inflate to exactly slot width × height × 4 bytes, and the cap keeps that
    // count within int for the inflate call.
    const size_t bytes = PixelCount(slot->width, slot->height) * 4;
    if (bytes == 0 || bytes > 0x7FFFFFFF) return;
    uint8_t *block = x_NewCharUndoReduce(bytes);
    if (block == nullptr) return;
    try {
        const int restored = IS3ZInflateBuffer(src, srcLength, block, static_cast<int>(bytes), 0);
        if (restored > 0 && static_cast<size_t>(restored) == bytes)
            LoadIntoSlot(*slot, block, slot->width * 4, 0, 0, slot->width, slot->height, 0);
    } catch (...) {
        ReleaseBuffer(block);
        throw;
    }
    ReleaseBuffer(block);
}

// ---- Fills and per-pixel edits of layers ----------------------------------------------------

void ClearCurrentLayer(int r, int g, int b, int a) {
    LayerSlot *slot = CurrentSlot();
    if (slot == nullptr) return;
    // Each argument is cut to its low byte before widening. The fill covers the whole slot,
    // including any part beyond the canvas.
    const uint16_t px[4] = {Widen8(r & 0xFF), Widen8(g & 0xFF), Widen8(b & 0xFF), Widen8(a & 0xFF)};
    for (int y = 0; y < slot->height; ++y) {
        uint16_t *d = slot->pixels + static_cast<size_t>(y) * slot->stride;
        for (int x = 0; x < slot->width; ++x) std::memcpy(d + 4 * x, px, sizeof px);
    }
}

// Colour of nearly transparent pixels (alpha below 256) set with full-range
// widening (v * 257, so 255 becomes 65535) and alpha 0.
void SetColorAlpha(int r, int g, int b) {
    LayerSlot *slot = CurrentSlot();
    if (slot == nullptr) return;
    const uint16_t px[4] = {static_cast<uint16_t>((r & 0xFF) * 257), static_cast<uint16_t>((g & 0xFF) * 257),
                            static_cast<uint16_t>((b & 0xFF) * 257), 0};
    for (int y = 0; y < slot->height; ++y) {
        uint16_t *d = slot->pixels + static_cast<size_t>(y) * slot->stride;
        // Like ClearCurrentLayer, this walks the whole slot rather than the canvas region.
        for (int x = 0; x < slot->width; ++x, d += 4)
            if (d[3] < 256) std::memcpy(d, px, sizeof px);
    }
}

void InvertAlpha(int layer) {
    LayerSlot *slot = SlotWithPixels(layer);
    if (slot == nullptr) return;
    for (int y = 0; y < slot->height; ++y) {
        uint16_t *d = slot->pixels + static_cast<size_t>(y) * slot->stride;
        // For example, 0 becomes 65535 and 16384 becomes 49151.
        for (int x = 0; x < slot->width; ++x) d[4 * x + 3] = static_cast<uint16_t>(65535 - d[4 * x + 3]);
    }
}

void SetPixelRGB24(uint8_t *buf, int stride, int x, int y, int r, int g, int b) {
    // Bounds are checked against the canvas, not the buffer, so buf must be at least canvas-sized.
    // r, g and b are 16-bit values narrowed to bytes.
    if (buf == nullptr || x < 0 || y < 0 || x >= g_engine.canvasWidth || y >= g_engine.canvasHeight) return;
    uint8_t *p = HostRow(buf, stride, y) + 3 * static_cast<size_t>(x);
    p[0] = Narrow16(static_cast<uint16_t>(r));
    p[1] = Narrow16(static_cast<uint16_t>(g));
    p[2] = Narrow16(static_cast<uint16_t>(b));
}

// ---- Canvas-sized host buffers ----------------------------------------------------------------

int GetRGB24FromCanvasRGBA64(uint8_t *dest, int destStride, const uint16_t *src, int srcStride) {
    // These wrappers pass the canvas width and height as the size of the host buffer.
    return GetRGB24FromRGBA64Rect(dest, destStride, src, srcStride, g_engine.canvasWidth, g_engine.canvasHeight);
}

void ClearCanvasRGBA64(uint16_t *buf, int stride, int r, int g, int b, int a) {
    ClearRGBA64(buf, stride, g_engine.canvasWidth, g_engine.canvasHeight, r, g, b, a);
}

void ClearCanvasRGBA32(uint8_t *buf, int stride, int r, int g, int b, int a) {
    ClearRGBA32(buf, stride, g_engine.canvasWidth, g_engine.canvasHeight, r, g, b, a);
}

void InvertAlphaCanvasRGBA32(uint8_t *buf) { InvertAlphaRGBA32(buf, g_engine.canvasWidth, g_engine.canvasHeight); }

void SetAlphaFromCanvasRGBA32Color(uint8_t *buf, int r, int g, int b) {
    SetAlphaFromRGBAImageColor(buf, g_engine.canvasWidth, g_engine.canvasHeight, r, g, b);
}

void AdjustCanvasRGBA32ForAlphaComp(int flag, uint8_t *buf) {
    // A zero flag leaves the buffer unchanged.
    if (flag != 0) AdjustRGBA32ForAlphaComp(buf, g_engine.canvasWidth, g_engine.canvasHeight);
}

// ---- Preparation of 8-bit copies ------------------------------------------------------------

void AdjustRGBA32RectByMaskAndTexture(uint8_t *buf, int x, int y, int w, int h) {
    const WeightInputs in = CurrentWeightInputs();
    // Without a texture map or active mask the buffer is left as it is.
    if (buf == nullptr || !in.Any() || w <= 0) return;
    const int64_t x0 = std::max(x, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, g_engine.canvasWidth);
    const int64_t y0 = std::max(y, 0);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, g_engine.canvasHeight);
    if (x0 >= x1 || y0 >= y1) return;
    // buf holds just the rectangle, w × 4 bytes per row, with its first byte at canvas (x,y); only
    // the part inside the canvas is scaled.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int64_t yy = y0; yy < y1; ++yy) {
        uint8_t *p = buf + static_cast<size_t>(yy - y) * rowBytes + static_cast<size_t>(x0 - x) * 4;
        const uint8_t *t = in.TextureRow(static_cast<int>(yy));
        const uint16_t *m = in.MaskRow(static_cast<int>(yy));
        for (int64_t xx = x0; xx < x1; ++xx, p += 4)
            p[3] = static_cast<uint8_t>((p[3] * RowWeightB(t, m, static_cast<int>(xx))) / 65535);
    }
}

// Treats buf as a w × h image placed at the canvas origin.
void AdjustRGBA32ByMaskAndTexture(uint8_t *buf, int w, int h) { AdjustRGBA32RectByMaskAndTexture(buf, 0, 0, w, h); }

// ---- Pixel queries ----------------------------------------------------------------------------

namespace {

inline uint32_t PackRGBA(const uint16_t *p) {
    // Red goes to the top byte and alpha to the bottom; PackARGB below puts alpha on top instead.
    return (static_cast<uint32_t>(Narrow16(p[0])) << 24) | (static_cast<uint32_t>(Narrow16(p[1])) << 16) |
           (static_cast<uint32_t>(Narrow16(p[2])) << 8) | Narrow16(p[3]);
}

inline uint32_t PackARGB(const uint16_t *p) {
    return (static_cast<uint32_t>(Narrow16(p[3])) << 24) | (static_cast<uint32_t>(Narrow16(p[0])) << 16) |
           (static_cast<uint32_t>(Narrow16(p[1])) << 8) | Narrow16(p[2]);
}

uint32_t RegionRGBAAt(const PixelRegion &r, int x, int y) {
    if (r.Empty()) return 0;
    // Out-of-range coordinates are clamped to the nearest edge: x = -5 reads column 0 and x =
    // width + 3 reads column width - 1.
    x = std::min(std::max(x, 0), r.width - 1);
    y = std::min(std::max(y, 0), r.height - 1);
    return PackRGBA(r.Row(y) + 4 * x);
}

uint32_t RegionColorAt(const PixelRegion &r, int x, int y) {
    if (r.pixels == nullptr) return 0;
    // No buffer gives 0, while a point outside the region, or any point in a zero-size region,
    // gives 0xFFFFFF.
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0xFFFFFF;
    return PackARGB(r.Row(y) + 4 * x);
}

PixelRegion SourceRegion(PixelSource source, int layer) {
    switch (source) {
        case PixelSource::Surface:
            return CanvasRegion(CurrentSlot());
        case PixelSource::UnderLayer:
            // The undo work canvas is always read as a canvas-sized buffer with stride W × 4.
            return CanvasBuffer(g_engine.undoWorkCanvas);
        case PixelSource::Layer:
            return CanvasRegion(SlotWithPixels(layer));
        case PixelSource::Trace:
            return CanvasRegion(g_engine.traceSlot);
    }
    // A value outside the enum reads as an empty region.
    return {nullptr, 0, 0, 0};
}

}  // namespace

int GetChannel64(int x, int y, int channel) {
    const PixelRegion r = CanvasRegion(CurrentSlot());
    if (r.Empty() || x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
    // Returns the raw 16-bit value, or 0 outside the current layer's region.
    return r.Row(y)[4 * x + channel];
}

uint32_t GetRGBAAt(int x, int y, const uint16_t *buffer) { return RegionRGBAAt(CanvasBuffer(buffer), x, y); }

uint32_t GetColorAt(int x, int y, const uint16_t *buffer) { return RegionColorAt(CanvasBuffer(buffer), x, y); }

uint32_t GetRGBAAtSource(PixelSource source, int x, int y, int layer) {
    return RegionRGBAAt(SourceRegion(source, layer), x, y);
}

uint32_t GetColorAtSource(PixelSource source, int x, int y, int layer) {
    return RegionColorAt(SourceRegion(source, layer), x, y);
}

// ---- Scratch image ------------------------------------------------------------------------------

int CreateNewRGBA(int width, int height) {
    // The old image is released first, so a failed allocation leaves no scratch image at all.
    ReleaseBuffer(g_engine.scratchImage);
    // Negative sizes become 0 × 0 instead of failing.
    if (width < 0 || height < 0) width = height = 0;
    g_engine.scratchWidth = width;
    g_engine.scratchHeight = height;
    g_engine.scratchImage = x_NewCharUndoReduce(PixelCount(width, height) * 4);
    if (g_engine.scratchImage == nullptr) {
        SetLastErrorText("CreateNewRGBA Excpt");
        return 0;
    }
    return 1;
}

void DeleteNewRGBA() { ReleaseBuffer(g_engine.scratchImage); }

int IsNewRGBA32Transparent() {
    const uint8_t *p = g_engine.scratchImage;
    // A missing scratch image reports 0 (not transparent), unlike LayerIsTransparent, which
    // reports a missing layer as transparent.
    if (p == nullptr) return 0;
    const size_t n = PixelCount(g_engine.scratchWidth, g_engine.scratchHeight);
    for (size_t i = 0; i < n; ++i)
        if (p[4 * i + 3] < 255) return 1;
    return 0;
}

void SetInNewRGBA() {
    LayerSlot *slot = CurrentSlot();
    if (slot == nullptr || g_engine.scratchImage == nullptr) return;
    // Loaded at the slot's origin with weighting requested, so the mask, texture and alpha lock
    // apply as in LoadIntoSlot.
    LoadIntoSlot(*slot, g_engine.scratchImage, g_engine.scratchWidth * 4, 0, 0, g_engine.scratchWidth,
                 g_engine.scratchHeight, 1);
}

void GetNewRGBA32(void *dest) {
    if (g_engine.scratchImage == nullptr || dest == nullptr) return;
    // dest must hold scratchWidth × scratchHeight × 4 bytes.
    std::memcpy(dest, g_engine.scratchImage, PixelCount(g_engine.scratchWidth, g_engine.scratchHeight) * 4);
}

void GetNewRGBA24(void *dest) {
    if (g_engine.scratchImage == nullptr || dest == nullptr) return;
    // Conversion to 3-byte pixels is left to RGBAToRGB, and dest must hold the result for the full
    // scratch size.
    RGBAToRGB(static_cast<uint8_t *>(dest), g_engine.scratchWidth, g_engine.scratchHeight, g_engine.scratchImage);
}
