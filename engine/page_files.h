// Page files: the flattened canvas written to a file one row at a time. Each
// row is composited from the visible layers, narrowed to 8 bits and handed to
// the file's line writer, so memory stays at two rows however large the
// canvas is.
#pragma once
#include <cstdint>

// RGB24 pages: .bmp, .png, .jpg. Other extensions write nothing. Returns 0.
int32_t SavePageToFileRGB24(const char *path, const char *ext, int32_t dpi);
// RGBA32 pages: .png, .tga, .tif. Other extensions write nothing. Returns 0.
int32_t SavePageToFileRGB32(const char *path, const char *ext, int32_t dpi);
