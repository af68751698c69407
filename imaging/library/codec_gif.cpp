// GIF decoding on giflib: the first frame on the logical screen. Pixels the
// frame does not cover, and the frame's transparent index, have alpha 0.
#include <cgif.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// Memory source for giflib's read callback; pos advances as giflib consumes bytes.
struct GifInput {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

// A short count at the end of the data tells giflib the input ran out.
int GifRead(GifFileType *gif, GifByteType *out, int n) {
    GifInput *in = static_cast<GifInput *>(gif->UserData);
    if (n <= 0) return 0;
    const size_t count = std::min(size_t(n), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
    return int(count);
}

// Reads the first image record into the screen block; false on any error.
bool ReadFirstFrame(GifFileType *gif, uint8_t **screenOut, int32_t *screenW, int32_t *screenH) {
    // Set by the last graphics control extension seen before the image; -1 means none.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        // A file that ends before any image counts as failure.
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
            // ext[0] is the block length. Bit 0 of byte 1 flags transparency, and byte 4 is the
            // index.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            // The remaining sub-blocks must be drained before the next record can be read.
            while (ext != nullptr)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
        const GifImageDesc &desc = gif->Image;
        // The frame's local colour table is preferred over the global one.
        const ColorMapObject *map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr || desc.Width <= 0 || desc.Height <= 0) return false;
        // A zero logical screen size falls back to the frame's offset plus its size.
        int32_t sw = gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width;
        int32_t sh = gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height;
        uint8_t *screen = AllocDecodedRGBA(sw, sh);
        GifPixelType *line = static_cast<GifPixelType *>(std::malloc(size_t(desc.Width)));
        if (screen == nullptr || line == nullptr) {
            GlobalFree(screen);
            std::free(line);
            return false;
        }
        // Zeroed so pixels the frame does not cover are transparent black.
        std::memset(screen, 0, size_t(sw) * size_t(sh) * 4);
        // Interlaced frames store rows in four passes.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        // For example, height 10 reads rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        const int passes = desc.Interlace ? 4 : 1;
        bool ok = true;
        for (int pass = 0; pass < passes && ok; ++pass) {
            const int start = desc.Interlace ? kStart[pass] : 0, step = desc.Interlace ? kStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step) {
                if (DGifGetLine(gif, line, desc.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                const int64_t y = int64_t(desc.Top) + row;
                // Rows outside the screen are still read, which keeps the stream in step.
                if (y < 0 || y >= sh) continue;
                uint8_t *out = screen + size_t(y) * size_t(sw) * 4;
                for (int col = 0; col < desc.Width; ++col) {
                    const int64_t x = int64_t(desc.Left) + col;
                    if (x < 0 || x >= sw) continue;
                    const int index = line[col];
                    uint8_t *p = out + size_t(x) * 4;
                    // Indices past the colour map draw black.
                    if (index < map->ColorCount) {
                        p[0] = map->Colors[index].Red;
                        p[1] = map->Colors[index].Green;
                        p[2] = map->Colors[index].Blue;
                    } else {
                        p[0] = p[1] = p[2] = 0;
                    }
                    // A transparent pixel keeps its colour but gets alpha 0.
                    p[3] = index == transparent ? 0 : 255;
                }
            }
        }
        std::free(line);
        if (!ok) {
            GlobalFree(screen);
            return false;
        }
        *screenOut = screen;
        *screenW = sw;
        *screenH = sh;
        return true;
    }
}

}  // namespace

uint8_t *DecodeGIF(const uint8_t *data, size_t size, int32_t *width, int32_t *height) {
    // 13 bytes are the signature plus the logical screen descriptor.
    if (data == nullptr || size < 13) return nullptr;
    GifInput in{data, size, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&in, GifRead, &error);
    if (gif == nullptr) return nullptr;
    uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0;
    const bool ok = ReadFirstFrame(gif, &pixels, &w, &h);
    // Closed on both paths; the pixel block is separate from the gif handle.
    DGifCloseFile(gif, &error);
    if (!ok) return nullptr;
    *width = w;
    *height = h;
    return pixels;
}

// ---- Writing: one frame with a global palette through cgif. ----

namespace {

// cgif's output callback: 0 on success.
int GifWriteToDest(void *context, const uint8_t *data, const size_t n) {
    return DestWrite(static_cast<ISDest *>(context), data, n) ? 0 : -1;
}

}  // namespace

// Writes one byte per pixel, width * height indices, as one frame. The palette must hold 2^bits
// RGB entries, and a negative transparentIndex means none.
int32_t IS3Write8BitToGIF(HISDEST dest, const uint8_t *index, int32_t width, int32_t height, int32_t interlaced,
                          int32_t /*reserved*/, int32_t transparentIndex, int32_t bitsPerPixel,
                          const uint8_t *palette) {
    if (dest == nullptr || index == nullptr || palette == nullptr || width <= 0 || height <= 0 || width > 0xFFFF ||
        height > 0xFFFF || bitsPerPixel < 1 || bitsPerPixel > 8 || transparentIndex >= (1 << bitsPerPixel))
        return 0;
    const int entries = 1 << bitsPerPixel;
    // cgif keeps the pointers; copies keep the caller's buffers read-only.
    uint8_t pal[256 * 3];
    std::memcpy(pal, palette, size_t(entries) * 3);
    CGIF_Config config{};
    config.pGlobalPalette = pal;
    config.numGlobalPaletteEntries = uint16_t(entries);
    config.width = uint16_t(width);
    config.height = uint16_t(height);
    config.pWriteFn = GifWriteToDest;
    config.pContext = dest;
    CGIF *gif = cgif_newgif(&config);
    if (gif == nullptr) return 0;
    uint8_t *pixels = static_cast<uint8_t *>(std::malloc(size_t(width) * size_t(height)));
    bool ok = pixels != nullptr;
    if (ok) {
        std::memcpy(pixels, index, size_t(width) * size_t(height));
        // Indices past the palette would make an unreadable file.
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            if (pixels[i] >= entries) pixels[i] = 0;
        CGIF_FrameConfig frame{};
        frame.pImageData = pixels;
        if (interlaced) frame.attrFlags |= CGIF_FRAME_ATTR_INTERLACED;
        if (transparentIndex >= 0) {
            frame.attrFlags |= CGIF_FRAME_ATTR_HAS_SET_TRANS;
            frame.transIndex = uint8_t(transparentIndex);
        }
        ok = cgif_addframe(gif, &frame) == CGIF_OK;
    }
    // Closed on every path once created; a close error also fails the call.
    if (cgif_close(gif) != CGIF_OK) ok = false;
    std::free(pixels);
    // A write error recorded on dest also fails the call.
    if (!ok || dest->failed) return 0;
    dest->complete = 1;
    return 1;
}
