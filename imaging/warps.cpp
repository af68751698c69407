// The push warp, the displacement bump and photo pop.
#include "imaging/warps.h"

#include <algorithm>
#include <memory>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/pixel_formats.h"
#include "core/pixel_transfer.h"
#include "imaging/library/imaging_library.h"
#include "imaging/library/isl.h"
#include "imaging/own_filters.h"
#include "imaging/processing_buffers.h"
#include "undo/dirty_rect.h"

namespace {

bool BuffersPresent() {
    return HoldsCanvasImage(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size, 4) &&
           HoldsCanvasImage(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32Size, 4);
}

// A temporary of the call, released on every exit.
struct Temp {
    uint8_t *p = nullptr;
    ~Temp() { ReleaseBuffer(p); }
};

// x_NewCharUndoReduce, or null when the memory cannot be had.
uint8_t *TryTemp(size_t bytes) {
    try {
        return x_NewCharUndoReduce(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Loads an RGBA32 canvas image over the whole current layer through the mask
// (the layer rectangle clipped to the canvas-sized buffer).
void LoadOverLayer(const uint8_t *buf) {
    const LayerSlot *slot = SlotWithPixels(g_engine.currentLayer);
    if (slot == nullptr) return;
    LoadRGBA32Layer(buf, g_engine.canvasWidth * 4, g_engine.currentLayer, 0, 0,
                    std::min(slot->width, g_engine.canvasWidth), std::min(slot->height, g_engine.canvasHeight), 1);
}

// ISL_Finish on every exit of the script sequence.
struct ScriptSession {
    ~ScriptSession() { ISL_Finish(); }
};

}  // namespace

void WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!BuffersPresent()) return;
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    uint8_t *src = g_engine.IPLSrcBuffer32, *dst = g_engine.IPLDstBuffer32;
    AdjustRGBA32PreFilter(src, W, H);
    const int32_t to[2] = {x2, y2}, from[2] = {x1, y1};
    if (is5_PushImage(src, W, H, 4, W * 4, dst, 0, 0, to, from, 0)) {
        AdjustRGBA32PostFilter(dst, W, H);
        LoadRGBA32(dst, W * 4, 1);
    }
    ResetDirtyRect();
    ExtendDirtyRect(0, 0, W - 1, H - 1);
}

void IPLDisplacementBump(const char *scriptPath, double strength, int32_t colour) {
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    if (W <= 0 || H <= 0) return;
    const size_t pixels = size_t(W) * size_t(H);
    Temp map, tile, grey;
    map.p = TryTemp(pixels * 4);
    if (map.p != nullptr) std::fill(map.p, map.p + pixels * 4, uint8_t(0));
    {
        ScriptSession session;
        if (ISL_Initialize() && scriptPath != nullptr && ISL_LoadScriptFromFile(scriptPath)) {
            ISL_InitBuffers();
            ISLScriptHeader header{};
            const bool sized = ISL_ReadScriptHeaderFromFile(scriptPath, &header) && header.width > 0 &&
                               header.height > 0;
            // A header without a positive size gives no tile (the repetition
            // needs positive steps).
            const int tw = sized ? header.width : 0, th = sized ? header.height : 0;
            if (sized) tile.p = TryTemp(size_t(tw) * size_t(th) * 4);
            if (tile.p != nullptr && map.p != nullptr) {
                ISL_ExecuteScript(tile.p);
                IS3RGBAToBGRA(tile.p, tw, th, tw * 4);
                for (int x = 0; x < W; x += tw)
                    for (int y = 0; y < H; y += th)
                        IS3OverlayImage(map.p, W, H, 4, W * 4, tile.p, tw, th, tw * 4, x, y, 1.0, 0);
                SetAlphaRGBA32(map.p, W, H, 255);
            }
        }
    }
    const float s = static_cast<float>(strength);
    grey.p = TryTemp(pixels);
    if (grey.p == nullptr || map.p == nullptr || !BuffersPresent()) return;
    uint8_t *src = g_engine.IPLSrcBuffer32, *dst = g_engine.IPLDstBuffer32;
    if (!IS3ImageToGrayScale8Bit(map.p, W, H, 4, W * 4, grey.p, W, 0)) return;
    is5_ClearAllTransforms();
    const bool done = is5_AddBumpMapDisplacementTransform(W, H, s, grey.p, W, H) &&
                      is5_TransformProcess(src, W, H, 4, W * 4, dst, W * 4, 1, static_cast<uint32_t>(colour));
    // The list holds the grey plane's address: cleared before it goes.
    is5_ClearAllTransforms();
    if (!done) return;
    AdjustRGBA32PostFilter(dst, W, H);
    LoadRGBA32(dst, W * 4, 1);
}

double PhotoPopSaturationFactor(double s) { return s > 50 ? (s - 50) * 0.02 * 2 + 1 : s * 0.02 * 3 - 2; }

int32_t IPLPhotoPop(int32_t amount, double saturation, int32_t pop) {
    if (!BuffersPresent()) return 0;
    const int W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    // 1. Sharpen the colour channels.
    IPLAllocSrcBuffer24();
    IPLAllocDstBuffer24();
    if (HoldsCanvasImage(g_engine.IPLSrcBuffer24, g_engine.IPLSrcBuffer24Size, 3) &&
        HoldsCanvasImage(g_engine.IPLDstBuffer24, g_engine.IPLDstBuffer24Size, 3) &&
        IS3SharpenImage(g_engine.IPLSrcBuffer24, W, H, 3, W * 3, g_engine.IPLDstBuffer24, W * 3, 5, 7)) {
        LoadRGB24(g_engine.IPLDstBuffer24, W * 3, 1);
        IPLUpdateSrcBuffer32();
    }
    IPLFreeSrcBuffer24();
    IPLFreeDstBuffer24();
    // 2. and 3. The mildest contrast pass, then the contrast of the amount.
    auto contrast = [&](int p3) {
        if (RunOwnFilter("Hyper Contrast", 0, 0, p3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            LoadOverLayer(g_engine.IPLDstBuffer32);
        IPLUpdateSrcBuffer32();
    };
    if ((pop & 0xFF) == 1) contrast(1);
    contrast(amount);
    // 4. and 5. Saturation of a fresh copy of the layer.
    uint8_t *src = g_engine.IPLSrcBuffer32;
    GetRGBA32Layer(src, W * 4, g_engine.currentLayer);
    if (!IS3ModifyImageSaturation(src, W, H, 4, W * 4, PhotoPopSaturationFactor(saturation))) return 0;
    LoadOverLayer(src);
    return 1;
}
