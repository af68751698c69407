// Exports: imaging library start and stop, the working buffers and the
// whole-canvas geometry operations.
#include "api/api.h"
#include "engine/geometry.h"
#include "imaging/processing_buffers.h"

// The int32_t argument is accepted so the exported signature has two parts, but it never reaches
// IPLInit.
TSY_API void TSY_IPLInit(int32_t /*ignored*/) { TSY_GUARD("IPLInit Excpt", IPLInit()); }
TSY_API void TSY_IPLExit(void) { TSY_GUARD("IPLExit Excpt", IPLExit()); }

// Each buffer export forwards one argument-free call to the routine of the same name inside
// TSY_GUARD, with a label string naming it. The 32 and 24 variants, the Src and Dst sides and the
// IPL and Tool sets are separate entry points.
TSY_API void TSY_IPLAllocSrcBuffer32(void) { TSY_GUARD("IPLAllocSrcBuffer32 Excpt", IPLAllocSrcBuffer32()); }
TSY_API void TSY_IPLAllocDstBuffer32(void) { TSY_GUARD("IPLAllocDstBuffer32 Excpt", IPLAllocDstBuffer32()); }
TSY_API void TSY_IPLAllocSrcBuffer24(void) { TSY_GUARD("IPLAllocSrcBuffer24 Excpt", IPLAllocSrcBuffer24()); }
TSY_API void TSY_IPLAllocDstBuffer24(void) { TSY_GUARD("IPLAllocDstBuffer24 Excpt", IPLAllocDstBuffer24()); }
TSY_API void TSY_ToolAllocSrcBuffer32(void) { TSY_GUARD("ToolAllocSrcBuffer32 Excpt", ToolAllocSrcBuffer32()); }
TSY_API void TSY_ToolAllocDstBuffer32(void) { TSY_GUARD("ToolAllocDstBuffer32 Excpt", ToolAllocDstBuffer32()); }
TSY_API void TSY_IPLUpdateSrcBuffer32(void) { TSY_GUARD("IPLUpdateSrcBuffer32 Excpt", IPLUpdateSrcBuffer32()); }
// The pointer is handed on untyped. Nothing here checks it for null or knows how many bytes lie
// behind it.
TSY_API void TSY_IPLSetSrcBuffer32(const void *rgba32) {
    TSY_GUARD("IPLSetSrcBuffer32 Excpt", IPLSetSrcBuffer32(rgba32));
}
TSY_API void TSY_IPLSetDstBuffer32(const void *rgba32) {
    TSY_GUARD("IPLSetDstBuffer32 Excpt", IPLSetDstBuffer32(rgba32));
}
// Each Free export here has a matching Alloc export above with the same name stem.
TSY_API void TSY_IPLFreeSrcBuffer32(void) { TSY_GUARD("IPLFreeSrcBuffer32 Excpt", IPLFreeSrcBuffer32()); }
TSY_API void TSY_IPLFreeDstBuffer32(void) { TSY_GUARD("IPLFreeDstBuffer32 Excpt", IPLFreeDstBuffer32()); }
TSY_API void TSY_IPLFreeSrcBuffer24(void) { TSY_GUARD("IPLFreeSrcBuffer24 Excpt", IPLFreeSrcBuffer24()); }
TSY_API void TSY_IPLFreeDstBuffer24(void) { TSY_GUARD("IPLFreeDstBuffer24 Excpt", IPLFreeDstBuffer24()); }
TSY_API void TSY_ToolFreeSrcBuffer32(void) { TSY_GUARD("ToolFreeSrcBuffer32 Excpt", ToolFreeSrcBuffer32()); }
TSY_API void TSY_ToolFreeDstBuffer32(void) { TSY_GUARD("ToolFreeDstBuffer32 Excpt", ToolFreeDstBuffer32()); }

// Width, height and the filter name are passed through as given. No range or null check happens at
// this layer.
TSY_API void TSY_IPLResize(int32_t newWidth, int32_t newHeight, const char *filterName) {
    TSY_GUARD("IPLResize Excpt", IPLResize(newWidth, newHeight, filterName));
}
// The third argument is dropped, so only the new width and height reach IPLSeamCarving.
TSY_API void TSY_IPLSeamCarvingRGBA(int32_t newWidth, int32_t newHeight, int32_t /*ignored*/) {
    TSY_GUARD("IPLResize Excpt", IPLSeamCarving(newWidth, newHeight));
}
// The anchor string and the r, g, b fill values are forwarded unchanged. Nothing here clamps the
// channels to 0..255.
TSY_API void TSY_IPLResizePage(int32_t newWidth, int32_t newHeight, const char *anchor, int32_t r, int32_t g,
                               int32_t b) {
    TSY_GUARD("IPLResizePage Excpt", IPLResizePage(newWidth, newHeight, anchor, r, g, b));
}
// The four crop edges are forwarded as given, with no ordering check that left is below right or
// top below bottom.
TSY_API void TSY_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TSY_GUARD("IPLCrop Excpt", IPLCrop(left, top, right, bottom));
}
TSY_API void TSY_IPLRotateLeft(void) { TSY_GUARD("IPLRotateLeft Excpt", IPLRotateLeft()); }
TSY_API void TSY_IPLRotateRight(void) { TSY_GUARD("IPLRotateRight Excpt", IPLRotateRight()); }
TSY_API void TSY_IPLFlipHorizontal(void) { TSY_GUARD("IPLFlipHorizontal Excpt", IPLFlipHorizontal()); }
TSY_API void TSY_IPLFlipVertical(void) { TSY_GUARD("IPLVlipVertical Excpt", IPLFlipVertical()); }
// All eight integers, the wrap mode and the RGBA fill among them, go through in the same order.
TSY_API void TSY_IPLPan(int32_t dx, int32_t dy, int32_t wrapMode, int32_t r, int32_t g, int32_t b, int32_t a,
                        int32_t adjust) {
    TSY_GUARD("IPLPan Excpt", IPLPan(dx, dy, wrapMode, r, g, b, a, adjust));
}
// The caller's buffer and its width and height are passed straight on. Their agreement with the
// buffer's real size is not checked here.
TSY_API void TSY_BlurMoreBufferRGB24(void *rgb24, int32_t width, int32_t height, int32_t radius5,
                                     int32_t amountPercent) {
    TSY_GUARD("BlurMoreBuffer Excpt", BlurMoreBufferRGB24(rgb24, width, height, radius5, amountPercent));
}
