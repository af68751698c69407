// Image files: resolution and size probes, readers into the scratch image and
// into host buffers, whole-image writers by extension, thumbnails and web
// pictures, and the resized RGB24 copy of the scratch image. Every call
// returns 0 (and leaves the host's buffers and the scratch image as they
// were) when a file cannot be opened or read.
#pragma once
#include <cstdint>

// The file's horizontal resolution in dots per inch, snapped to 72, 96, 150,
// 200, 300, 450 or 600 (within one dot); 72 for anything else.
int32_t GetDPIFromFile(const char *path);
// Snaps a resolution to the standard values above (the rule of
// GetDPIFromFile).
int32_t SnapDPI(int64_t dpi);
int32_t GetWidthFromPNG(const char *path);
int32_t GetHeightFromPNG(const char *path);

// Readers. Metafiles are rendered at the canvas size on the current colour.
// A decoded file as a GlobalAlloc block (released with GlobalFree): RGBA32,
// or RGB24 for a metafile (*rgb24 set); null when the file cannot be read.
uint8_t *ReadImageFile(const char *path, int32_t *width, int32_t *height, bool *rgb24);
// A camera RAW file developed (or its embedded preview) as an RGB24
// GlobalAlloc block; null when it cannot be read.
uint8_t *ReadRawFile(const char *path, int32_t *width, int32_t *height);
int32_t ReadFromFileRGBA32(void *dest, int32_t width, int32_t height, const char *path);
int32_t ReadFromFileRGB24(void *dest, int32_t width, int32_t height, const char *path);

// Whole-image writers by extension (compared without regard to case).
int32_t WriteToFileRGB24(const void *rgb24, int32_t width, int32_t height, const char *path, const char *ext,
                         int32_t dpi);
int32_t WriteToFileRGBA32(const void *rgba32, int32_t width, int32_t height, const char *path, const char *ext,
                          int32_t dpi);

// Derived pictures of a file on disk.
int32_t MakeThumbnail(const char *source, const char *dest, int32_t size);
int32_t MakeWebPic(const char *source, const char *dest, int32_t maxWidth, int32_t maxHeight);
// The scratch image resampled to width x height, as packed RGB24.
void GetResizedNewRGBA24(void *rgb24, int32_t width, int32_t height);

// True when ext equals name without regard to ASCII case (ext may be null).
bool ExtensionIs(const char *ext, const char *name);
// dpi x 39.3700787: dots per metre.
inline double DotsPerMetre(int32_t dpi) { return double(dpi) * 39.3700787; }
