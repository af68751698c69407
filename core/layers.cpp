/*
 * Manages the fixed table of layer slots in g_engine: it creates, resizes, swaps and deletes their
 * RGBA64 buffers, sets their options, and answers questions about their pixels. Each buffer holds
 * four 16-bit values per pixel, with stride counted in values (4 × width). LayerSetOptions and
 * LayerMakeCurrent share g_engine.textureMap and g_engine.currentLayer: they release the map when
 * a texture-mode slot is touched, and rebuild it through TextureCreate when a visible texture slot
 * is not the current one. Whole-buffer copies and scans are clipped to the smaller of canvas and
 * slot size.
 */
#include "core/layers.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/blend_mode_table.h"
#include "core/engine_state.h"

// The result points into g_engine.layers, so it is tied to the storage at that index and not to
// whichever layer currently sits there.
LayerSlot *SlotAt(int index) {
    if (index < 0 || index >= kLayerCount) return nullptr;
    return &g_engine.layers[index];
}

LayerSlot *SlotWithPixels(int index) {
    LayerSlot *slot = SlotAt(index);
    return (slot != nullptr && slot->pixels != nullptr) ? slot : nullptr;
}

namespace {

// Both factors are widened to size_t before multiplying, so large dimensions don't overflow int.
size_t SlotPixelCount(const LayerSlot &slot) {
    return static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height);
}

size_t CanvasPixelCount() {
    return static_cast<size_t>(g_engine.canvasWidth) * static_cast<size_t>(g_engine.canvasHeight);
}

// A slot counts as the texture source purely by its blend mode, whatever its contents.
bool IsTextureSlot(const LayerSlot &slot) { return slot.blendMode == kModeTexturize3; }

}  // namespace

// Rejects only a bad index or negative sizes; a size of zero is accepted and gives an empty
// buffer.
int LayerCreate(int index, int width, int height) {
    LayerSlot *slot = SlotAt(index);
    if (slot == nullptr || width < 0 || height < 0) return 0;
    // A buffer of the same size is kept and only cleared again; a different size releases the old
    // one so the block below can allocate anew.
    if (slot->pixels != nullptr && (slot->width != width || slot->height != height))
        ReleaseBuffer(slot->pixels);
    slot->width = width;
    slot->height = height;
    slot->stride = 4 * width;
    // The count of 16-bit values, not bytes: for example, 3 × 2 pixels gives 24 values.
    const size_t values = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (slot->pixels == nullptr) {
        slot->pixels = x_NewShortUndoReduce(values);
        if (slot->pixels == nullptr) return 0;
    }
    // The background slot gets all 0xFF bytes, so every value is 0xFFFF; other slots get zero. The
    // count is doubled to turn values into bytes, so 24 values means 48 bytes.
    std::memset(slot->pixels, index == kBackgroundSlot ? 0xFF : 0, values * 2);
    return 1;
}

int LayerRecreate(int index, int width, int height, bool clear) {
    LayerSlot *slot = SlotAt(index);
    if (slot == nullptr || width < 0 || height < 0) return 0;
    const size_t values = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint16_t *fresh = x_NewShortUndoReduce(values);
    if (fresh == nullptr) return 0;
    if (clear) std::memset(fresh, index == kBackgroundSlot ? 0xFF : 0, values * 2);
    ReleaseBuffer(slot->pixels);
    slot->pixels = fresh;
    slot->width = width;
    slot->height = height;
    slot->stride = 4 * width;
    return 1;
}

void LayerDelete(int index) {
    LayerSlot *slot = SlotAt(index);
    if (slot == nullptr) return;
    // The slot's size, options and blend mode stay as they were; only the buffer is handed back.
    ReleaseBuffer(slot->pixels);
}

void LayerSwap(int a, int b) {
    LayerSlot *sa = SlotAt(a);
    LayerSlot *sb = SlotAt(b);
    if (sa == nullptr || sb == nullptr || sa == sb) return;
    // Whole slots are exchanged, so buffers, sizes and options move together. g_engine.currentSlot
    // still points at the same storage, so afterwards it shows whatever layer now sits at
    // currentLayer.
    std::swap(*sa, *sb);
}

int LayerCount() {
    int n = 0;
    // Counts only slots that hold a buffer, wherever they sit in the table.
    for (const auto &slot : g_engine.layers) n += slot.pixels != nullptr;
    return n;
}

int LayerSetOptions(int index, int visible, int alphaLocked, int opacityPercent, const char *modeName) {
    LayerSlot *slot = SlotAt(index);
    if (slot == nullptr) return 0;
    // The map is released according to the slot's old mode, before the new mode is applied below.
    if (IsTextureSlot(*slot) && g_engine.textureMap != nullptr) ReleaseBuffer(g_engine.textureMap);
    slot->visible = static_cast<uint8_t>(visible);
    slot->alphaLocked = static_cast<uint8_t>(alphaLocked);
    slot->preOpacity = 255;
    slot->modeName[0] = 0;
    // The percent is scaled to the 0..256 range that LayerNormalizeAlpha uses: 50 becomes 128 and
    // 100 becomes 256. The product is taken in 64 bits so a huge percent doesn't overflow.
    slot->opacity = static_cast<uint16_t>(static_cast<int64_t>(opacityPercent) * 256 / 100);
    // A name is stored only if it fits together with its terminator; otherwise modeName stays
    // empty. BlendModeFromName still receives the caller's string either way.
    if (modeName != nullptr && std::strlen(modeName) < static_cast<size_t>(kModeNameSize))
        std::strcpy(slot->modeName, modeName);
    slot->blendMode = BlendModeFromName(modeName);

    // topSlot becomes the highest slot from 2 up that holds a buffer, or 1 when none does.
    // FindLayerMaskAbove uses it as the limit of its search.
    g_engine.topSlot = 1;
    for (int i = 2; i < kLayerCount; ++i)
        if (g_engine.layers[i].pixels != nullptr) g_engine.topSlot = i;

    // A visible texture slot that is not current rebuilds the map, and its result (the canvas
    // width) is returned. Otherwise the slot's blend mode is returned.
    if (index != g_engine.currentLayer && slot->visible && IsTextureSlot(*slot)) return TextureCreate(index);
    return slot->blendMode;
}

bool LayerMakeCurrent(int index) {
    LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr) return false;
    // Making the texture slot current drops the map.
    if (IsTextureSlot(*slot) && g_engine.textureMap != nullptr) ReleaseBuffer(g_engine.textureMap);
    if (index != g_engine.currentLayer) {
        const LayerSlot *old = SlotAt(g_engine.currentLayer);
        // Leaving a visible texture layer with a buffer rebuilds the map from it, so the map
        // follows that layer while it is not current.
        if (old != nullptr && old->visible && IsTextureSlot(*old) && old->pixels != nullptr)
            TextureCreate(g_engine.currentLayer);
    }
    g_engine.currentSlot = slot;
    g_engine.currentLayer = index;
    return true;
}

// The texture map is t = ((r + g + b) / 3) >> 8 clamped to 4..250, so a
// texture never blocks or passes paint completely. Pixels outside a source
// layer smaller than the canvas count as black.
int TextureCreate(int index) {
    // An existing map is reused as it stands; a new map of W × H bytes is allocated only when none
    // exists.
    const LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr) return 0;
    const int W = g_engine.canvasWidth;
    const int H = g_engine.canvasHeight;
    if (g_engine.textureMap == nullptr) {
        g_engine.textureMap = x_NewCharUndoReduce(CanvasPixelCount());
        if (g_engine.textureMap == nullptr) return 0;
    }
    const int w = std::min(W, slot->width);
    const int h = std::min(H, slot->height);
    for (int y = 0; y < H; ++y) {
        uint8_t *out = g_engine.textureMap + static_cast<size_t>(y) * W;
        // Rows below the slot's buffer, and the columns to its right, are filled with the floor
        // value 4.
        if (y >= h) {
            std::memset(out, 4, static_cast<size_t>(W));
            continue;
        }
        const uint16_t *p = slot->pixels + static_cast<size_t>(y) * slot->stride;
        for (int x = 0; x < w; ++x, p += 4) {
            // For example, channel values 600, 500 and 400 average to 500, which shifts to 1 and
            // is raised to 4.
            int t = ((p[0] + p[1] + p[2]) / 3) >> 8;
            out[x] = static_cast<uint8_t>(std::clamp(t, 4, 250));
        }
        if (w < W) std::memset(out + w, 4, static_cast<size_t>(W - w));
    }
    // Returns the canvas width on success and 0 on failure.
    return W;
}

void TextureDelete() { ReleaseBuffer(g_engine.textureMap); }

void LayerSetAlpha(int index, int alpha) {
    LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr) return;
    // Stores the raw 16-bit value as given, so a full-range alpha needs 65535, not 255.
    const uint16_t a = static_cast<uint16_t>(alpha);
    for (int y = 0; y < slot->height; ++y) {
        uint16_t *p = slot->pixels + static_cast<size_t>(y) * slot->stride;
        for (int x = 0; x < slot->width; ++x) p[4 * x + 3] = a;
    }
}

void LayerNormalizeAlpha(int index) {
    LayerSlot *slot = SlotWithPixels(index);
    // Modes from kFirstAlphaMode up keep their opacity separate and are left untouched.
    if (slot == nullptr || slot->blendMode >= kFirstAlphaMode) return;
    const uint32_t opacity = slot->opacity;
    const size_t n = SlotPixelCount(*slot);
    for (size_t i = 0; i < n; ++i) {
        uint16_t &a = slot->pixels[4 * i + 3];
        // Folds opacity into alpha: alpha 65535 at opacity 128 becomes (65535 × 128) >> 8 = 32767.
        a = static_cast<uint16_t>((a * opacity) >> 8);
    }
    // Opacity 256 is the identity factor in this scale, so applying it again changes nothing.
    slot->opacity = 256;
}

void LayerFindDataExtents(int index, int32_t *minX, int32_t *minY, int32_t *maxX, int32_t *maxY) {
    const LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr || minX == nullptr || minY == nullptr || maxX == nullptr || maxY == nullptr) return;
    const int W = g_engine.canvasWidth;
    const int H = g_engine.canvasHeight;
    // If no pixel has nonzero alpha, the outputs stay at min = canvas width/height and max = 0, so
    // min ends up above max on any non-empty canvas.
    int x0 = W, y0 = H, x1 = 0, y1 = 0;
    // Canvas geometry, clipped to the buffer the slot really has.
    const int w = std::min(W, slot->width);
    const int h = std::min(H, slot->height);
    for (int y = 0; y < h; ++y) {
        const uint16_t *p = slot->pixels + static_cast<size_t>(y) * slot->stride;
        for (int x = 0; x < w; ++x) {
            if (p[4 * x + 3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    *minX = x0;
    *minY = y0;
    *maxX = x1;
    *maxY = y1;
}

int LayerIsTransparent(int index) {
    const LayerSlot *slot = SlotWithPixels(index);
    // A missing layer counts as transparent.
    if (slot == nullptr) return 1;
    const size_t n = SlotPixelCount(*slot);
    for (size_t i = 0; i < n; ++i)
        if (slot->pixels[4 * i + 3] < 0xFF00) return 1;
    return 0;
}

int LayerIsSingleColor(int index) {
    const LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr) return 0;
    const size_t n = SlotPixelCount(*slot);
    const uint16_t *p = slot->pixels;
    // Each pixel's 8 bytes are compared with the first pixel's; a layer of zero or one pixel
    // counts as a single colour.
    for (size_t i = 1; i < n; ++i)
        if (std::memcmp(p, p + 4 * i, 8) != 0) return 0;
    return 1;
}

// The three copies move W x H pixels, clipped to the buffers' real sizes.
void LayerGetData(void *dest, int index) {
    const LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr || dest == nullptr) return;
    // Eight bytes per pixel: for a 100 × 100 canvas and a larger slot, 80000 bytes are copied as
    // one flat run of the slot buffer.
    std::memcpy(dest, slot->pixels, std::min(CanvasPixelCount(), SlotPixelCount(*slot)) * 8);
}

void LayerSetData(const void *src, int index) {
    LayerSlot *slot = SlotWithPixels(index);
    if (slot == nullptr || src == nullptr) return;
    std::memcpy(slot->pixels, src, std::min(CanvasPixelCount(), SlotPixelCount(*slot)) * 8);
}

void LayerCopyData(int from, int to) {
    const LayerSlot *a = SlotWithPixels(from);
    LayerSlot *b = SlotWithPixels(to);
    if (a == nullptr || b == nullptr || a == b) return;
    // Copying a slot onto itself, or from or to a slot without a buffer, does nothing.
    const size_t n = std::min({CanvasPixelCount(), SlotPixelCount(*a), SlotPixelCount(*b)});
    std::memcpy(b->pixels, a->pixels, n * 8);
}

int FindLayerMaskAbove(unsigned index) {
    const unsigned top = static_cast<unsigned>(g_engine.topSlot);
    // Nothing at or above topSlot can have a slot above it in range.
    if (index >= top) return 0;
    for (unsigned i = index + 1; i <= top && i < static_cast<unsigned>(kLayerCount); ++i) {
        const LayerSlot &slot = g_engine.layers[i];
        if (slot.pixels != nullptr && slot.visible)
            return slot.blendMode == kModeLayerMask ? static_cast<int>(i) : 0;
    }
    return 0;
}
