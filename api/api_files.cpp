// Exports: image files.
#include "api/api.h"
#include "engine/image_files.h"
#include "engine/page_files.h"
#include "io/image_files.h"

TSY_API int32_t TSY_GetDPIFromFile(const char *path) {
    // Starts at 72 rather than 0, so a guarded call that does not complete still yields 72 as the
    // DPI reported to the host.
    int32_t result = 72;
    TSY_GUARD("GetDPIFromFile Excpt", result = GetDPIFromFile(path));
    return result;
}

TSY_API int32_t TSY_GetWidthFromPNG(const char *path) {
    int32_t result = 0;
    // Width and height of a PNG are read by separate calls, each returning 0 if its guarded call
    // does not complete.
    TSY_GUARD("GetWidthFromPNG Excpt", result = GetWidthFromPNG(path));
    return result;
}

TSY_API int32_t TSY_GetHeightFromPNG(const char *path) {
    int32_t result = 0;
    TSY_GUARD("GetHeightFromPNG Excpt", result = GetHeightFromPNG(path));
    return result;
}

TSY_API uint8_t TSY_ReadFromFile(const char *path) {
    uint8_t result = 0;
    // uint8_t(...) keeps only the low 8 bits of the callee's result, so 256 would reach the host
    // as 0 and 257 as 1; the three ReadFromFile variants below narrow the same way.
    TSY_GUARD("ReadFromFile Excpt", result = uint8_t(ReadFromFile(path)));
    return result;
}

TSY_API uint8_t TSY_ReadFromFileRGBA32(void *dest, int32_t width, int32_t height, const char *path) {
    uint8_t result = 0;
    // dest, width and height are passed through with no size check here, so dest must already be
    // large enough for whatever ReadFromFileRGBA32 writes.
    TSY_GUARD("ReadFromFileRGBA32 Excpt", result = uint8_t(ReadFromFileRGBA32(dest, width, height, path)));
    return result;
}

TSY_API uint8_t TSY_ReadFromFileRGB24(void *dest, int32_t width, int32_t height, const char *path) {
    uint8_t result = 0;
    TSY_GUARD("ReadFromFileRGB24 Excpt", result = uint8_t(ReadFromFileRGB24(dest, width, height, path)));
    return result;
}

TSY_API uint8_t TSY_ReadFromFileRAW(const char *path) {
    uint8_t result = 0;
    TSY_GUARD("ReadFromFileRAW Excpt", result = uint8_t(ReadFromFileRAW(path)));
    return result;
}

TSY_API int32_t TSY_WriteToFileRGB24(const void *rgb24, int32_t width, int32_t height, const char *path,
                                     const char *ext, int32_t dpi) {
    int32_t result = 0;
    // ext and dpi are forwarded as given; the RGBA32 writer below takes the same arguments for its
    // own source layout.
    TSY_GUARD("WriteToFileRGB24 Excpt", result = WriteToFileRGB24(rgb24, width, height, path, ext, dpi));
    return result;
}

TSY_API int32_t TSY_WriteToFileRGBA32(const void *rgba32, int32_t width, int32_t height, const char *path,
                                      const char *ext, int32_t dpi) {
    int32_t result = 0;
    TSY_GUARD("WriteToFileRGBA32 Excpt", result = WriteToFileRGBA32(rgba32, width, height, path, ext, dpi));
    return result;
}

TSY_API int32_t TSY_SavePageToFileRGB24(const char *path, const char *ext, int32_t dpi) {
    // No pixel buffer is passed; SavePageToFileRGB24 works from data the engine already holds, and
    // the RGB32 save below does the same.
    int32_t result = 0;
    TSY_GUARD("TSY_SavePageToFileRGB24 Excpt", result = SavePageToFileRGB24(path, ext, dpi));
    return result;
}

TSY_API int32_t TSY_SavePageToFileRGB32(const char *path, const char *ext, int32_t dpi) {
    int32_t result = 0;
    TSY_GUARD("TSY_SavePageToFileRGB32 Excpt", result = SavePageToFileRGB32(path, ext, dpi));
    return result;
}

TSY_API int32_t TSY_MakeThumbnail(const char *source, const char *dest, int32_t size) {
    int32_t result = 0;
    TSY_GUARD("MakeThumbnails Excpt", result = MakeThumbnail(source, dest, size));
    return result;
}

TSY_API int32_t TSY_MakeWebPic(const char *source, const char *dest, int32_t maxWidth, int32_t maxHeight) {
    // maxWidth and maxHeight are forwarded unchanged; how the picture is fitted to them is left to
    // MakeWebPic.
    int32_t result = 0;
    TSY_GUARD("MakeWebPic Excpt", result = MakeWebPic(source, dest, maxWidth, maxHeight));
    return result;
}

TSY_API void TSY_GetResizedNewRGBA24(void *rgb24, int32_t width, int32_t height) {
    // The buffer parameter and both dimensions reach GetResizedNewRGBA24 unchanged.
    TSY_GUARD("GetResizedNewRGB24 Excpt", GetResizedNewRGBA24(rgb24, width, height));
}
