// The library's decoders, each on a byte range in memory. Each returns a
// packed RGBA32 block from GlobalAlloc (width x 4 bytes per row, top row
// first) and its size, or null for anything it cannot read; a failed decode
// leaves nothing allocated. Shared by the file sources and the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>

uint8_t *DecodePNG(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeJPEG(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeTIFF(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeGIF(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeWebP(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeBMP(const uint8_t *data, size_t size, int32_t *width, int32_t *height);
uint8_t *DecodeTGA(const uint8_t *data, size_t size, int32_t *width, int32_t *height);

// File type (ISFileType) of the bytes by their signature; TGA, which has
// none, by a plausible header.
int32_t GuessImageType(const uint8_t *data, size_t size);
// Decodes by GuessImageType; null for types without a decoder here.
uint8_t *DecodeImage(const uint8_t *data, size_t size, int32_t *width, int32_t *height);

// Largest pixel count a decoder accepts (default 2^28). Images claiming more
// fail before anything is allocated; the fuzz targets lower it.
int64_t ImageReadPixelLimit();
void SetImageReadPixelLimit(int64_t pixels);

// A GlobalAlloc block of width x height x 4 bytes, or null when the size is
// not positive or above the pixel limit.
uint8_t *AllocDecodedRGBA(int64_t width, int64_t height);

// Little-endian reads without alignment needs.
inline uint32_t ReadLE16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t ReadLE32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct ISResolution32;
// The size probes on memory: size, bits per pixel and stored resolution
// (imaging_library.h describes the record); false when the data is not a
// file of that format. Shared by the IS3Get...Dims calls and the fuzz target.
bool ProbeBMP(const uint8_t *data, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res);
bool ProbeJPEG(const uint8_t *data, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
               ISResolution32 *res);
bool ProbePNG(const uint8_t *data, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res);
bool ProbeTIFF(const uint8_t *data, size_t size, int32_t page, int32_t *width, int32_t *height,
               int32_t *bitsPerPixel, ISResolution32 *res);
bool ProbePSD(const uint8_t *data, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res);
// Renders an enhanced metafile's bitmap records at width x height on the
// background colour into a packed RGB24 GlobalAlloc block; null when the data
// is not an enhanced metafile or the size is unusable.
uint8_t *RenderEMF(const uint8_t *data, size_t size, int32_t width, int32_t height, uint32_t background);
// Develops a camera RAW file (imaging_library.h, SARAW_ReadRAW) into a packed
// RGB24 GlobalAlloc block; null when LibRaw cannot read it.
uint8_t *DecodeRAW(const uint8_t *data, size_t size, int32_t *width, int32_t *height, bool embedded,
                   double brightness, int32_t quality, int32_t whiteBalance, bool halfSize);
