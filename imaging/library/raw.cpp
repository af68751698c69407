// Camera RAW reading on LibRaw: the embedded preview when asked for and
// usable (a JPEG, or an 8-bit RGB bitmap), otherwise the raw data developed
// to 8-bit RGB. The source hooks of the engine's call order are accepted and
// not needed: LibRaw reads the source's bytes directly.
#include <libraw/libraw.h>

#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"
#include "imaging/library/imaging_library.h"
#include "imaging/library/source_types.h"

namespace {

// An RGB24 block from a packed RGBA32 one (the alpha is dropped).
uint8_t *PackRGB(uint8_t *rgba, int32_t w, int32_t h) {
    // Compacts in place from the front: pixel i moves from byte 4i to byte 3i, which is never past
    // 4i, so every source byte is read before anything overwrites it. For example, pixel 1 goes
    // from bytes 4..6 to 3..5. The same block is returned.
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i) {
        rgba[3 * i] = rgba[4 * i];
        rgba[3 * i + 1] = rgba[4 * i + 1];
        rgba[3 * i + 2] = rgba[4 * i + 2];
    }
    return rgba;
}

// A GlobalAlloc copy of an 8-bit RGB processed image, or null.
uint8_t *CopyProcessed(const libraw_processed_image_t *img, int32_t *width, int32_t *height) {
    // Only an 8-bit, three-colour bitmap with nonzero sides is accepted. A JPEG or 16-bit image
    // gives null.
    if (img == nullptr || img->type != LIBRAW_IMAGE_BITMAP || img->colors != 3 || img->bits != 8 ||
        img->width == 0 || img->height == 0)
        return nullptr;
    const size_t bytes = size_t(img->width) * img->height * 3;
    // The byte count is checked against data_size so the copy stays inside LibRaw's buffer; a
    // 4000x3000 image needs 36,000,000 bytes. The pixel count must also be within the engine's
    // read limit.
    if (bytes > img->data_size || int64_t(img->width) * img->height > ImageReadPixelLimit()) return nullptr;
    uint8_t *out = static_cast<uint8_t *>(GlobalAlloc(bytes));
    if (out == nullptr) return nullptr;
    std::memcpy(out, img->data, bytes);
    *width = int32_t(img->width);
    *height = int32_t(img->height);
    return out;
}

// Unpacks the camera's thumbnail. A JPEG thumbnail is decoded to RGBA and packed to RGB; any other
// kind goes through CopyProcessed. A null result lets DecodeRAW fall back to developing the raw
// data.
uint8_t *EmbeddedPreview(libraw_data_t *raw, int32_t *width, int32_t *height) {
    if (libraw_unpack_thumb(raw) != LIBRAW_SUCCESS) return nullptr;
    int err = 0;
    libraw_processed_image_t *img = libraw_dcraw_make_mem_thumb(raw, &err);
    if (img == nullptr) return nullptr;
    uint8_t *out = nullptr;
    if (img->type == LIBRAW_IMAGE_JPEG) {
        int32_t w = 0, h = 0;
        uint8_t *rgba = DecodeJPEG(img->data, img->data_size, &w, &h);
        if (rgba != nullptr) {
            out = PackRGB(rgba, w, h);
            *width = w;
            *height = h;
        }
    } else {
        out = CopyProcessed(img, width, height);
    }
    // The LibRaw image is freed on each path once its pixels are decoded or copied out.
    libraw_dcraw_clear_mem(img);
    return out;
}

}  // namespace

uint8_t *DecodeRAW(const uint8_t *data, size_t size, int32_t *width, int32_t *height, bool embedded,
                   double brightness, int32_t quality, int32_t whiteBalance, bool halfSize) {
    if (data == nullptr || size == 0) return nullptr;
    libraw_data_t *raw = libraw_init(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    if (raw == nullptr) return nullptr;
    uint8_t *out = nullptr;
    if (libraw_open_buffer(raw, const_cast<uint8_t *>(data), size) == LIBRAW_SUCCESS) {
        if (embedded) out = EmbeddedPreview(raw, width, height);
        // The raw sensor size decides whether development is tried: a zero size, or one above the
        // read limit, skips it.
        const int64_t pixels = int64_t(raw->sizes.raw_width) * raw->sizes.raw_height;
        if (out == nullptr && pixels > 0 && pixels <= ImageReadPixelLimit()) {
            raw->params.output_bps = 8;
            // A whiteBalance of -1 selects the camera's recorded white balance; any other value
            // turns it off.
            raw->params.use_camera_wb = whiteBalance == -1 ? 1 : 0;
            // Out-of-range brightness or quality leaves LibRaw's own default in place.
            if (brightness > 0.0 && brightness < 64.0) raw->params.bright = float(brightness);
            if (quality >= 0 && quality <= 4) raw->params.user_qual = quality;
            raw->params.half_size = halfSize ? 1 : 0;
            if (libraw_unpack(raw) == LIBRAW_SUCCESS && libraw_dcraw_process(raw) == LIBRAW_SUCCESS) {
                int err = 0;
                libraw_processed_image_t *img = libraw_dcraw_make_mem_image(raw, &err);
                out = CopyProcessed(img, width, height);
                if (img != nullptr) libraw_dcraw_clear_mem(img);
            }
        }
    }
    // Runs whether or not the buffer opened, so the handle from libraw_init is released on every
    // path after it.
    libraw_close(raw);
    return out;
}

// Returns a new 16-byte GlobalAlloc block, whatever the argument.
void *is5_GetExtHook(int32_t /*which*/) { return GlobalAlloc(16); }

// Reports 1 for any non-null hooks; they are not stored.
int32_t SARAW_SetImgSourceHooks(const void *hooks) { return hooks != nullptr ? 1 : 0; }

uint8_t *SARAW_ReadRAW(HISSRC source, int32_t *width, int32_t *height, int32_t bitsPerPixel, double brightness,
                       int32_t quality, int32_t whiteBalance, const char *previewMode, int32_t halfSize,
                       int32_t /*reserved1*/, int32_t /*reserved2*/, int32_t /*reserved3*/) {
    // Only 24 bits per pixel is served, matching the 8-bit RGB that DecodeRAW returns.
    if (source == nullptr || width == nullptr || height == nullptr || bitsPerPixel != 24) return nullptr;
    const bool embedded = previewMode != nullptr && std::strcmp(previewMode, "embed") == 0;
    int32_t w = 0, h = 0;
    // Decodes from the source's current position to its end; pos is not advanced.
    uint8_t *out = DecodeRAW(source->data + source->pos, source->size - source->pos, &w, &h, embedded, brightness,
                             quality, whiteBalance, halfSize != 0);
    // The outputs are written only on success, so a failed read leaves the caller's width and
    // height untouched.
    if (out == nullptr) return nullptr;
    *width = w;
    *height = h;
    return out;
}
