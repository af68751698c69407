// Canvas creation, resize and deletion. Each subsystem sets up its buffers for
// the canvas geometry in its Init and frees them in its Release; the order is
// fixed here:
//   brush (grit tables, shape, one blend buffer) -> mask -> trace slot ->
//   undo (work buffers, empty history, reclaim hook) -> random tables ->
//   image processing (starts without buffers)
// and the releases run in reverse. The layer slots outlive a resize.
#include "engine/canvas.h"

#include "brush/brush_lifecycle.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "imaging/imaging_lifecycle.h"
#include "mask/mask_lifecycle.h"
#include "undo/undo_lifecycle.h"

int ClampCanvasSize(int v) { return (v < 0 || v > kMaxCanvasSize) ? 100 : v; }

int ClampMaxBrushSize(int v) { return v < 0 ? 0 : (v > kMaxBrushSizeLimit ? kMaxBrushSizeLimit : v); }

namespace {

void StoreGeometry(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
    maxBrushSize = ClampMaxBrushSize(maxBrushSize);
    g_engine.canvasWidth = width;
    g_engine.viewScale = 1.0f;
    g_engine.canvasStride = 4 * width;
    g_engine.hostWindow = hostWindow;
    g_engine.canvasHeight = height;
    g_engine.maxBrushStride = 4 * maxBrushSize;
    g_engine.maxBrushSize = maxBrushSize;
    g_engine.createReserved = reserved;
    g_engine.viewZoom = 1;
    g_engine.viewOffsetX = 0;
    g_engine.viewOffsetY = 0;
}

// Shared by creation and resize. Buffers a previous canvas left behind are
// released by each Init before it replaces them, so creating a canvas twice
// does not leak.
void InitSubsystems(bool setTraceSlot) {
    BrushInit();
    MaskInit();
    if (setTraceSlot) g_engine.traceSlot = &g_engine.layers[kTraceSlot];
    UndoInit();
    RandomTablesInit();
    ImagingInit();
}

// The reverse order; the random tables live as long as the process.
void ReleaseSubsystems() {
    ImagingRelease();
    UndoRelease();
    TextureDelete();
    MaskRelease();
    BrushRelease();
}

}  // namespace

void CanvasCreate(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
    width = ClampCanvasSize(width);
    height = ClampCanvasSize(height);
    StoreGeometry(hostWindow, width, height, maxBrushSize, reserved);
    for (auto &slot : g_engine.layers) ReleaseBuffer(slot.pixels);
    g_engine.currentSlot = nullptr;
    // Buffers sized by the previous canvas that the subsystems' set-up would
    // not replace: the texture map and the paint layer are rebuilt on demand
    // at the new size (the blend buffers follow the new maximum brush size).
    ReleaseBuffer(g_engine.textureMap);
    ReleaseBuffer(g_engine.paintLayer.pixels);
    InitSubsystems(true);
}

void CanvasNewSize(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
    width = ClampCanvasSize(width);
    height = ClampCanvasSize(height);
    g_engine.canvasHeight = height;
    g_engine.hostWindow = hostWindow;
    g_engine.canvasWidth = width;
    ReleaseSubsystems();
    StoreGeometry(hostWindow, width, height, maxBrushSize, reserved);
    InitSubsystems(false);
}

void CanvasDelete() {
    ReleaseSubsystems();
    for (int i = 0; i < kLayerCount; ++i) LayerDelete(i);
}
