// Canvas creation, resize and deletion: every canvas-sized and brush-sized
// buffer is (re)built here, in a fixed order, and released in reverse.
#include "core/canvas.h"

#include <cstdio>
#include <cstring>

#include "brush/blend_buffer.h"
#include "brush/random_tables.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/random.h"
#include "platform/window.h"
#include "undo/undo.h"

// Out-of-range sizes become 100 rather than the nearest limit: -5 and 10001 both give 100, while 0
// and 10000 stay.
int ClampCanvasSize(int v) { return (v < 0 || v > kMaxCanvasSize) ? 100 : v; }

namespace {

size_t CanvasPixels() {
    return static_cast<size_t>(g_engine.canvasWidth) * static_cast<size_t>(g_engine.canvasHeight);
}

// Resets the view to zoom 1, scale 1 and zero offsets. Strides count 16-bit values, 4 per pixel.
// maxBrushSize is stored as given; BuildCanvasBuffers treats a negative one as 0.
void StoreGeometry(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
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

void ReleaseGritTables() {
    for (auto &t : g_engine.tool.gritTables) ReleaseBuffer(t);
    // Cleared because it may point into one of the tables just released.
    g_engine.tool.currentGrit = nullptr;
}

// The four IPL working buffers; the two Tool buffers survive canvas changes
// (their next allocation call resizes them).
void ReleaseProcessingBuffers() {
    ReleaseBuffer(g_engine.IPLSrcBuffer32);
    ReleaseBuffer(g_engine.IPLDstBuffer32);
    ReleaseBuffer(g_engine.IPLSrcBuffer24);
    ReleaseBuffer(g_engine.IPLDstBuffer24);
    g_engine.IPLSrcBuffer32Size = g_engine.IPLDstBuffer32Size = 0;
    g_engine.IPLSrcBuffer24Size = g_engine.IPLDstBuffer24Size = 0;
}

// The canvas-sized and brush-sized buffers, built by creation and resize. Buffers a previous
// canvas left behind are released before they are replaced, so creating a
// canvas twice does not leak.
void BuildCanvasBuffers(bool setTraceSlot) {
    const int S = g_engine.maxBrushSize < 0 ? 0 : g_engine.maxBrushSize;
    // Each grit table holds (S + 25)^2 bytes, so S = 100 gives 125 * 125 = 15625 bytes. The shape
    // below holds S * S 16-bit values.
    const size_t gritBytes = static_cast<size_t>(S + 25) * static_cast<size_t>(S + 25);
    for (auto &t : g_engine.tool.gritTables) {
        ReleaseBuffer(t);
        t = x_NewCharUndoReduce(gritBytes);
    }
    g_engine.tool.currentGrit = nullptr;

    ReleaseBuffer(g_engine.brushShape);
    g_engine.brushShape = x_NewShortUndoReduce(static_cast<size_t>(S) * S);

    BlendBuffersSetCount(1);

    const size_t pixels = CanvasPixels();
    ReleaseBuffer(g_engine.mask);
    g_engine.mask = x_NewShortUndoReduce(pixels);
    // A full mask lets every pixel be edited. If the allocation failed, the mask stays null while
    // maskActive is still set to 1.
    if (g_engine.mask != nullptr)
        for (size_t i = 0; i < pixels; ++i) g_engine.mask[i] = 65535;
    g_engine.maskActive = 1;

    g_engine.tool.tracingMode = 0;
    // Only creation points the trace at the kTraceSlot entry; a resize keeps the current trace
    // slot.
    if (setTraceSlot) g_engine.traceSlot = &g_engine.layers[kTraceSlot];

    ReleaseBuffer(g_engine.undoWorkCanvas);
    g_engine.undoWorkCanvas = x_NewShortUndoReduce(pixels * 4);
    ReleaseBuffer(g_engine.undoMaskCopy);
    g_engine.undoMaskCopy = x_NewShortUndoReduce(pixels);

    UndoClearHistory();
    // The usage starts at the two work buffers, 10 bytes per pixel (8 for the RGBA64 canvas, 2 for
    // the mask copy). For 1000 x 1000 pixels that is 10,000,000 / 1024 = 9765 KiB.
    g_engine.undoMemoryKiB = static_cast<int32_t>(static_cast<int64_t>(pixels) * 10 / 1024);

    BuildRandByteTable(g_engine.randTable255, 255, kRandTableLength);
    BuildRandByteTable(g_engine.randTable254, 254, kRandTableLength);
}

// The buffers resize and deletion release before anything else changes.
void ReleaseCanvasBuffers() {
    ReleaseBuffer(g_engine.mask);
    ReleaseBuffer(g_engine.textureMap);
    ReleaseBuffer(g_engine.undoWorkCanvas);
    ReleaseBuffer(g_engine.undoMaskCopy);
    // Undo records are reset and the history cleared after the work buffers are gone. The
    // blend-buffer count then drops to 0.
    UndoResetRecords();
    UndoClearHistory();
    g_engine.undoMemoryKiB = 0;
    BlendBuffersSetCount(0);
    ReleaseBuffer(g_engine.paintLayer.pixels);
    ReleaseBuffer(g_engine.brushShape);
    ReleaseBuffer(g_engine.shapeImage);
    g_engine.shapeImageWidth = g_engine.shapeImageHeight = 0;
    ReleaseGritTables();
}

}  // namespace

void CanvasCreate(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
    width = ClampCanvasSize(width);
    height = ClampCanvasSize(height);
    StoreGeometry(hostWindow, width, height, maxBrushSize, reserved);
    // Every layer slot loses its pixels, and currentSlot stays null until TSY_SetLayer.
    for (auto &slot : g_engine.layers) ReleaseBuffer(slot.pixels);
    g_engine.currentSlot = nullptr;
    BuildCanvasBuffers(true);
    // The processing buffers are forgotten here, not released (a new canvas
    // starts without them); release what a previous canvas left so nothing leaks.
    ReleaseProcessingBuffers();
}

void CanvasNewSize(void *hostWindow, int width, int height, int maxBrushSize, int reserved) {
    width = ClampCanvasSize(width);
    height = ClampCanvasSize(height);
    // The new size is stored here and again by StoreGeometry. Layer slots are not touched, and
    // BuildCanvasBuffers(false) keeps the trace slot.
    g_engine.canvasHeight = height;
    g_engine.hostWindow = hostWindow;
    g_engine.canvasWidth = width;
    ReleaseCanvasBuffers();
    ReleaseProcessingBuffers();
    StoreGeometry(hostWindow, width, height, maxBrushSize, reserved);
    BuildCanvasBuffers(false);
}

void CanvasDelete() {
    ReleaseCanvasBuffers();
    // Every layer in the table is deleted between the canvas buffers and the IPL buffers. The two
    // Tool buffers stay.
    for (int i = 0; i < kLayerCount; ++i) LayerDelete(i);
    ReleaseProcessingBuffers();
}

void SetStartDir(const char *path) {
    if (path == nullptr) return;
    const size_t n = std::strlen(path);
    // The path is copied with its terminator only when it fits, so at most 1023 characters. A
    // longer path leaves the previous directory unchanged.
    if (n < static_cast<size_t>(kStartDirSize)) std::memcpy(g_engine.startDir, path, n + 1);
}

void SetRandomSeed(int seed) {
    g_engine.randomSeed = seed;
    // A negative seed converts modulo 2^32, so -1 reaches EngineSeed as 4294967295.
    EngineSeed(static_cast<uint32_t>(seed));
}

int IsDisplayChanged() {
    // Polled first so a pending change is seen. The flag is then cleared, so each change reports 1
    // to one call only.
    PlatformPollDisplayChanges();
    if (g_engine.displayChanged) {
        g_engine.displayChanged = 0;
        return 1;
    }
    return 0;
}

int RenameFile(const char *oldPath, const char *newPath) {
    if (oldPath == nullptr || newPath == nullptr) return 0;
    return std::rename(oldPath, newPath) == 0 ? 1 : 0;
}

void MemcpyChecked(void *dest, const void *src, uint32_t count) {
    // memmove tolerates overlapping ranges. A null pointer or a zero count copies nothing.
    if (dest != nullptr && src != nullptr && count > 0) std::memmove(dest, src, count);
}
