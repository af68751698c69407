// The working buffers of image processing and the library start and stop.
#include "imaging/processing_buffers.h"

#include <cstring>
#include <new>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "imaging/library/imaging_library.h"

void IPLInit() {
    is5_Initialize();
    IS40_Initialize();
    ISE40_Initialize();
    IS3Initialize();
    ISE3Initialize();
    SARAW_Initialize();
}

void IPLExit() {
    SARAW_Exit();
    is5_Exit();
    IS40_Exit();
    IS3Exit();
}

int64_t CanvasImageBytes(int bytesPerPixel) {
    const int64_t w = g_engine.canvasWidth > 0 ? g_engine.canvasWidth : 0;
    const int64_t h = g_engine.canvasHeight > 0 ? g_engine.canvasHeight : 0;
    return w * h * bytesPerPixel;
}

bool HoldsCanvasImage(const uint8_t *buffer, int32_t size, int bytesPerPixel) {
    return buffer != nullptr && size >= CanvasImageBytes(bytesPerPixel);
}

namespace {

// Makes `buffer` a canvas-sized image of bytesPerPixel bytes per pixel: a
// buffer of another size is released first; an absent one is allocated and
// cleared to zero bytes. Throws std::bad_alloc (buffer left absent) on
// shortage.
void EnsureCanvasBuffer(uint8_t *&buffer, int32_t &size, int bytesPerPixel) {
    const int64_t bytes = CanvasImageBytes(bytesPerPixel);
    if (buffer != nullptr && size != bytes) {
        ReleaseBuffer(buffer);
        size = 0;
    }
    if (buffer != nullptr) return;
    // A canvas is at most 10000 x 10000, so the size fits its 32-bit field.
    buffer = x_NewCharUndoReduce(static_cast<size_t>(bytes));
    if (buffer == nullptr) throw std::bad_alloc();
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    size = static_cast<int32_t>(bytes);
}

void Release(uint8_t *&buffer, int32_t &size) {
    ReleaseBuffer(buffer);
    size = 0;
}

void FillFromCurrentLayer32(uint8_t *buffer) { GetRGBA32(buffer, g_engine.canvasWidth * 4); }

void CopyFromHost32(uint8_t *buffer, int32_t size, const void *rgba32) {
    if (buffer == nullptr || rgba32 == nullptr) return;
    const int64_t bytes = CanvasImageBytes(4);
    // A buffer left from another canvas size takes no more than it holds.
    std::memcpy(buffer, rgba32, static_cast<size_t>(bytes < size ? bytes : size));
}

}  // namespace

void IPLAllocSrcBuffer32() {
    EnsureCanvasBuffer(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size, 4);
    FillFromCurrentLayer32(g_engine.IPLSrcBuffer32);
}

void ToolAllocSrcBuffer32() {
    EnsureCanvasBuffer(g_engine.ToolSrcBuffer32, g_engine.ToolSrcBuffer32Size, 4);
    FillFromCurrentLayer32(g_engine.ToolSrcBuffer32);
}

void IPLAllocSrcBuffer24() {
    EnsureCanvasBuffer(g_engine.IPLSrcBuffer24, g_engine.IPLSrcBuffer24Size, 3);
    GetRGB24(g_engine.IPLSrcBuffer24, g_engine.canvasWidth * 3);
}

void IPLAllocDstBuffer32() { EnsureCanvasBuffer(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32Size, 4); }
void IPLAllocDstBuffer24() { EnsureCanvasBuffer(g_engine.IPLDstBuffer24, g_engine.IPLDstBuffer24Size, 3); }
void ToolAllocDstBuffer32() { EnsureCanvasBuffer(g_engine.ToolDstBuffer32, g_engine.ToolDstBuffer32Size, 4); }

void IPLUpdateSrcBuffer32() {
    // A buffer left from another canvas size is not refilled past its end.
    if (!HoldsCanvasImage(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size, 4)) return;
    FillFromCurrentLayer32(g_engine.IPLSrcBuffer32);
}

void IPLSetSrcBuffer32(const void *rgba32) {
    CopyFromHost32(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size, rgba32);
}

void IPLSetDstBuffer32(const void *rgba32) {
    CopyFromHost32(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32Size, rgba32);
}

void IPLFreeSrcBuffer32() { Release(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size); }
void IPLFreeDstBuffer32() { Release(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32Size); }
void IPLFreeSrcBuffer24() { Release(g_engine.IPLSrcBuffer24, g_engine.IPLSrcBuffer24Size); }
void IPLFreeDstBuffer24() { Release(g_engine.IPLDstBuffer24, g_engine.IPLDstBuffer24Size); }
void ToolFreeSrcBuffer32() { Release(g_engine.ToolSrcBuffer32, g_engine.ToolSrcBuffer32Size); }
void ToolFreeDstBuffer32() { Release(g_engine.ToolDstBuffer32, g_engine.ToolDstBuffer32Size); }
