// PNG decoding on libpng: every colour type and depth becomes RGBA32
// (16-bit samples keep their high byte, tRNS becomes alpha).
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// Read cursor over the caller's bytes; pos never passes size.
struct PngInput {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

// libpng read callback. The test subtracts rather than adds, so it cannot overflow. png_error does
// not return, so a short read fails the decode.
void PngRead(png_structp png, png_bytep out, size_t n) {
    PngInput *in = static_cast<PngInput *>(png_get_io_ptr(png));
    if (n > in->size - in->pos) png_error(png, "truncated");
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
}

// libpng requires this not to return. png_longjmp goes to the setjmp armed by the running entry
// point.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

// Returns a caller-owned RGBA buffer from AllocDecodedRGBA, or null. width and height are written
// only on success.
uint8_t *DecodePNG(const uint8_t *data, size_t size, int32_t *width, int32_t *height) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngInput in{data, size, 0};
    // Written between setjmp and longjmp, so volatile.
    uint8_t *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    // Error path for every later libpng or explicit png_error failure. Frees whichever buffers
    // exist, then the libpng structs.
    if (setjmp(png_jmpbuf(png))) {
        GlobalFree(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &in, PngRead);
    // Ancillary chunks (text, ICC profiles ...) are bounded so a hostile file
    // cannot ask for huge buffers; the image data itself is bounded below.
    png_set_chunk_malloc_max(png, 16u << 20);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    // These transforms turn every input into 8-bit RGBA. Expand turns palettes into RGB, grey
    // below 8 bits into 8, and tRNS into alpha; strip_16 keeps each sample's high byte.
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // With no alpha channel and no tRNS, a 255 filler is added after each pixel, so RGB becomes
    // RGBA.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // png_read_image then runs every interlace pass itself into the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After png_read_update_info, rowbytes reflects the transforms. Anything but 4 bytes per pixel
    // (400 for width 100) could overrun the rows.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row size");
    pixels = AllocDecodedRGBA(w, h);
    rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * h));
    if (pixels == nullptr || rows == nullptr) png_error(png, "no memory");
    // Row pointers into the one contiguous buffer, width x 4 bytes apart.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + size_t(y) * w * 4;
    png_read_image(png, rows);
    std::free(rows);
    rows = nullptr;
    // pixels outlives the libpng state and passes to the caller.
    png_destroy_read_struct(&png, &info, nullptr);
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// ---- Writing: 8-bit RGB or RGBA, zlib level 6, libpng's adaptive filters,
// pHYs from the resolution record. ----

namespace {

// Both libpng structs of one writer, hung on the ISLineWriter codec pointer.
struct PngWriteState {
    png_structp png;
    png_infop info;
};

// The io pointer is the ISDest given to png_set_write_fn. A failed write raises png_error, which
// jumps to the running entry point's setjmp.
void PngWriteData(png_structp png, png_bytep data, size_t n) {
    if (!DestWrite(static_cast<ISDest *>(png_get_io_ptr(png)), data, n)) png_error(png, "write failed");
}
void PngFlush(png_structp) {}

// Also runs on a state whose png or info is still null. Clearing codec makes a repeat call do
// nothing.
void DestroyPngState(ISLineWriter *w) {
    PngWriteState *s = static_cast<PngWriteState *>(w->codec);
    if (s == nullptr) return;
    png_destroy_write_struct(&s->png, &s->info);
    std::free(s);
    w->codec = nullptr;
}

}  // namespace

HISLINES IS40_InitWritePNGLines(HISDEST dest, int32_t width, int32_t height, int32_t stride, int32_t bitDepth,
                                int32_t paletteColours, const uint8_t * /*palette*/, int32_t colourType, double gamma,
                                const ISResolution *res, int32_t /*flags*/) {
    // Only colour types 2 (RGB) and 6 (RGBA) at 8 bits pass. The stride test runs in 64 bits so
    // width x bpp cannot overflow.
    const int32_t bpp = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4 : 0;
    if (bpp == 0 || bitDepth != 8 || paletteColours != 0 || width <= 0 || height <= 0 ||
        int64_t(stride) < int64_t(width) * bpp)
        return nullptr;
    ISLineWriter *w = NewLineWriter(kLinesPNG, dest, width, height, bpp, 0);
    if (w == nullptr) return nullptr;
    PngWriteState *s = static_cast<PngWriteState *>(std::calloc(1, sizeof(PngWriteState)));
    // Set before the structs exist so DestroyPngState can release whatever was created.
    w->codec = s;
    if (s != nullptr) s->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (s != nullptr && s->png != nullptr) s->info = png_create_info_struct(s->png);
    if (s == nullptr || s->png == nullptr || s->info == nullptr) {
        DestroyPngState(w);
        FreeLineWriter(w);
        return nullptr;
    }
    // Catches errors while the header is written, including destination failures.
    if (setjmp(png_jmpbuf(s->png))) {
        DestroyPngState(w);
        FreeLineWriter(w);
        return nullptr;
    }
    png_set_write_fn(s->png, dest, PngWriteData, PngFlush);
    png_set_compression_level(s->png, 6);
    png_set_IHDR(s->png, s->info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0.0) png_set_gAMA(s->png, s->info, gamma);
    // Only unit 1 is written, as pixels per metre with values truncated. PNG four-byte integers
    // stop at 2^31 - 1.
    if (res != nullptr && res->unit == 1 && res->x >= 1.0 && res->y >= 1.0 && res->x <= 2147483647.0 &&
        res->y <= 2147483647.0)
        png_set_pHYs(s->png, s->info, png_uint_32(res->x), png_uint_32(res->y), PNG_RESOLUTION_METER);
    // Writes signature, IHDR and any gAMA or pHYs through PngWriteData.
    png_write_info(s->png, s->info);
    return w;
}

// row holds width x bpp bytes; stride matters only to IS3WritePNG. The jump target is re-armed
// because png_write_row may raise errors.
int32_t IS40_WriteNextPNGLine(HISLINES w, const uint8_t *row) {
    if (w == nullptr || w->kind != kLinesPNG || row == nullptr || w->failed || w->rowsWritten >= w->height) return 0;
    PngWriteState *s = static_cast<PngWriteState *>(w->codec);
    if (setjmp(png_jmpbuf(s->png))) {
        w->failed = 1;
        return 0;
    }
    png_write_row(s->png, row);
    ++w->rowsWritten;
    return 1;
}

// png_write_end runs only if no row failed and all were written; otherwise output is abandoned and
// complete stays unset. State and writer are freed either way.
int32_t IS40_DestroyWritePNGLines(HISLINES w) {
    if (w == nullptr || w->kind != kLinesPNG) return 0;
    PngWriteState *s = static_cast<PngWriteState *>(w->codec);
    // volatile: read after a longjmp out of png_write_end.
    volatile int32_t ok = (!w->failed && w->rowsWritten == w->height) ? 1 : 0;
    if (ok) {
        if (setjmp(png_jmpbuf(s->png))) {
            ok = 0;
        } else {
            png_write_end(s->png, nullptr);
        }
    }
    if (ok) w->dest->complete = 1;
    DestroyPngState(w);
    FreeLineWriter(w);
    return ok;
}

// Rows lie stride bytes apart in data. palette and flags reach the line writer, which ignores
// them.
int32_t IS3WritePNG(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t stride, int32_t bitDepth,
                    int32_t paletteColours, const uint8_t *palette, int32_t colourType, double gamma,
                    const ISResolution32 *res, int32_t flags) {
    if (data == nullptr) return 0;
    ISResolution r{0.0, 0.0, -1};
    if (res != nullptr) r = ISResolution{double(res->x), double(res->y), res->unit};
    ISLineWriter *w = IS40_InitWritePNGLines(dest, width, height, stride, bitDepth, paletteColours, palette, colourType,
                                             gamma, &r, flags);
    return WriteAllLines(w, data, size_t(stride), false, IS40_WriteNextPNGLine, IS40_DestroyWritePNGLines);
}

// ---- Size probe from the chunks, without decoding: IHDR, and pHYs when it
// comes before the image data. ----

namespace {
inline uint32_t PngBE32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

bool ProbePNG(const uint8_t *d, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res) {
    // 33 bytes cover the signature and a whole IHDR chunk: length, type, 13 data bytes, CRC. IHDR
    // must come first with length 13.
    if (d == nullptr || size < 33 || png_sig_cmp(d, 0, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0 ||
        PngBE32(d + 8) != 13)
        return false;
    const uint32_t w = PngBE32(d + 16), h = PngBE32(d + 20), depth = d[24], colourType = d[25];
    int channels;
    // Samples per pixel: 0 grey, 3 palette index, 2 RGB, 4 grey and alpha, 6 RGBA. bitsPerPixel is
    // depth times this, e.g. 8 x 4 = 32.
    switch (colourType) {
        case 0:
        case 3:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return false;
    }
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || depth == 0 || depth > 16) return false;
    ISResolution32 r{0, 0, kISResolutionNone};
    // Walks chunks after IHDR, each 12 bytes plus its data, without checking CRCs. A chunk that
    // does not fit ends the walk without failing.
    for (size_t pos = 33; pos + 12 <= size;) {
        const uint32_t length = PngBE32(d + pos);
        if (length > size - pos - 12) break;
        const uint8_t *type = d + pos + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        // pHYs: X and Y pixels per unit, then the unit byte at pos + 16. Only unit 1, metres, is
        // kept.
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && d[pos + 16] == 1) {
            r = ISResolution32{int32_t(PngBE32(d + pos + 8)), int32_t(PngBE32(d + pos + 12)), kISResolutionMetre};
        }
        pos += 12 + size_t(length);
    }
    *width = int32_t(w);
    *height = int32_t(h);
    *bitsPerPixel = int32_t(depth) * channels;
    *res = r;
    return true;
}
