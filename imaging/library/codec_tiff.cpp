// TIFF decoding on libtiff, first page. Plain 8-bit grey, grey+alpha, RGB and
// RGBA strips are read line by line so straight alpha comes through exactly;
// every other layout goes through libtiff's RGBA reader, whose premultiplied
// result is turned back into straight alpha.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// The read position of an in-memory file that libtiff reads through the callbacks below; pos stays
// within 0 .. size because TiffSeek refuses targets past size and TiffRead advances by at most
// size - pos.
struct TiffInput {
    const uint8_t *data;
    size_t size;
    size_t pos;
};

tsize_t TiffRead(thandle_t h, tdata_t out, tsize_t n) {
    TiffInput *in = static_cast<TiffInput *>(h);
    // A request at or past the end copies nothing and returns a short or zero count, which libtiff
    // treats as end of data.
    if (n <= 0) return 0;
    const size_t count = std::min(size_t(n), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, count);
    in->pos += count;
    return tsize_t(count);
}

tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    TiffInput *in = static_cast<TiffInput *>(h);
    // Any whence other than SEEK_CUR or SEEK_END counts from the start; the overflow test comes
    // first so base + off cannot wrap.
    uint64_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->size : 0;
    if (off > UINT64_MAX - base) return toff_t(-1);
    const uint64_t target = base + off;
    // Seeking exactly to size is allowed, but anything beyond it fails and leaves pos unchanged.
    if (target > in->size) return toff_t(-1);
    in->pos = size_t(target);
    return target;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffInput *>(h)->size; }
// Reporting no mapping makes libtiff use TiffRead for everything.
int TiffMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// Swallows libtiff's errors and warnings; a nonzero return tells libtiff the message is handled,
// so nothing is printed.
int TiffQuiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// c x 255 / a, rounded and limited to 255 (premultiplied to straight).
void Unpremultiply(uint8_t *p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint32_t a = p[3];
        // Transparent and opaque pixels keep their channels. Otherwise, for example, c = 100 and a
        // = 128 gives (25500 + 64) / 128 = 199, and c = 200 and a = 128 would give 398, which is
        // capped to 255.
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min<uint32_t>(255, (p[c] * 255u + a / 2) / a));
    }
}

// The line-by-line path; false when the layout is not one it handles.
bool ReadPlainLines(TIFF *tif, uint32_t w, uint32_t h, uint8_t *pixels, bool *failed) {
    uint16_t bits = 0, spp = 0, planar = 0, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    // A missing photometric tag is left to the RGBA reader rather than guessed here.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (TIFFIsTiled(tif) || bits != 8 || planar != PLANARCONFIG_CONTIG || orientation != ORIENTATION_TOPLEFT)
        return false;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (spp == 1 || spp == 2);
    const bool rgb = photometric == PHOTOMETRIC_RGB && (spp == 3 || spp == 4);
    if (!grey && !rgb) return false;
    const bool hasAlpha = spp == 2 || spp == 4;
    if (hasAlpha) {
        uint16_t extraCount = 0;
        uint16_t *extra = nullptr;
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        // Associated (premultiplied) alpha goes to the RGBA path so that it is unpremultiplied
        // there; copying it here would keep it premultiplied.
        if (extraCount == 1 && extra != nullptr && extra[0] == EXTRASAMPLE_ASSOCALPHA) return false;
    }
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    // Each pixel is read as spp bytes from the start of the line, so a line shorter than w x spp
    // bytes cannot be read safely and is sent to the other path.
    if (lineBytes < tmsize_t(w) * spp) return false;
    uint8_t *line = static_cast<uint8_t *>(std::malloc(size_t(lineBytes)));
    // Returning true with failed set means the layout was handled but failed, so DecodeTIFF does
    // not retry it through the RGBA reader.
    if (line == nullptr) {
        *failed = true;
        return true;
    }
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line, y, 0) < 0) {
            *failed = true;
            break;
        }
        // The output is packed RGBA, 4 bytes per pixel and w x 4 bytes per row; grey is copied
        // into all three colour channels, and alpha is 255 when the file has none.
        uint8_t *out = pixels + size_t(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            const uint8_t *in = line + size_t(x) * spp;
            if (grey) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = hasAlpha ? in[1] : 255;
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = hasAlpha ? in[3] : 255;
            }
        }
    }
    std::free(line);
    return true;
}

bool ReadThroughRGBA(TIFF *tif, uint32_t w, uint32_t h, uint8_t *pixels) {
    char message[1024];
    // Layouts the RGBA interface cannot convert make DecodeTIFF fail, because the plain path has
    // already declined them.
    if (!TIFFRGBAImageOK(tif, message)) return false;
    TIFFRGBAImage img;
    // The third argument stops on the first read error rather than going on with partial data.
    if (!TIFFRGBAImageBegin(&img, tif, 1, message)) return false;
    // libtiff's RGBA reader puts the bottom row first by default; asking for top-left puts row 0
    // at the top, to match the output block.
    img.req_orientation = ORIENTATION_TOPLEFT;
    // The raster is the output block itself: one uint32 ABGR value per pixel.
    uint32_t *raster = reinterpret_cast<uint32_t *>(pixels);
    const int ok = TIFFRGBAImageGet(&img, raster, w, h);
    // img.alpha is read before TIFFRGBAImageEnd releases the reader's state.
    const bool alpha = img.alpha != 0;
    TIFFRGBAImageEnd(&img);
    if (!ok) return false;
    const size_t count = size_t(w) * h;
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        // Each packed value is copied out before its own 4 bytes are overwritten, so the
        // conversion to R, G, B, A byte order can run in place.
        std::memcpy(&v, pixels + 4 * i, 4);
        pixels[4 * i + 0] = uint8_t(TIFFGetR(v));
        pixels[4 * i + 1] = uint8_t(TIFFGetG(v));
        pixels[4 * i + 2] = uint8_t(TIFFGetB(v));
        pixels[4 * i + 3] = alpha ? uint8_t(TIFFGetA(v)) : 255;
    }
    if (alpha) Unpremultiply(pixels, count);
    return true;
}

}  // namespace

uint8_t *DecodeTIFF(const uint8_t *data, size_t size, int32_t *width, int32_t *height) {
    // Anything shorter than the 8-byte TIFF header is rejected before libtiff is involved.
    if (data == nullptr || size < 8) return nullptr;
    TiffInput in{data, size, 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    // No single internal buffer (strips, tiles, tag arrays) above 256 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    TIFF *tif = TIFFClientOpenExt("memory", "rm", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    // The options are only needed while the file is opened, so they are freed at once on both
    // success and failure.
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return nullptr;
    uint32_t w = 0, h = 0;
    uint8_t *pixels = nullptr;
    // AllocDecodedRGBA returns null for a zero size or one above the pixel limit, so such images
    // fail here without decoding.
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        pixels = AllocDecodedRGBA(w, h);
    if (pixels != nullptr) {
        bool failed = false;
        const bool handled = ReadPlainLines(tif, w, h, pixels, &failed);
        // If the plain path handled the layout, only its failure counts; if it declined, the RGBA
        // reader decides.
        if (handled ? failed : !ReadThroughRGBA(tif, w, h, pixels)) {
            GlobalFree(pixels);
            pixels = nullptr;
        }
    }
    TIFFClose(tif);
    // The width and height outputs are written only on success.
    if (pixels == nullptr) return nullptr;
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// ---- Writing: 8-bit RGB or RGBA (unassociated alpha) strips through libtiff
// on the destination's file. ----

namespace {

tsize_t DestTiffRead(thandle_t h, tdata_t out, tsize_t n) {
    ISDest *d = static_cast<ISDest *>(h);
    if (n <= 0) return 0;
    // libtiff may read back what it has written, for example its directory, so reading goes to the
    // same temporary file.
    return tsize_t(std::fread(out, 1, size_t(n), d->file));
}

tsize_t DestTiffWrite(thandle_t h, tdata_t data, tsize_t n) {
    ISDest *d = static_cast<ISDest *>(h);
    if (n <= 0) return 0;
    // A short write returns 0, which libtiff treats as a write error; DestWrite has already marked
    // the destination failed.
    return DestWrite(d, data, size_t(n)) ? n : 0;
}

toff_t DestTiffSeek(thandle_t h, toff_t off, int whence) {
    ISDest *d = static_cast<ISDest *>(h);
    // Offsets that do not fit a signed 64-bit value are refused before the cast to off_t.
    if (off > toff_t(INT64_MAX) || fseeko(d->file, off_t(off), whence) != 0) return toff_t(-1);
    const off_t pos = ftello(d->file);
    return pos < 0 ? toff_t(-1) : toff_t(pos);
}

toff_t DestTiffSize(thandle_t h) {
    ISDest *d = static_cast<ISDest *>(h);
    const off_t here = ftello(d->file);
    // The size is found by seeking to the end and then going back, so the write position is the
    // same as before.
    if (here < 0 || fseeko(d->file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(d->file);
    fseeko(d->file, here, SEEK_SET);
    return end < 0 ? 0 : toff_t(end);
}

}  // namespace

HISLINES IS40_InitWriteTIFFLines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel,
                                 int32_t /*reserved*/, int32_t compression, const ISResolution *res,
                                 int32_t /*flags*/) {
    // Only 8-bit RGB and RGBA rows are written.
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    uint16_t tiffCompression;
    // The codes follow the TIFF compression tag's numbering, with 0 also meaning none; any other
    // code fails before anything is created.
    switch (compression) {
        case 0:
        case 1:
            tiffCompression = COMPRESSION_NONE;
            break;
        case 5:
            tiffCompression = COMPRESSION_LZW;
            break;
        case 8:
            tiffCompression = COMPRESSION_ADOBE_DEFLATE;
            break;
        default:
            return nullptr;
    }
    const int32_t bpp = bitsPerPixel / 8;
    // NewLineWriter refuses width or height below 1, so the zero row size given for a non-positive
    // width only avoids a bad size_t conversion.
    ISLineWriter *w = NewLineWriter(kLinesTIFF, dest, width, height, bpp, width > 0 ? size_t(width) * bpp : 0);
    if (w == nullptr) return nullptr;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        FreeLineWriter(w);
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    // Files above 4 GiB become BigTIFF.
    const bool big = uint64_t(width) * uint64_t(height) * uint64_t(bpp) > (uint64_t(1) << 32) - (uint64_t(1) << 24);
    TIFF *tif = TIFFClientOpenExt("file", big ? "w8" : "w", dest, DestTiffRead, DestTiffWrite, DestTiffSeek, TiffClose,
                                  DestTiffSize, TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        FreeLineWriter(w);
        return nullptr;
    }
    // The TIFF handle is kept in the writer so the row and destroy calls can reach it; it is
    // closed only in IS40_DestroyWriteTIFFLines.
    w->codec = tif;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bpp));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, tiffCompression);
    if (bpp == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Horizontal differencing is asked for only when the data is compressed, where it usually
    // helps LZW and Deflate.
    if (tiffCompression != COMPRESSION_NONE) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // The resolution unit is passed through unchanged, so it uses TIFF's own unit codes; the tags
    // are written only for inch or centimetre with both values positive.
    if (res != nullptr && (res->unit == RESUNIT_INCH || res->unit == RESUNIT_CENTIMETER) && res->x > 0.0 &&
        res->y > 0.0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(res->x));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(res->y));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(res->unit));
    }
    return w;
}

int32_t IS40_WriteNextTIFFLine(HISLINES w, const uint8_t *row) {
    // A failure is sticky: once a row fails, or all height rows are written, every further row is
    // refused.
    if (w == nullptr || w->kind != kLinesTIFF || row == nullptr || w->failed || w->rowsWritten >= w->height) return 0;
    // libtiff may encode in place, so it gets a copy of the row.
    std::memcpy(w->row, row, size_t(w->width) * w->bytesPerPixel);
    // rowsWritten is the row index, so rows go out strictly top to bottom.
    if (TIFFWriteScanline(static_cast<TIFF *>(w->codec), w->row, uint32_t(w->rowsWritten), 0) != 1) {
        w->failed = 1;
        return 0;
    }
    ++w->rowsWritten;
    return 1;
}

int32_t IS40_DestroyWriteTIFFLines(HISLINES w) {
    if (w == nullptr || w->kind != kLinesTIFF) return 0;
    TIFF *tif = static_cast<TIFF *>(w->codec);
    // The file counts as complete only if every row went out, libtiff flushed, and no write to the
    // destination failed.
    int32_t ok = (!w->failed && w->rowsWritten == w->height) ? 1 : 0;
    if (ok && TIFFFlush(tif) != 1) ok = 0;
    // TIFFClose runs even on failure so libtiff's state is always released.
    TIFFClose(tif);
    if (ok && w->dest->failed) ok = 0;
    // Only a complete file marks the destination complete; other writers' code decides what
    // happens to an incomplete one.
    if (ok) w->dest->complete = 1;
    FreeLineWriter(w);
    return ok;
}

int32_t IS3WriteTIFF(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                     int32_t reserved, int32_t compression, const ISResolution32 *res, int32_t flags) {
    if (data == nullptr) return 0;
    ISResolution r{0.0, 0.0, -1};
    // A unit of -1 matches neither inch nor centimetre, so without res no resolution tags are
    // written.
    if (res != nullptr) r = ISResolution{double(res->x), double(res->y), res->unit};
    ISLineWriter *w = IS40_InitWriteTIFFLines(dest, width, height, bitsPerPixel, reserved, compression, &r, flags);
    // The source rows are packed with no padding, width x bytes per pixel apart, and written top
    // row first.
    return WriteAllLines(w, data, size_t(width) * size_t(bitsPerPixel / 8), false, IS40_WriteNextTIFFLine,
                         IS40_DestroyWriteTIFFLines);
}

// ---- Size probe: the page's size, bits per pixel and resolution. ----

bool ProbeTIFF(const uint8_t *data, size_t size, int32_t page, int32_t *width, int32_t *height,
               int32_t *bitsPerPixel, ISResolution32 *res) {
    // The page must be 0 .. 65535, and the data must be at least the 8-byte header.
    if (data == nullptr || size < 8 || page < 0 || page > 0xFFFF) return false;
    TiffInput in{data, size, 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(64) << 20);
    // The "h" in the mode stops libtiff reading the first directory on open, because
    // TIFFSetDirectory below reads the page that is wanted.
    TIFF *tif = TIFFClientOpenExt("memory", "rmh", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return false;
    uint32_t w = 0, h = 0;
    // These defaults give 1 x 1 = 1 bit per pixel and inch units when the tags are absent.
    uint16_t bits = 1, spp = 1, unit = RESUNIT_INCH;
    float xres = 0.0f, yres = 0.0f;
    // Sizes above INT32_MAX are refused, so the int32_t outputs below cannot overflow.
    bool ok = TIFFSetDirectory(tif, tdir_t(page)) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) &&
              TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) && w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
    if (ok) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        ISResolution32 r{0, 0, kISResolutionNone};
        // A resolution is reported only with inch or centimetre units and both values within int32
        // range; otherwise it stays kISResolutionNone. For example, 299.9 dpi is reported as 299.
        if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) &&
            (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) && xres >= 0.0f && yres >= 0.0f &&
            xres < 2147483647.0f && yres < 2147483647.0f) {
            // Truncated toward zero, as every probe reports whole dots.
            r = ISResolution32{int32_t(xres), int32_t(yres),
                               unit == RESUNIT_INCH ? kISResolutionInch : kISResolutionCentimetre};
        }
        *width = int32_t(w);
        *height = int32_t(h);
        *bitsPerPixel = int32_t(bits) * int32_t(spp);
        *res = r;
    }
    TIFFClose(tif);
    return ok;
}
