// Exports: pixel transfer, line codecs, compressed layers, scratch image.
#include "api/api.h"
#include "core/engine_state.h"
#include "core/pixel_formats.h"
#include "core/pixel_transfer.h"
#include "engine/merged_load.h"

namespace {

// Bytes views an untyped host pointer as 8-bit samples for the RGB24 and RGBA32 buffers; the const
// and non-const overloads keep a read-only source read-only.
inline const uint8_t *Bytes(const void *p) { return static_cast<const uint8_t *>(p); }
inline uint8_t *Bytes(void *p) { return static_cast<uint8_t *>(p); }
// Values views the same kind of pointer as 16-bit samples for the RGBA64 buffers whose channels
// are uint16_t; like Bytes it only casts and checks neither alignment nor size.
inline const uint16_t *Values(const void *p) { return static_cast<const uint16_t *>(p); }
inline uint16_t *Values(void *p) { return static_cast<uint16_t *>(p); }

}  // namespace

// ---- Line codecs ----------------------------------------------------------------

TSY_API int32_t TSY_RLECompressRGBA64ToRGBA32(const uint16_t *src, unsigned char *dest, int32_t n) {
    int32_t result = 0;
    // n is handed to the codec unchanged; the result is the codec's return value, or 0 if the
    // guarded call does not complete.
    TSY_GUARD("RLECompressRGBA64ToRGBA32 Excpt", result = RLECompressRGBA64ToRGBA32(src, dest, n));
    return result;
}

TSY_API void TSY_RLEUncompressRGBA32ToRGBA64(const unsigned char *src, uint16_t *dest, int32_t n) {
    // The matching decoder returns nothing, so this export gives the host no way to learn how much
    // of src was consumed.
    TSY_GUARD("RLEUncompressRGBA32ToRGBA64 Excpt", RLEUncompressRGBA32ToRGBA64(src, dest, n));
}

TSY_API int32_t TSY_RLECompressG16ToG8(const uint16_t *src, unsigned char *dest, int32_t n) {
    int32_t result = 0;
    // Grey counterpart of the codec pair above: 16-bit grey samples in, unsigned char codes out,
    // with the same result convention.
    TSY_GUARD("RLECompressG16ToG8 Excpt", result = RLECompressG16ToG8(src, dest, n));
    return result;
}

TSY_API void TSY_RLEUncompressG8ToG16(const unsigned char *src, uint16_t *dest, int32_t n) {
    TSY_GUARD("RLEUncompressG8ToG16 Excpt", RLEUncompressG8ToG16(src, dest, n));
}

TSY_API int32_t TSY_GetRGBA32LayerLineRLE(unsigned char *dest, int32_t layer, int32_t row) {
    int32_t result = 0;
    // Row-level counterpart working on one row of the given layer; layer and row are forwarded
    // without a bounds check here.
    TSY_GUARD("GetRGBA32LayerLineRLE Excpt", result = GetRGBA32LayerLineRLE(dest, layer, row));
    return result;
}

TSY_API void TSY_PutRGBA32LayerLineRLE(const unsigned char *src, int32_t layer, int32_t row) {
    // Puts one RLE row back into the layer; together with the getter above it lets a host move a
    // layer row by row.
    TSY_GUARD("PutRGBA32LayerLineRLE Excpt", PutRGBA32LayerLineRLE(src, layer, row));
}

// ---- Whole layers out to the host -------------------------------------------------

TSY_API void TSY_GetRGBA32Layer(void *dest, int32_t destStride, int32_t layer) {
    // The whole-layer getters turn dest into bytes and pass destStride through, so the spacing
    // between host rows is chosen by the host.
    TSY_GUARD("GetRGBA32Layer Excpt", GetRGBA32Layer(Bytes(dest), destStride, layer));
}

TSY_API void TSY_GetRGBA32(void *dest, int32_t destStride) {
    // Takes no layer index, so the source is whatever GetRGBA32 reads when none is given.
    TSY_GUARD("GetRGBA32 Excpt", GetRGBA32(Bytes(dest), destStride));
}

TSY_API void TSY_GetRGB24Layer(void *dest, int32_t destStride, int32_t layer) {
    TSY_GUARD("GetRGB24Layer Excpt", GetRGB24Layer(Bytes(dest), destStride, layer));
}

TSY_API void TSY_GetRGB24(void *dest, int32_t destStride) {
    TSY_GUARD("GetRGB24 Excpt", GetRGB24(Bytes(dest), destStride));
}

TSY_API void TSY_GetRGB24FromAlpha(void *dest, int32_t destStride) {
    TSY_GUARD("GetRGB24FromAlpha Excpt", GetRGB24FromAlpha(Bytes(dest), destStride));
}

TSY_API void TSY_GetRGBA64Layer(void *dest, int32_t destStride, int32_t layer) {
    // The RGBA64 getter still passes dest as bytes; the 16-bit layout is left to GetRGBA64Layer.
    TSY_GUARD("GetRGBA64Layer Excpt", GetRGBA64Layer(Bytes(dest), destStride, layer));
}

TSY_API void TSY_GetRGBA64LayerRect(void *dest, int32_t destStride, int32_t layer, int32_t x, int32_t y, int32_t w,
                                    int32_t h) {
    // x, y, w and h pick a rectangle of the layer and are forwarded unchanged, with no clipping
    // here.
    TSY_GUARD("GetRGBA64LayerRect Excpt", GetRGBA64LayerRect(Bytes(dest), destStride, layer, x, y, w, h));
}

TSY_API int32_t TSY_GetRGBA32LayerCompressed(void *dest, int32_t /*unused*/, int32_t destCapacity, int32_t layer,
                                             int32_t level) {
    int32_t result = 0;
    // The second parameter is dropped while destCapacity and level are forwarded; the guard label
    // is the one TSY_GetRGBA32Layer uses.
    TSY_GUARD("GetRGBA32Layer Excpt", result = GetRGBA32LayerCompressed(dest, destCapacity, layer, level));
    return result;
}

// ---- Host buffers into a layer ----------------------------------------------------------

TSY_API void TSY_SetRGBA64Layer(const void *src, int32_t srcStride, int32_t layer) {
    // src is passed as bytes here, while the RGBA64 conversions further down read their sources
    // through Values.
    TSY_GUARD("SetRGBA64Layer Excpt", SetRGBA64Layer(Bytes(src), srcStride, layer));
}

TSY_API void TSY_LoadRGBA32Layer(const void *src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t w,
                                 int32_t h, int32_t useMask) {
    // The rectangle and useMask go to LoadRGBA32Layer as given; srcStride belongs to the host
    // buffer.
    TSY_GUARD("LoadRGBA32Layer Excpt", LoadRGBA32Layer(Bytes(src), srcStride, layer, x, y, w, h, useMask));
}

TSY_API void TSY_LoadRGBA32Layer_BAD(const void *src, int32_t unused, int32_t layer, int32_t w, int32_t h,
                                     int32_t useMask) {
    (void)unused;
    // The _BAD variant drops its second argument and takes no stride, x or y, calling
    // LoadRGBA32LayerOld; it shares the LoadRGBA32Layer guard label.
    TSY_GUARD("LoadRGBA32Layer Excpt", LoadRGBA32LayerOld(Bytes(src), layer, w, h, useMask));
}

TSY_API void TSY_LoadRGBA32(const void *src, int32_t srcStride, int32_t useMask) {
    // Takes no layer or rectangle; the target and extent are decided by LoadRGBA32.
    TSY_GUARD("LoadRGBA32 Excpt", LoadRGBA32(Bytes(src), srcStride, useMask));
}

TSY_API void TSY_LoadRGBA32Into(const void *src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t w,
                                int32_t h) {
    TSY_GUARD("LoadRGBA32Into Excpt", LoadRGBA32Into(Bytes(src), srcStride, layer, x, y, w, h));
}

TSY_API void TSY_LoadRGB24(const void *src, int32_t srcStride, int32_t useMask) {
    TSY_GUARD("LoadRGB24 Excpt", LoadRGB24(Bytes(src), srcStride, useMask));
}

TSY_API void TSY_LoadRGB24ToAlpha(const void *src, int32_t srcStride, int32_t useMask) {
    TSY_GUARD("LoadRGB24ToAlpha Excpt", LoadRGB24ToAlpha(Bytes(src), srcStride, useMask));
}

TSY_API void TSY_Load(const void *src, int32_t srcStride, int32_t w, int32_t h) {
    // The export named Load forwards to LoadBGR24 and is the only loader here that takes w and h
    // without a layer.
    TSY_GUARD("Load Excpt", LoadBGR24(Bytes(src), srcStride, w, h));
}

TSY_API void TSY_LoadRGBA32LayerCompressed(const void *src, int32_t /*unused*/, int32_t srcLength, int32_t layer) {
    // The second parameter is ignored; srcLength is forwarded together with src and layer.
    TSY_GUARD("LoadRGBA32LayerCompressed Excpt", LoadRGBA32LayerCompressed(src, srcLength, layer));
}

// ---- Buffer conversions ---------------------------------------------------------------------

TSY_API void TSY_RGBA64RectToRGBA32(const void *src, int32_t x, int32_t y, int32_t w, int32_t h,
                                    int32_t srcStridePixels, int32_t /*unused*/, void *dest) {
    // src is read as 16-bit samples through Values; x, y, w and h locate the rectangle,
    // srcStridePixels is forwarded, and the seventh parameter is dropped.
    TSY_GUARD("RGBA64RectToRGBA32 Excpt", RGBA64RectToRGBA32(Values(src), x, y, w, h, srcStridePixels, Bytes(dest)));
}

TSY_API void TSY_RGBA64RectToRGBA24(const void *src, int32_t x, int32_t y, int32_t w, int32_t h,
                                    int32_t srcStridePixels, int32_t /*unused*/, void *dest) {
    // Same arguments as the RGBA32 export above; only the callee, RGBA64RectToRGBA24, differs.
    TSY_GUARD("RGBA64RectToRGBA24 Excpt", RGBA64RectToRGBA24(Values(src), x, y, w, h, srcStridePixels, Bytes(dest)));
}

TSY_API int32_t TSY_GetRGBA32FromRGBA64Rect(void *dest, int32_t destStride, const void *src, int32_t srcStride,
                                            int32_t /*x*/, int32_t /*y*/, int32_t w, int32_t h) {
    // x and y are accepted but never forwarded, so GetRGBA32FromRGBA64Rect sees only w and h; to
    // read from somewhere other than the start, the caller has to pass src already offset.
    int32_t result = 0;
    TSY_GUARD("GetRGBA32FromRGBA64Rect Excpt",
              result = GetRGBA32FromRGBA64Rect(Bytes(dest), destStride, Values(src), srcStride, w, h));
    return result;
}

TSY_API int32_t TSY_GetRGB24FromRGBA64Rect(void *dest, int32_t destStride, const void *src, int32_t srcStride,
                                           int32_t /*x*/, int32_t /*y*/, int32_t w, int32_t h) {
    int32_t result = 0;
    // Same rule as above: x and y are dropped before GetRGB24FromRGBA64Rect is called.
    TSY_GUARD("GetRGB24FromRGBA64Rect Excpt",
              result = GetRGB24FromRGBA64Rect(Bytes(dest), destStride, Values(src), srcStride, w, h));
    return result;
}

TSY_API int32_t TSY_GetRGBA32FromRGBA64(void *dest, int32_t destStride, int32_t w, int32_t h, const void *src,
                                        int32_t srcStride) {
    int32_t result = 0;
    // Calls the same GetRGBA32FromRGBA64Rect as the Rect export but takes w and h before src, so
    // the two exports differ only in argument order.
    TSY_GUARD("GetRGBA32FromRGBA64 Excpt",
              result = GetRGBA32FromRGBA64Rect(Bytes(dest), destStride, Values(src), srcStride, w, h));
    return result;
}

TSY_API int32_t TSY_GetRGB24FromRGBA64(void *dest, int32_t destStride, const void *src, int32_t srcStride) {
    int32_t result = 0;
    // No width or height is passed, so the extent comes from GetRGB24FromCanvasRGBA64 rather than
    // from the caller.
    TSY_GUARD("GetRGB24FromRGBA64 Excpt",
              result = GetRGB24FromCanvasRGBA64(Bytes(dest), destStride, Values(src), srcStride));
    return result;
}

TSY_API void TSY_RGBAToRGB(void *destRGB24, int32_t w, int32_t h, const void *srcRGBA32) {
    // The four buffer conversions all take dest first, then w and h, then src, and pass both
    // buffers as bytes.
    TSY_GUARD("RGBAToRGB Excpt", RGBAToRGB(Bytes(destRGB24), w, h, Bytes(srcRGBA32)));
}

TSY_API void TSY_RGBToRGBA(void *destRGBA32, int32_t w, int32_t h, const void *srcRGB24) {
    TSY_GUARD("RGBToRGBA Excpt", RGBToRGBA(Bytes(destRGBA32), w, h, Bytes(srcRGB24)));
}

TSY_API void TSY_RGBAlphaToRGB(void *destRGB24, int32_t w, int32_t h, const void *srcRGBA32) {
    TSY_GUARD("RGBAlphaToRGB Excpt", RGBAlphaToRGB(Bytes(destRGB24), w, h, Bytes(srcRGBA32)));
}

TSY_API void TSY_RGBToRGBAlpha(void *destRGBA32, int32_t w, int32_t h, const void *srcRGB24) {
    TSY_GUARD("RGBToRGBAlpha Excpt", RGBToRGBAlpha(Bytes(destRGBA32), w, h, Bytes(srcRGB24)));
}

TSY_API void TSY_SetPixelRGB24(void *buf, int32_t stride, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    // Writes one pixel at x, y of the stride-addressed buffer; r, g and b stay int32 here, so any
    // narrowing to bytes happens inside SetPixelRGB24.
    TSY_GUARD("SetPixelRGB24 Excpt", SetPixelRGB24(Bytes(buf), stride, x, y, r, g, b));
}

// ---- Fills and per-pixel edits -----------------------------------------------------------------

TSY_API void TSY_Clear(int32_t r, int32_t g, int32_t b, int32_t a) {
    // Fills the current layer; the other Clear exports take an explicit buffer instead.
    TSY_GUARD("Clear Excpt", ClearCurrentLayer(r, g, b, a));
}

TSY_API void TSY_ClearRGBA64(void *buf, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
    // The RGBA64 clear uses Values and a stride, the RGBA32 clear uses bytes and a stride, and
    // TSY_ClearRGBA32Buf uses bytes with w and h.
    TSY_GUARD("ClearRGBA64 Excpt", ClearCanvasRGBA64(Values(buf), stride, r, g, b, a));
}

TSY_API void TSY_ClearRGBA32(void *buf, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
    TSY_GUARD("ClearRGBA32 Excpt", ClearCanvasRGBA32(Bytes(buf), stride, r, g, b, a));
}

TSY_API void TSY_ClearRGBA32Buf(void *buf, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t a) {
    TSY_GUARD("ClearRGBA32Buf Excpt", ClearRGBA32Buf(Bytes(buf), w, h, r, g, b, a));
}

TSY_API void TSY_SetColorAlpha(int32_t r, int32_t g, int32_t b) {
    // Takes only a colour, so the buffer it acts on is chosen by SetColorAlpha; the two Buf
    // variants below act on a host buffer of w by h.
    TSY_GUARD("SetColorAlpha Excpt", SetColorAlpha(r, g, b));
}

TSY_API void TSY_SetColorAlphaRGBABuf(void *buf, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    TSY_GUARD("SetColorAlphaRGBABuf Excpt", SetColorAlphaRGBABuf(Bytes(buf), w, h, r, g, b));
}

TSY_API void TSY_SetColorRGBABuf(void *buf, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    TSY_GUARD("SetColorRGBABuf Excpt", SetColorRGBABuf(Bytes(buf), w, h, r, g, b));
}

// Works on a layer by index; TSY_InvertAlpha_RGBA32 below takes a raw buffer with no size, leaving
// the extent to InvertAlphaCanvasRGBA32.
TSY_API void TSY_InvertAlpha(int32_t layer) { TSY_GUARD("InvertAlpha Excpt", InvertAlpha(layer)); }

TSY_API void TSY_InvertAlpha_RGBA32(void *buf) {
    TSY_GUARD("InvertAlpha_RGBA32 Excpt", InvertAlphaCanvasRGBA32(Bytes(buf)));
}

TSY_API void TSY_SetAlphaFromRGBAImageColor(void *buf, int32_t r, int32_t g, int32_t b) {
    // Passes the buffer with no size, so SetAlphaFromCanvasRGBA32Color determines its extent.
    TSY_GUARD("SetAlphaFromRGBAImageColor Excpt", SetAlphaFromCanvasRGBA32Color(Bytes(buf), r, g, b));
}

// ---- Preparation of 8-bit copies ----------------------------------------------------------------

TSY_API void TSY_AdjustRGBA32ByMaskAndTexture(void *buf, int32_t w, int32_t h) {
    // Whole-buffer form; the Rect export below adds x and y for AdjustRGBA32RectByMaskAndTexture.
    TSY_GUARD("AdjustRGBA32ByMaskAndTexture Excpt", AdjustRGBA32ByMaskAndTexture(Bytes(buf), w, h));
}

TSY_API void TSY_AdjustRGBA32RectByMaskAndTexture(void *buf, int32_t x, int32_t y, int32_t w, int32_t h) {
    TSY_GUARD("AdjustRGBA32RectByMaskAndTexture Excpt", AdjustRGBA32RectByMaskAndTexture(Bytes(buf), x, y, w, h));
}

TSY_API void TSY_AdjustRGBA32ForAlphaComp(int32_t flag, void *buf) {
    // flag comes first here, unlike the other adjust exports, and the buffer carries no size.
    TSY_GUARD("AdjustRGBA32ForAlphaComp Excpt", AdjustCanvasRGBA32ForAlphaComp(flag, Bytes(buf)));
}

TSY_API void TSY_AdjustRGBA32PreFilter(void *buf, int32_t w, int32_t h) {
    // The pre- and post-filter adjustments come in 8-bit and 16-bit forms; the RGBA64 ones read
    // the buffer through Values.
    TSY_GUARD("AdjustRGBA32PreFilter Excpt", AdjustRGBA32PreFilter(Bytes(buf), w, h));
}

TSY_API void TSY_AdjustRGBA32PostFilter(void *buf, int32_t w, int32_t h) {
    TSY_GUARD("AdjustRGBA32PostFilter Excpt", AdjustRGBA32PostFilter(Bytes(buf), w, h));
}

TSY_API void TSY_AdjustRGBA64PreFilter(void *buf, int32_t w, int32_t h) {
    TSY_GUARD("AdjustRGBA64PreFilter Excpt", AdjustRGBA64PreFilter(Values(buf), w, h));
}

TSY_API void TSY_AdjustRGBA64PostFilter(void *buf, int32_t w, int32_t h) {
    TSY_GUARD("AdjustRGBA64PostFilter Excpt", AdjustRGBA64PostFilter(Values(buf), w, h));
}

// ---- Pixel queries ------------------------------------------------------------------------------

TSY_API int32_t TSY_GetRed64(int32_t x, int32_t y) {
    int32_t result = 0;
    // The four channel getters differ only in the index they pass: 0 for red, 1 green, 2 blue and
    // 3 alpha, each read at x, y.
    TSY_GUARD("GetRed64 Excpt", result = GetChannel64(x, y, 0));
    return result;
}

TSY_API int32_t TSY_GetGreen64(int32_t x, int32_t y) {
    int32_t result = 0;
    TSY_GUARD("GetGreen64 Excpt", result = GetChannel64(x, y, 1));
    return result;
}

TSY_API int32_t TSY_GetBlue64(int32_t x, int32_t y) {
    int32_t result = 0;
    TSY_GUARD("GetBlue64 Excpt", result = GetChannel64(x, y, 2));
    return result;
}

TSY_API int32_t TSY_GetAlpha64(int32_t x, int32_t y) {
    int32_t result = 0;
    TSY_GUARD("GetAlpha64 Excpt", result = GetChannel64(x, y, 3));
    return result;
}

TSY_API uint32_t TSY_GetRGBAAt(int32_t x, int32_t y, const void *buffer) {
    uint32_t result = 0;
    // Reads from a host buffer viewed as 16-bit samples and returns a uint32_t; TSY_GetColorAt
    // below takes the same inputs through GetColorAt.
    TSY_GUARD("GetRGBAAt Excpt", result = GetRGBAAt(x, y, Values(buffer)));
    return result;
}

TSY_API uint32_t TSY_GetColorAt(int32_t x, int32_t y, const void *buffer) {
    uint32_t result = 0;
    TSY_GUARD("GetColorAt Excpt", result = GetColorAt(x, y, Values(buffer)));
    return result;
}

TSY_API uint32_t TSY_GetRGBAAtSurface(int32_t x, int32_t y) {
    uint32_t result = 0;
    // The Surface, UnderLayer and Trace queries pass 0 as the layer argument; only the
    // PixelSource::Layer exports pass a caller-chosen layer.
    TSY_GUARD("GetRGBAAtSurface Excpt", result = GetRGBAAtSource(PixelSource::Surface, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetColorAtSurface(int32_t x, int32_t y) {
    uint32_t result = 0;
    TSY_GUARD("GetColorAtSurface Excpt", result = GetColorAtSource(PixelSource::Surface, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetRGBAAtUnderLayer(int32_t x, int32_t y) {
    uint32_t result = 0;
    TSY_GUARD("GetRGBAAtUnderLayer Excpt", result = GetRGBAAtSource(PixelSource::UnderLayer, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetColorAtUnderLayer(int32_t x, int32_t y) {
    uint32_t result = 0;
    TSY_GUARD("GetColorAtUnderLayer Excpt", result = GetColorAtSource(PixelSource::UnderLayer, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer) {
    uint32_t result = 0;
    // layer is forwarded as is; no bounds check happens here.
    TSY_GUARD("GetRGBAAtLayer Excpt", result = GetRGBAAtSource(PixelSource::Layer, x, y, layer));
    return result;
}

TSY_API uint32_t TSY_GetColorAtLayer(int32_t x, int32_t y, int32_t layer) {
    uint32_t result = 0;
    TSY_GUARD("GetColorAtLayer Excpt", result = GetColorAtSource(PixelSource::Layer, x, y, layer));
    return result;
}

TSY_API uint32_t TSY_GetRGBAAtTrace(int32_t x, int32_t y) {
    uint32_t result = 0;
    TSY_GUARD("GetRGBAAtTrace Excpt", result = GetRGBAAtSource(PixelSource::Trace, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetColorAtTrace(int32_t x, int32_t y) {
    uint32_t result = 0;
    TSY_GUARD("GetColorAtTrace Excpt", result = GetColorAtSource(PixelSource::Trace, x, y, 0));
    return result;
}

TSY_API uint32_t TSY_GetColorAtHistory(int32_t x, int32_t y) {
    uint32_t result = 0;
    // The history colour comes from its own GetColorAtHistory rather than from GetColorAtSource.
    TSY_GUARD("GetColorAtHistory Excpt", result = GetColorAtHistory(x, y));
    return result;
}

// ---- Scratch image -------------------------------------------------------------------------------

TSY_API void TSY_DeleteNewRGBA(void) { TSY_GUARD("DeleteNewRGBA Excpt", DeleteNewRGBA()); }

// The scratch width and height are read straight from g_engine, outside the guard.
TSY_API int32_t TSY_GetNewRGBAWidth(void) { return g_engine.scratchWidth; }

TSY_API int32_t TSY_GetNewRGBAHeight(void) { return g_engine.scratchHeight; }

TSY_API int32_t TSY_IsNewRGBA32Transparent(void) {
    int32_t result = 0;
    // Returns 0 when the guarded call does not complete, so the host cannot tell that case from a
    // 0 answer.
    TSY_GUARD("IsNewRGBA32Transparent Excpt", result = IsNewRGBA32Transparent());
    return result;
}

TSY_API void TSY_SetInNewRGBA(void) { TSY_GUARD("SetInNewRGBA Excpt", SetInNewRGBA()); }

// dest carries no size; the host can size it from TSY_GetNewRGBAWidth and TSY_GetNewRGBAHeight,
// and it is passed on as void* without conversion.
TSY_API void TSY_GetNewRGBA32(void *dest) { TSY_GUARD("GetNewRGBA32 Excpt", GetNewRGBA32(dest)); }

TSY_API void TSY_GetNewRGBA24(void *dest) { TSY_GUARD("GetNewRGBA24 Excpt", GetNewRGBA24(dest)); }
