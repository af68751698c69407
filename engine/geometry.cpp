// Whole-canvas geometry operations on every used layer.
#include "engine/geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "composite/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_transfer.h"
#include "imaging/library/imaging_library.h"
#include "imaging/processing_buffers.h"
#include "undo/undo.h"

bool ValidLayerSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxCanvasSize && height <= kMaxCanvasSize;
}

int ResampleModeForFilter(const char *filterName) {
    struct NamedMode {
        const char *name;
        int mode;
    };
    // Compared in this order; "Nearest Neighbor" and "Bilinear" share a mode.
    static const NamedMode kModes[] = {
        {"Area Average", 15}, {"Nearest Neighbor", 18}, {"Bilinear", 18}, {"Bicubic", 17},  {"Box", 0},
        {"Triangle", 1},      {"Hamming", 2},           {"Gaussian", 3},  {"Bell", 4},      {"B-Spline", 5},
        {"Cubic 1", 6},       {"Cubic 2", 7},           {"Lanczos3", 8},  {"Mitchell", 9},  {"Sinc", 10},
        {"Hermite", 11},      {"Hanning", 12},          {"Catrom", 13},
    };
    if (filterName != nullptr)
        for (const NamedMode &m : kModes)
            if (std::strcmp(m.name, filterName) == 0) return m.mode;
    return 8;
}

namespace {

// An owned 8-bit scratch image, released on every way out.
struct Scratch {
    uint8_t *p = nullptr;
    explicit Scratch(size_t bytes) : p(x_NewCharUndoReduce(bytes)) {}
    ~Scratch() { ReleaseBuffer(p); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
};

size_t ImageBytes(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }

// Reads used slot i into the canvas-sized RGBA32 image `canvas`. A layer
// smaller than the canvas leaves the rest transparent black.
void ReadLayer(int i, uint8_t *canvas) {
    const LayerSlot &slot = g_engine.layers[i];
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    if (slot.width < W || slot.height < H) std::memset(canvas, 0, ImageBytes(W, H));
    GetRGBA32Layer(canvas, W * 4, i);
}

// Makes slot i anew at width x height and loads `image` (packed RGBA32 of
// that size) over it without the mask, the alpha lock lifted for the load.
// On shortage the slot keeps its old layer.
void ReplaceLayer(int i, int width, int height, const uint8_t *image) {
    LayerSlot &slot = g_engine.layers[i];
    const uint8_t lock = slot.alphaLocked;
    // The load below writes every pixel: no need to clear the new buffer.
    if (!LayerRecreate(i, width, height, false)) return;
    slot.alphaLocked = 0;
    LoadRGBA32Layer(image, width * 4, i, 0, 0, width, height, 0);
    slot.alphaLocked = lock;
}

// The common layer loop: for each used slot 1 .. topSlot, read it into the
// canvas-sized scratch image, let `op` (slot, canvas image, target image)
// write the newWidth x newHeight target and, when it succeeds, replace the
// layer by the target.
template <class Op>
void ForEachUsedLayer(int newWidth, int newHeight, Op op) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    if (W <= 0 || H <= 0 || !ValidLayerSize(newWidth, newHeight)) return;
    Scratch canvas(ImageBytes(W, H));
    if (canvas.p == nullptr) return;
    Scratch target(ImageBytes(newWidth, newHeight));
    if (target.p == nullptr) return;
    const int top = g_engine.topSlot < kLayerCount ? g_engine.topSlot : kLayerCount - 1;
    for (int i = 1; i <= top; ++i) {
        if (g_engine.layers[i].pixels == nullptr) continue;
        ReadLayer(i, canvas.p);
        if (op(i, canvas.p, target.p) == 0) continue;
        ReplaceLayer(i, newWidth, newHeight, target.p);
    }
}

// The top-left corner of the old image on the new page for one axis letter.
int AnchorOffset(char letter, char start, char middle, char end, int difference) {
    if (letter == start) return 0;
    if (letter == middle) return difference / 2;
    if (letter == end) return difference;
    return 0;
}

void FillPage(uint8_t *page, int width, int height, int slot, int r, int g, int b) {
    uint8_t px[4] = {0, 0, 0, 0};
    if (slot == kBackgroundSlot) {
        px[0] = static_cast<uint8_t>(r), px[1] = static_cast<uint8_t>(g), px[2] = static_cast<uint8_t>(b);
        px[3] = 255;
    } else if (slot >= kFirstOpaqueSlot) {
        px[0] = px[1] = px[2] = px[3] = 255;
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if ((px[0] | px[1] | px[2] | px[3]) == 0) {
        std::memset(page, 0, n * 4);
        return;
    }
    for (size_t i = 0; i < n; ++i) std::memcpy(page + 4 * i, px, 4);
}

// Flips every used layer in place through one canvas-sized image; the layer
// is neither recreated nor unlocked, so a locked layer keeps its alpha.
template <class Flip>
void FlipLayers(Flip flip) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    if (W <= 0 || H <= 0) return;
    Scratch canvas(ImageBytes(W, H));
    if (canvas.p == nullptr) return;
    const int top = g_engine.topSlot < kLayerCount ? g_engine.topSlot : kLayerCount - 1;
    for (int i = 1; i <= top; ++i) {
        const LayerSlot &slot = g_engine.layers[i];
        if (slot.pixels == nullptr) continue;
        // The part of the layer the canvas image holds.
        const int w = slot.width < W ? slot.width : W, h = slot.height < H ? slot.height : H;
        if (w <= 0 || h <= 0) continue;
        GetRGBA32Layer(canvas.p, W * 4, i);
        if (flip(canvas.p, w, h, W * 4) == 0) continue;
        LoadRGBA32Layer(canvas.p, W * 4, i, 0, 0, w, h, 0);
    }
    UndoInvalidateDirtyCanvas();
}

}  // namespace

void IPLResize(int newWidth, int newHeight, const char *filterName) {
    const int mode = ResampleModeForFilter(filterName);
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    ForEachUsedLayer(newWidth, newHeight, [&](int, const uint8_t *src, uint8_t *dst) {
        return is5_ResizeImage(src, W, H, W * 4, dst, newWidth, newHeight, newWidth * 4, 4, mode, 0);
    });
}

void IPLSeamCarving(int newWidth, int newHeight) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    // Only the width is carved: a different height would leave rows unset.
    if (newHeight != H) return;
    const uint16_t *protect = g_engine.maskActive ? g_engine.mask : nullptr;
    const int protectStride = protect != nullptr ? W : 0;
    ForEachUsedLayer(newWidth, newHeight, [&](int, const uint8_t *src, uint8_t *dst) {
        return ISE40_SeamCarve(src, W, H, 4, W * 4, protect, protectStride, dst, newWidth * 4, newWidth - W, 1000, 1);
    });
}

void IPLResizePage(int newWidth, int newHeight, const char *anchor, int r, int g, int b) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    // Sizes no layer can have do nothing (and keep the differences in range).
    if (!ValidLayerSize(newWidth, newHeight)) return;
    int x = 0, y = 0;
    // Two letters: T, M or B, then L, C or R; anything else places at (0, 0).
    if (anchor != nullptr && anchor[0] != 0 && anchor[1] != 0 && anchor[2] == 0) {
        const bool rowOk = anchor[0] == 'T' || anchor[0] == 'M' || anchor[0] == 'B';
        const bool colOk = anchor[1] == 'L' || anchor[1] == 'C' || anchor[1] == 'R';
        if (rowOk && colOk) {
            // Differences of hostile sizes are limited to int (nothing is drawn then).
            const auto diff = [](int a, int b) {
                return static_cast<int>(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN, INT32_MAX));
            };
            y = AnchorOffset(anchor[0], 'T', 'M', 'B', diff(newHeight, H));
            x = AnchorOffset(anchor[1], 'L', 'C', 'R', diff(newWidth, W));
        }
    }
    ForEachUsedLayer(newWidth, newHeight, [&](int slot, const uint8_t *src, uint8_t *dst) {
        FillPage(dst, newWidth, newHeight, slot, r, g, b);
        return IS40_OverlayImage(dst, newWidth, newHeight, 4, newWidth * 4, src, W, H, W * 4, x, y, 1.0, 0.0, 0, 0);
    });
}

void IPLCrop(int left, int top, int right, int bottom) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    const int64_t w = static_cast<int64_t>(right) - left, h = static_cast<int64_t>(bottom) - top;
    if (w < 1 || h < 1 || w > kMaxCanvasSize || h > kMaxCanvasSize) return;
    const ISRect rect{left, top, right, bottom};
    const int cw = static_cast<int>(w), ch = static_cast<int>(h);
    ForEachUsedLayer(cw, ch, [&](int, const uint8_t *src, uint8_t *dst) {
        return IS3CropImage(src, W, H, W * 4, dst, cw * 4, &rect, 4);
    });
    UndoInvalidateDirtyCanvas();
}

namespace {

void Rotate(int code) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    ForEachUsedLayer(H, W, [&](int, const uint8_t *src, uint8_t *dst) {
        return IS3QuickRotateImage(src, W, H, 4, W * 4, dst, H * 4, code);
    });
    UndoInvalidateDirtyCanvas();
}

}  // namespace

void IPLRotateLeft() { Rotate(2); }
void IPLRotateRight() { Rotate(0); }

void IPLFlipHorizontal() {
    FlipLayers([](uint8_t *image, int w, int h, int stride) { return IS3HorizontalFlipImage(image, w, h, 4, stride); });
}

void IPLFlipVertical() {
    // Whole canvas-wide rows are swapped; only the layer's columns go back.
    FlipLayers([](uint8_t *image, int, int h, int stride) { return IS3VerticalFlipImage(image, stride, h); });
}

void IPLPan(int dx, int dy, int wrapMode, int r, int g, int b, int a, int adjust) {
    uint8_t *src = g_engine.IPLSrcBuffer32;
    uint8_t *dst = g_engine.IPLDstBuffer32;
    if (!HoldsCanvasImage(src, g_engine.IPLSrcBuffer32Size, 4) ||
        !HoldsCanvasImage(dst, g_engine.IPLDstBuffer32Size, 4))
        return;
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    if (W <= 0 || H <= 0) return;
    int32_t ok;
    if (wrapMode != 0) {
        is5_ClearAllTransforms();
        // Packed as red + 256 green + 65536 blue + 16777216 alpha, wrapping
        // in 32 bits.
        const uint32_t background = static_cast<uint32_t>(r) + 256u * static_cast<uint32_t>(g) +
                                    65536u * static_cast<uint32_t>(b) + 16777216u * static_cast<uint32_t>(a);
        ok = is5_AddOffsetTransform(W, H, static_cast<double>(dx), static_cast<double>(dy), wrapMode) &&
             is5_TransformProcess(src, W, H, 4, W * 4, dst, W * 4, 0, background);
    } else {
        std::memset(dst, 0, ImageBytes(W, H));
        ok = IS3OverlayImage(dst, W, H, 4, W * 4, src, W, H, W * 4, dx, dy, 1.0, 0);
    }
    if (!ok) return;
    if ((adjust & 0xFF) != 0) AdjustRGBA32ByMaskAndTexture(dst, W, H);
    LayerSlot *slot = g_engine.currentSlot;
    // The merge covers the whole canvas: it needs a canvas-sized layer.
    if (slot == nullptr || slot->pixels == nullptr || slot->width != W || slot->height != H) return;
    MergeRGBA32Image(dst, slot->pixels, 0, 0, 255, slot->alphaLocked != 0);
}

void BlurMoreBufferRGB24(void *rgb24, int width, int height, int radius5, int amountPercent) {
    if (rgb24 == nullptr || !ValidLayerSize(width, height)) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    Scratch scratch(bytes);
    if (scratch.p == nullptr) return;
    uint8_t *image = static_cast<uint8_t *>(rgb24);
    const double amount = static_cast<double>(static_cast<float>(amountPercent) * 0.01f);
    if (ISE3BlurImage(image, width, height, 3, width * 3, scratch.p, width * 3, radius5 / 5, amount, 15) == 0) return;
    std::memcpy(image, scratch.p, bytes);
}
