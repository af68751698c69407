// The six canvas-sized working buffers of image processing (RGBA32 and RGB24
// copies of the current layer, packed rows of the canvas width) and the start
// and stop of the imaging library.
//
// The allocation calls throw std::bad_alloc when a buffer cannot be obtained;
// the buffer then stays absent and nothing else changes (the export's guard
// records the failure text).
#pragma once
#include <cstdint>

// Starts the imaging library family; must precede every call reaching it.
void IPLInit();
// Stops the library family.
void IPLExit();

// IPLSrcBuffer32 / ToolSrcBuffer32 / IPLSrcBuffer24: (re)allocated to the
// canvas size when absent or of another size, then filled from the current
// layer (high bytes of each channel). Without a current layer a fresh buffer
// holds zero bytes.
void IPLAllocSrcBuffer32();
void ToolAllocSrcBuffer32();
void IPLAllocSrcBuffer24();
// IPLDstBuffer32 / IPLDstBuffer24 / ToolDstBuffer32: ensure the canvas size;
// the content of a buffer that already fits is left unchanged (a new one
// holds zero bytes).
void IPLAllocDstBuffer32();
void IPLAllocDstBuffer24();
void ToolAllocDstBuffer32();
// Refills an existing IPLSrcBuffer32 from the current layer.
void IPLUpdateSrcBuffer32();
// Copy a canvas-sized RGBA32 image from the host into the buffer; nothing
// when either is null.
void IPLSetSrcBuffer32(const void *rgba32);
void IPLSetDstBuffer32(const void *rgba32);
// Release the buffer; pointer and size become 0.
void IPLFreeSrcBuffer32();
void IPLFreeDstBuffer32();
void IPLFreeSrcBuffer24();
void IPLFreeDstBuffer24();
void ToolFreeSrcBuffer32();
void ToolFreeDstBuffer32();

// Byte size of a canvas-sized image of bytesPerPixel bytes per pixel.
int64_t CanvasImageBytes(int bytesPerPixel);
// True when the buffer of the given recorded size holds a whole canvas-sized
// image of bytesPerPixel bytes per pixel.
bool HoldsCanvasImage(const uint8_t *buffer, int32_t size, int bytesPerPixel);
