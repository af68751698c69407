// JPEG decoding on libjpeg-turbo. Grey and colour images come out as RGBA32
// with alpha 255; CMYK and YCCK images are converted (Adobe files store
// inverted CMYK). A file that ends early fails instead of being padded.
#include <csetjmp>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// Error manager with a jump buffer. mgr is the first member, so the err pointer libjpeg hands back
// can be cast to JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Progress manager paired with the decompressor it watches, so the callback can read that
// decompressor's scan counter.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    j_decompress_ptr cinfo;
};

// libjpeg requires error_exit never to return. This jumps to the setjmp most recently armed on
// this manager, which for the encoder is the one in whichever entry point is running.
void JpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1); }

// Warnings the library would paper over: the data ends or breaks off early.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; trace messages and every other warning are silently dropped.
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) JpegErrorExit(cinfo);
    }
}

// Discards all message text so nothing is printed.
void JpegOutputMessage(j_common_ptr) {}

// Progressive files with thousands of tiny scans take very long to decode;
// real encoders write a dozen or so.
void JpegProgressCheck(j_common_ptr cinfo) {
    // libjpeg calls this periodically. input_scan_number counts scans read so far, so scan 501
    // aborts through the error exit.
    const j_decompress_ptr d = reinterpret_cast<JpegProgress *>(cinfo->progress)->cinfo;
    if (d->input_scan_number > 500) JpegErrorExit(cinfo);
}

}  // namespace

// Returns a caller-owned RGBA buffer (the error path releases it with GlobalFree), or null. width
// and height are written only on success.
uint8_t *DecodeJPEG(const uint8_t *data, size_t size, int32_t *width, int32_t *height) {
    // The upper bound keeps the unsigned long cast for jpeg_mem_src lossless where unsigned long
    // is 32 bits.
    if (data == nullptr || size < 3 || size > 0xFFFFFFFFu) return nullptr;
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegEmitMessage;
    err.mgr.output_message = JpegOutputMessage;
    // volatile because these are assigned after setjmp and read in its branch after a longjmp.
    uint8_t *volatile pixels = nullptr;
    uint8_t *volatile cmykRow = nullptr;
    // Every later failure lands here, from libjpeg or from the explicit JpegErrorExit calls. It
    // frees whichever buffers were already allocated, then the decompressor.
    if (setjmp(err.jump)) {
        GlobalFree(pixels);
        std::free(cmykRow);
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // Set after jpeg_create_decompress, which clears the structure apart from the error manager.
    progress.mgr.progress_monitor = JpegProgressCheck;
    progress.cinfo = &cinfo;
    cinfo.progress = &progress.mgr;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    // YCCK is requested as CMYK too, so both give four ink bytes per pixel. libjpeg-turbo expands
    // every other space, grey included, to RGBA with alpha 255.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Adobe-marked files store inverted CMYK, where 255 already means no ink, so only unmarked
    // files are flipped below.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    pixels = AllocDecodedRGBA(cinfo.image_width, cinfo.image_height);
    if (pixels == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_start_decompress(&cinfo);
    const JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
    // The buffer was sized from the header before decoding started. No scaling is requested, so
    // output must match those dimensions at 4 bytes per pixel, or scanlines could overrun it.
    if (w != cinfo.image_width || h != cinfo.image_height || cinfo.output_components != 4)
        JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    if (cmyk) {
        // CMYK scanlines are decoded into this scratch row, then converted into the RGBA row of
        // the same scanline.
        cmykRow = static_cast<uint8_t *>(std::malloc(size_t(w) * 4));
        if (cmykRow == nullptr) JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    }
    while (cinfo.output_scanline < h) {
        // output_scanline is the index of the row the next read delivers. It advances by one per
        // read.
        uint8_t *out = pixels + size_t(cinfo.output_scanline) * w * 4;
        JSAMPROW row = cmyk ? cmykRow : out;
        // The memory source never suspends and early end of data is already fatal, so anything
        // other than one row is a failure.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) JpegErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
        if (cmyk) {
            // Worked example: c = 128, k = 255 gives (32640 + 127) / 255 = 128; k = 0, full black,
            // gives 0 in every channel.
            for (JDIMENSION x = 0; x < w; ++x) {
                uint32_t c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yv = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
                // After this, 255 means no ink in every channel.
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yv = 255 - yv;
                    k = 255 - k;
                }
                // Ink-free values are 255 here: channel = value x black / 255.
                out[4 * x] = uint8_t((c * k + 127) / 255);
                out[4 * x + 1] = uint8_t((m * k + 127) / 255);
                out[4 * x + 2] = uint8_t((yv * k + 127) / 255);
                out[4 * x + 3] = 255;
            }
        }
    }
    // Finish, then destroy to release libjpeg's memory. The pixels go to the caller and the
    // scratch row is freed.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(cmykRow);
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// ---- Writing: baseline JPEG through a destination manager on ISDest. ----

namespace {

// Settings of the line writer (IS40_SetJPG...), kept until changed.
int32_t g_jpegDct = 2;
// libjpeg smoothing_factor, 0 to 100; 0 turns input smoothing off.
int32_t g_jpegSmoothing = 0;
// [0] holds horizontal and [1] vertical factors for Y, Cb, Cr. The default {2,1,1} gives luma
// twice the chroma resolution both ways.
int32_t g_jpegSampling[2][3] = {{2, 1, 1}, {2, 1, 1}};

// Each full buffer goes to the destination in one DestWrite.
constexpr size_t kJpegOutBytes = 1 << 16;

// One allocation per writer, hung on the ISLineWriter codec pointer. Inside libjpeg callbacks it
// is recovered from cinfo by StateOf. started records that jpeg_create_compress ran.
struct JpegWriteState {
    jpeg_compress_struct cinfo;
    JpegError err;
    jpeg_destination_mgr destMgr;
    ISDest *dest;
    bool started;
    JOCTET buffer[kJpegOutBytes];
};

// Valid only for a cinfo embedded in a JpegWriteState, which holds for every compressor created
// here.
JpegWriteState *StateOf(j_compress_ptr cinfo) {
    return reinterpret_cast<JpegWriteState *>(reinterpret_cast<char *>(cinfo) - offsetof(JpegWriteState, cinfo));
}

// Called by jpeg_start_compress before any output; hands libjpeg the empty buffer.
void JpegInitDestination(j_compress_ptr cinfo) {
    JpegWriteState *s = StateOf(cinfo);
    s->destMgr.next_output_byte = s->buffer;
    s->destMgr.free_in_buffer = kJpegOutBytes;
}

// Called when the buffer is full. libjpeg requires the whole buffer to be written regardless of
// free_in_buffer. A failed write jumps to the armed setjmp; returning TRUE means output never
// suspends.
boolean JpegEmptyOutput(j_compress_ptr cinfo) {
    JpegWriteState *s = StateOf(cinfo);
    if (!DestWrite(s->dest, s->buffer, kJpegOutBytes)) JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    s->destMgr.next_output_byte = s->buffer;
    s->destMgr.free_in_buffer = kJpegOutBytes;
    return TRUE;
}

// Called by jpeg_finish_compress. It writes only the filled part, e.g. 1000 bytes when 64536
// remain free.
void JpegTermDestination(j_compress_ptr cinfo) {
    JpegWriteState *s = StateOf(cinfo);
    if (!DestWrite(s->dest, s->buffer, kJpegOutBytes - s->destMgr.free_in_buffer))
        JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
}

// Clearing codec makes a second call, or a call on a writer with no state, do nothing.
void FreeJpegState(ISLineWriter *w) {
    JpegWriteState *s = static_cast<JpegWriteState *>(w->codec);
    if (s == nullptr) return;
    jpeg_destroy_compress(&s->cinfo);
    std::free(s);
    w->codec = nullptr;
}

// Shared set-up; lineSettings applies the IS40 settings, otherwise libjpeg's
// defaults (accurate integer DCT, 2 x 2 chroma subsampling) stay.
ISLineWriter *StartJpeg(ISDest *dest, int32_t width, int32_t height, int32_t quality, int32_t bitsPerPixel,
                        const ISResolution *res, bool lineSettings) {
    // 24 bits means RGB, 8 means grey. JPEG_MAX_DIMENSION is libjpeg's own limit.
    if ((bitsPerPixel != 24 && bitsPerPixel != 8) || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION || quality < 1 || quality > 100)
        return nullptr;
    const int32_t bpp = bitsPerPixel / 8;
    ISLineWriter *w = NewLineWriter(kLinesJPG, dest, width, height, bpp, 0);
    if (w == nullptr) return nullptr;
    JpegWriteState *s = static_cast<JpegWriteState *>(std::calloc(1, sizeof(JpegWriteState)));
    if (s == nullptr) {
        FreeLineWriter(w);
        return nullptr;
    }
    s->dest = dest;
    s->cinfo.err = jpeg_std_error(&s->err.mgr);
    s->err.mgr.error_exit = JpegErrorExit;
    s->err.mgr.output_message = JpegOutputMessage;
    // Catches set-up errors, including write failures while jpeg_start_compress writes headers.
    // codec is cleared so the writer no longer points at the freed state.
    if (setjmp(s->err.jump)) {
        if (s->started) jpeg_destroy_compress(&s->cinfo);
        std::free(s);
        w->codec = nullptr;
        FreeLineWriter(w);
        return nullptr;
    }
    jpeg_create_compress(&s->cinfo);
    s->started = true;
    w->codec = s;
    s->destMgr.init_destination = JpegInitDestination;
    s->destMgr.empty_output_buffer = JpegEmptyOutput;
    s->destMgr.term_destination = JpegTermDestination;
    s->cinfo.dest = &s->destMgr;
    s->cinfo.image_width = JDIMENSION(width);
    s->cinfo.image_height = JDIMENSION(height);
    // in_color_space must be set before jpeg_set_defaults, which picks the components from it.
    // Later settings must follow, since the defaults overwrite them.
    s->cinfo.input_components = bpp;
    s->cinfo.in_color_space = bpp == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&s->cinfo);
    // TRUE limits quantisation tables to baseline 8-bit values.
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    if (lineSettings) {
        // 1 selects the fast integer DCT, 3 floating point; any other value gets the accurate
        // integer DCT.
        s->cinfo.dct_method = g_jpegDct == 1 ? JDCT_IFAST : g_jpegDct == 3 ? JDCT_FLOAT : JDCT_ISLOW;
        s->cinfo.smoothing_factor = g_jpegSmoothing;
        // Grey has one component, so sampling factors apply only to RGB, stored as Y, Cb, Cr.
        if (bpp == 3) {
            for (int c = 0; c < 3; ++c) {
                s->cinfo.comp_info[c].h_samp_factor = g_jpegSampling[0][c];
                s->cinfo.comp_info[c].v_samp_factor = g_jpegSampling[1][c];
            }
        }
    }
    // Units 1 and 2 are JFIF dots per inch and per centimetre. Densities are truncated and clamped
    // to the 16-bit field, e.g. 100000 becomes 65535.
    if (res != nullptr && (res->unit == 1 || res->unit == 2) && res->x >= 1.0 && res->y >= 1.0) {
        s->cinfo.write_JFIF_header = TRUE;
        s->cinfo.density_unit = UINT8(res->unit);
        s->cinfo.X_density = UINT16(res->x < 65535.0 ? res->x : 65535.0);
        s->cinfo.Y_density = UINT16(res->y < 65535.0 ? res->y : 65535.0);
    }
    // Writes the headers through JpegInitDestination and JpegEmptyOutput, so a destination failure
    // jumps to the setjmp above.
    jpeg_start_compress(&s->cinfo, TRUE);
    return w;
}

}  // namespace

// Any value is stored and always reported as accepted; StartJpeg decides how it maps.
int32_t IS40_SetJPGDCT(int32_t method) {
    g_jpegDct = method;
    return 1;
}

int32_t IS40_SetJPGSmoothingFactor(int32_t smoothing) {
    if (smoothing < 0 || smoothing > 100) return 0;
    g_jpegSmoothing = smoothing;
    return 1;
}

int32_t IS40_SetJPGDownsampleFactors(const int32_t *horizontal, const int32_t *vertical) {
    if (horizontal == nullptr || vertical == nullptr) return 0;
    // All six values are checked before any is stored, so a rejected call keeps the previous
    // factors.
    for (int c = 0; c < 3; ++c)
        if (horizontal[c] < 1 || horizontal[c] > 4 || vertical[c] < 1 || vertical[c] > 4) return 0;
    for (int c = 0; c < 3; ++c) {
        g_jpegSampling[0][c] = horizontal[c];
        g_jpegSampling[1][c] = vertical[c];
    }
    return 1;
}

// The stored IS40 settings apply; flags is ignored.
HISLINES IS40_InitWriteJPGLines(HISDEST dest, int32_t width, int32_t height, int32_t quality, int32_t bitsPerPixel,
                                const ISResolution *res, int32_t /*flags*/) {
    return StartJpeg(dest, width, height, quality, bitsPerPixel, res, true);
}

// row holds width x bytesPerPixel bytes, RGB or grey as chosen at init. Once failed is set, every
// later call returns 0.
int32_t IS40_WriteNextJPGLine(HISLINES w, const uint8_t *row) {
    if (w == nullptr || w->kind != kLinesJPG || row == nullptr || w->failed || w->rowsWritten >= w->height) return 0;
    JpegWriteState *s = static_cast<JpegWriteState *>(w->codec);
    // Re-armed each call because JpegEmptyOutput may jump while this frame is live. The target set
    // in StartJpeg belongs to a frame that has returned.
    if (setjmp(s->err.jump)) {
        w->failed = 1;
        return 0;
    }
    // jpeg_write_scanlines takes non-const rows.
    JSAMPROW r = const_cast<JSAMPROW>(row);
    if (jpeg_write_scanlines(&s->cinfo, &r, 1) != 1) {
        w->failed = 1;
        return 0;
    }
    ++w->rowsWritten;
    return 1;
}

// Finishes the stream only if nothing failed and every row was given. Otherwise the partial output
// is abandoned and complete stays unset. State and writer are freed either way; returns 1 only on
// success.
int32_t IS40_DestroyWriteJPGLines(HISLINES w) {
    if (w == nullptr || w->kind != kLinesJPG) return 0;
    JpegWriteState *s = static_cast<JpegWriteState *>(w->codec);
    // volatile because it changes after setjmp and is read after a possible jump out of
    // jpeg_finish_compress.
    volatile int32_t ok = (!w->failed && w->rowsWritten == w->height) ? 1 : 0;
    if (ok) {
        if (setjmp(s->err.jump)) {
            ok = 0;
        } else {
            jpeg_finish_compress(&s->cinfo);
        }
    }
    if (ok) w->dest->complete = 1;
    FreeJpegState(w);
    FreeLineWriter(w);
    return ok;
}

// One-shot write of tightly packed rows. The IS40 settings are not applied, so libjpeg's defaults
// hold.
int32_t IS3WriteJPG(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t quality,
                    int32_t bitsPerPixel, const ISResolution32 *res, int32_t /*flags*/) {
    if (data == nullptr) return 0;
    // Unit -1 makes StartJpeg skip the density when no record is given.
    ISResolution r{0.0, 0.0, -1};
    if (res != nullptr) r = ISResolution{double(res->x), double(res->y), res->unit};
    ISLineWriter *w = StartJpeg(dest, width, height, quality, bitsPerPixel, &r, false);
    return WriteAllLines(w, data, size_t(width) * size_t(bitsPerPixel / 8), false, IS40_WriteNextJPGLine,
                         IS40_DestroyWriteJPGLines);
}

// ---- Size probe from the markers, without decoding: the frame header and
// the JFIF density. ----

bool ProbeJPEG(const uint8_t *d, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
               ISResolution32 *res) {
    // Data must start with SOI, FF D8.
    if (d == nullptr || size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    ISResolution32 r{0, 0, kISResolutionNone};
    size_t pos = 2;
    // Each pass needs the marker and its two length bytes in range.
    while (pos + 4 <= size) {
        if (d[pos] != 0xFF) return false;
        const uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // SOI, RST0 to RST7 and TEM stand alone, with no length field.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
        // The big-endian length counts its own two bytes. It must fit after the marker, e.g. at
        // pos 2 with size 20 it may be at most 16.
        const size_t length = size_t(d[pos + 2]) << 8 | d[pos + 3];
        if (length < 2 || length > size - pos - 2) return false;
        const uint8_t *seg = d + pos + 4;
        const size_t segBytes = length - 2;
        // JFIF APP0: identifier at 0..4, version at 5..6, unit at 7, X and Y densities big-endian
        // at 8..11. A later JFIF segment replaces an earlier one.
        if (marker == 0xE0 && segBytes >= 12 && std::memcmp(seg, "JFIF\0", 5) == 0) {
            const int32_t unit = seg[7];
            const int32_t x = int32_t(seg[8]) << 8 | seg[9], y = int32_t(seg[10]) << 8 | seg[11];
            if (unit == 1 || unit == 2)
                r = ISResolution32{x, y, unit == 1 ? kISResolutionInch : kISResolutionCentimetre};
        }
        // SOF0 to SOF15, leaving out C4 (DHT), C8 (JPG) and CC (DAC), which share that range.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (segBytes < 6) return false;
            // Frame header: precision, height, width, component count. bitsPerPixel is precision
            // times components, e.g. 8 x 3 = 24. The first frame header decides, with any density
            // read before it.
            const int32_t h = int32_t(seg[1]) << 8 | seg[2], w = int32_t(seg[3]) << 8 | seg[4];
            if (w == 0 || h == 0) return false;
            *width = w;
            *height = h;
            *bitsPerPixel = int32_t(seg[0]) * seg[5];
            *res = r;
            return true;
        }
        pos += 2 + length;
    }
    // Data ran out before any frame header.
    return false;
}
