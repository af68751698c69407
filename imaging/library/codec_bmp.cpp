// Our own BMP reader: core and info headers (12, 40, 52, 56, 108, 124
// bytes), 1/4/8-bit palette images (also RLE4 and RLE8), 16-bit (555 or bit
// fields), 24-bit and 32-bit (BGRX, BGRA or bit fields), bottom-up and
// top-down. A 32-bit image whose alpha bytes are all 0 is taken as opaque,
// since most writers leave that byte unused.
#include <bit>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// Compression codes read from offset 30 of the info header. Any value outside these five makes
// DecodeBMP return null.
enum : uint32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One channel of a bit-field pixel scaled to 0 .. 255 (rounded).
struct FieldScale {
    // mask selects the channel's bits. shift is the position of its lowest set bit, so (v & mask)
    // >> shift yields the raw channel value 0 .. max.
    uint32_t mask = 0, shift = 0;
    // max is the mask shifted down; for example, 0x7C00 gives shift 10 and max 31. It stays 0 for
    // a zero mask, and callers only call the operator when the mask is nonzero.
    uint64_t max = 0;
    explicit FieldScale(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = uint32_t(std::countr_zero(m));
            max = m >> shift;
        }
    }
    // Scales with rounding as (raw * 255 + max / 2) / max. For example, raw 16 with max 31 gives
    // (4080 + 15) / 31 = 132. The 64-bit product keeps a full 32-bit mask from overflowing.
    uint8_t operator()(uint32_t v) const { return uint8_t(((uint64_t((v & mask) >> shift) * 255) + max / 2) / max); }
};

struct Palette {
    // Entries are kept in red, green, blue order after reordering from the file. Entries the file
    // does not supply stay black, so out-of-range indices draw black.
    uint8_t rgb[256][3] = {};
};

// Clipped write of palette index `index` at (x, row) counted from the bottom.
inline void PutIndex(uint8_t *pixels, int64_t w, int64_t h, int64_t x, int64_t row, const Palette &pal,
                     uint32_t index) {
    // Runs and deltas that reach past the image edge are dropped silently instead of failing the
    // decode.
    if (x < 0 || x >= w || row < 0 || row >= h) return;
    // row 0 is the bottom row, so it lands on the last output line. The output is 4 bytes per
    // pixel, top row first.
    uint8_t *p = pixels + (size_t(h - 1 - row) * size_t(w) + size_t(x)) * 4;
    p[0] = pal.rgb[index][0];
    p[1] = pal.rgb[index][1];
    p[2] = pal.rgb[index][2];
    p[3] = 255;
}

// Run-length palette data; pixels the stream skips stay transparent black.
bool DecodeRLE(const uint8_t *d, size_t size, size_t pos, bool four, int64_t w, int64_t h, const Palette &pal,
               uint8_t *pixels) {
    // Cleared first, so pixels skipped by deltas or by an early end of bitmap are zero in all four
    // bytes.
    std::memset(pixels, 0, size_t(w) * size_t(h) * 4);
    int64_t x = 0, row = 0;
    while (row < h) {
        // Every run or escape takes two bytes. Running out before the last row or an end-of-bitmap
        // escape fails the whole decode.
        if (size - pos < 2) return false;
        // n is the run length. c is the index for RLE8, or two packed indices for RLE4.
        const uint32_t n = d[pos], c = d[pos + 1];
        pos += 2;
        if (n > 0) {
            // In RLE4 the nibbles alternate high then low. For example, n = 5 and c = 0x12 give
            // indices 1, 2, 1, 2, 1.
            for (uint32_t i = 0; i < n; ++i, ++x)
                PutIndex(pixels, w, h, x, row, pal, four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
        } else if (c == 0) {
            // End-of-line escape: moves to column 0 of the next row up.
            x = 0;
            ++row;
        } else if (c == 1) {
            // End-of-bitmap escape: rows not yet reached stay zeroed.
            return true;
        } else if (c == 2) {
            // Delta escape: the next two unsigned bytes move right and up.
            if (size - pos < 2) return false;
            x += d[pos];
            row += d[pos + 1];
            pos += 2;
        } else {
            // Absolute mode: c literal indices follow, two per byte in RLE4, padded to an even
            // byte count. RLE4 with c = 5 uses 3 bytes padded to 4; RLE8 with c = 3 uses 4.
            const size_t bytes = four ? (c + 1) / 2 : c;
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (size - pos < padded) return false;
            for (uint32_t i = 0; i < c; ++i, ++x) {
                // In RLE4, i / 2 picks the byte and the parity of i picks the nibble.
                const uint32_t b = four ? d[pos + i / 2] : d[pos + i];
                PutIndex(pixels, w, h, x, row, pal, four ? ((i & 1) ? (b & 15) : (b >> 4)) : b);
            }
            pos += padded;
        }
    }
    // Reaching past the last row without an end-of-bitmap escape also counts as success.
    return true;
}

}  // namespace

// Decodes a whole BMP in memory to 4-byte RGBA, top row first, in a block from AllocDecodedRGBA.
// It stores the size only on success and returns null for unsupported or truncated input.
uint8_t *DecodeBMP(const uint8_t *d, size_t size, int32_t *width, int32_t *height) {
    // 26 bytes cover the 14-byte file header and the core-header fields read below.
    if (d == nullptr || size < 26 || d[0] != 'B' || d[1] != 'M') return nullptr;
    const uint32_t offBits = ReadLE32(d + 10);
    const uint32_t hdr = ReadLE32(d + 14);
    // hdr is the info header's size. It must fit in the bytes after the 14-byte file header.
    if (hdr < 12 || hdr > size - 14) return nullptr;
    int64_t w, h;
    uint32_t bits, compression = kRGB, colorsUsed = 0, entryBytes;
    // Core header: unsigned 16-bit width and height, and 3-byte palette entries.
    if (hdr == 12) {
        w = ReadLE16(d + 18);
        h = ReadLE16(d + 20);
        bits = ReadLE16(d + 24);
        entryBytes = 3;
    } else if (hdr >= 40) {
        w = int32_t(ReadLE32(d + 18));
        h = int32_t(ReadLE32(d + 22));
        bits = ReadLE16(d + 28);
        compression = ReadLE32(d + 30);
        colorsUsed = ReadLE32(d + 46);
        entryBytes = 4;
    } else {
        return nullptr;
    }
    // A negative height marks rows stored top-down. The core header's unsigned height is never
    // top-down.
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0) return nullptr;

    // Channel masks; 32-bit BI_RGB reads its fourth byte as alpha.
    uint32_t masks[4] = {0, 0, 0, 0};
    // BI_RGB defaults: 16-bit is 5-5-5 with the top bit ignored, and 32-bit is blue, green, red
    // and a fourth byte.
    if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000u;
    }
    size_t paletteStart = 14 + size_t(hdr);
    switch (compression) {
        case kRGB:
            if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
            break;
        case kRLE8:
            // Run-length data is only accepted bottom-up.
            if (bits != 8 || topDown) return nullptr;
            break;
        case kRLE4:
            if (bits != 4 || topDown) return nullptr;
            break;
        case kBitFields:
        case kAlphaBitFields: {
            if (bits != 16 && bits != 32) return nullptr;
            const size_t count = compression == kAlphaBitFields ? 4 : 3;
            // Offset 54 holds the masks in both layouts. For larger headers these are the info
            // header's mask fields; after a 40-byte header they follow the header directly.
            size_t at = 54;  // right after a 40-byte header, or inside a larger one
            // After a 40-byte header the masks take the space before the palette.
            if (hdr == 40) paletteStart += count * 4;
            if (size < at + count * 4) return nullptr;
            // Bit fields give no alpha unless a mask for it is read below.
            masks[3] = 0;
            for (size_t i = 0; i < count; ++i) masks[i] = ReadLE32(d + at + 4 * i);
            // Headers of 56 bytes or more carry an alpha mask even with plain kBitFields.
            if (hdr >= 56) masks[3] = ReadLE32(d + at + 12);
            break;
        }
        default:
            return nullptr;
    }

    Palette pal;
    if (bits <= 8) {
        // Uses colorsUsed when it is nonzero and below 2^bits, otherwise 2^bits. For example,
        // 8-bit with colorsUsed 16 reads 16 entries; values of 256 or more read 256.
        uint32_t n = colorsUsed != 0 && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits);
        // Stops at the end of the data, leaving the remaining entries black.
        for (uint32_t i = 0; i < n && paletteStart + size_t(i + 1) * entryBytes <= size; ++i) {
            const uint8_t *e = d + paletteStart + size_t(i) * entryBytes;
            pal.rgb[i][0] = e[2];
            pal.rgb[i][1] = e[1];
            pal.rgb[i][2] = e[0];
        }
    }
    // Also keeps size - offBits below from wrapping.
    if (offBits >= size) return nullptr;

    uint8_t *pixels = AllocDecodedRGBA(w, h);
    if (pixels == nullptr) return nullptr;
    if (compression == kRLE8 || compression == kRLE4) {
        if (!DecodeRLE(d, size, offBits, compression == kRLE4, w, h, pal, pixels)) {
            GlobalFree(pixels);
            return nullptr;
        }
        *width = int32_t(w);
        *height = int32_t(h);
        return pixels;
    }

    // Rows are padded to 32 bits. For example, w = 3 at 24 bits gives (72 + 31) / 32 = 3 words,
    // which is 12 bytes.
    const int64_t stride = ((w * bits + 31) / 32) * 4;
    // Compares against the bytes per row available, so stride * h is never computed and cannot
    // overflow.
    if (stride > int64_t(size - offBits) / h) {
        GlobalFree(pixels);
        return nullptr;
    }
    const FieldScale red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    bool anyAlpha = false;
    for (int64_t r = 0; r < h; ++r) {
        const uint8_t *in = d + offBits + size_t(r * stride);
        // In bottom-up files, the first stored row goes to the last output row.
        uint8_t *out = pixels + size_t(topDown ? r : h - 1 - r) * size_t(w) * 4;
        for (int64_t x = 0; x < w; ++x, out += 4) {
            if (bits <= 8) {
                // Packed indices use the most significant bits first. For 4 bits, x = 3 is in byte
                // 1 at shift 8 - 4 * 2 = 0, the low nibble.
                const uint32_t perByte = 8 / bits;
                const uint32_t byte = in[x / perByte];
                const uint32_t shift = 8 - bits * (uint32_t(x % perByte) + 1);
                const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                out[0] = pal.rgb[index][0];
                out[1] = pal.rgb[index][1];
                out[2] = pal.rgb[index][2];
                out[3] = 255;
            } else if (bits == 24) {
                out[0] = in[3 * x + 2];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x];
                out[3] = 255;
            } else {
                const uint32_t v = bits == 16 ? ReadLE16(in + 2 * x) : ReadLE32(in + 4 * x);
                out[0] = masks[0] ? red(v) : 0;
                out[1] = masks[1] ? green(v) : 0;
                out[2] = masks[2] ? blue(v) : 0;
                // Without an alpha mask, every pixel is opaque.
                out[3] = masks[3] ? alpha(v) : 255;
                // Tracks whether any alpha value came out nonzero, for the pass below.
                anyAlpha |= out[3] != 0;
            }
        }
    }
    // If every alpha value read as 0, the alpha byte is taken as unused and all pixels are made
    // opaque.
    if (bits > 8 && bits != 24 && masks[3] != 0 && !anyAlpha) {
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) pixels[4 * i + 3] = 255;
    }
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// ---- Writing: 24-bit (BGR) or 32-bit (BGRA) rows with a 40-byte header,
// bottom row first, rows padded to four bytes. ----

namespace {

// A null resolution becomes unit -1, which BmpPelsPerMetre writes as 0.
ISResolution WidenResolution(const ISResolution32 *res) {
    if (res == nullptr) return ISResolution{0.0, 0.0, -1};
    return ISResolution{double(res->x), double(res->y), res->unit};
}

// Dots per metre for the header: unit 0 and a positive value, else 0.
uint32_t BmpPelsPerMetre(const ISResolution *res, double value) {
    // NaN fails value > 0.0. The cast truncates, so 2834.6 becomes 2834.
    if (res == nullptr || res->unit != 0 || !(value > 0.0) || value > 2147483647.0) return 0;
    return uint32_t(int32_t(value));
}

}  // namespace

// Writes the 54-byte header at once. Rows then go through IS40_WriteNextBMPLine, and
// IS40_DestroyWriteBMPLines closes the writer. The palette and flags are not used.
HISLINES IS40_InitWriteBMPLines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t paletteColours, const uint8_t * /*palette*/, const ISResolution *res,
                                int32_t /*flags*/) {
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || paletteColours != 0 || width <= 0 || height <= 0) return nullptr;
    const int32_t bpp = bitsPerPixel / 8;
    // Pads each row to four bytes; for example, width 5 at 24 bits is 15 bytes, padded to 16.
    const uint64_t rowBytes = (uint64_t(width) * bpp + 3) & ~uint64_t(3);
    const uint64_t fileSize = 54 + rowBytes * uint64_t(height);
    // The file-size field at offset 2 is only 32 bits.
    if (fileSize > 0xFFFFFFFFu) return nullptr;
    ISLineWriter *w = NewLineWriter(kLinesBMP, dest, width, height, bpp, size_t(rowBytes));
    if (w == nullptr) return nullptr;
    uint8_t header[54] = {'B', 'M'};
    PutLE32(header + 2, uint32_t(fileSize));
    PutLE32(header + 10, 54);
    PutLE32(header + 14, 40);
    PutLE32(header + 18, uint32_t(width));
    // A positive height means the first stored row is the bottom of the picture.
    PutLE32(header + 22, uint32_t(height));
    // Planes is 1. The compression and colour-count fields stay 0, which is BI_RGB.
    PutLE16(header + 26, 1);
    PutLE16(header + 28, uint32_t(bitsPerPixel));
    PutLE32(header + 34, uint32_t(rowBytes * uint64_t(height)));
    PutLE32(header + 38, BmpPelsPerMetre(res, res != nullptr ? res->x : 0.0));
    PutLE32(header + 42, BmpPelsPerMetre(res, res != nullptr ? res->y : 0.0));
    // A failed header write is kept in failed. Every later row is then refused, and destroy
    // reports failure.
    if (!DestWrite(dest, header, sizeof header)) w->failed = 1;
    return w;
}

int32_t IS40_WriteNextBMPLine(HISLINES w, const uint8_t *row) {
    // Rows past height, and rows after any error, are refused with 0.
    if (w == nullptr || w->kind != kLinesBMP || row == nullptr || w->failed || w->rowsWritten >= w->height) return 0;
    uint8_t *out = w->row;
    const int32_t bpp = w->bytesPerPixel;
    // Input pixels are RGB or RGBA; the loop swaps red and blue into the writer's row buffer.
    for (int32_t x = 0; x < w->width; ++x) {
        const uint8_t *s = row + size_t(x) * bpp;
        uint8_t *d = out + size_t(x) * bpp;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (bpp == 4) d[3] = s[3];
    }
    const size_t rowBytes = (size_t(w->width) * bpp + 3) & ~size_t(3);
    if (!DestWrite(w->dest, out, rowBytes)) {
        w->failed = 1;
        return 0;
    }
    ++w->rowsWritten;
    return 1;
}

int32_t IS40_DestroyWriteBMPLines(HISLINES w) {
    if (w == nullptr || w->kind != kLinesBMP) return 0;
    // Success needs every row written without error, and only then is dest marked complete.
    const int32_t ok = (!w->failed && w->rowsWritten == w->height) ? 1 : 0;
    if (ok) w->dest->complete = 1;
    FreeLineWriter(w);
    return ok;
}

// One-call form: each input row of width * bytes-per-pixel bytes, with no padding, is passed to
// the line writer.
int32_t IS3WriteBMP(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t paletteColours, const uint8_t *palette, const ISResolution32 *res, int32_t flags) {
    if (data == nullptr) return 0;
    const ISResolution r = WidenResolution(res);
    ISLineWriter *w = IS40_InitWriteBMPLines(dest, width, height, bitsPerPixel, paletteColours, palette, &r, flags);
    return WriteAllLines(w, data, size_t(width) * size_t(bitsPerPixel / 8), true, IS40_WriteNextBMPLine, IS40_DestroyWriteBMPLines);
}

// ---- Size probe from the headers: size, bits per pixel and the header's
// dots per metre (none for the 12-byte core header). ----

bool ProbeBMP(const uint8_t *d, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res) {
    if (d == nullptr || size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t infoSize = ReadLE32(d + 14);
    ISResolution32 r{0, 0, kISResolutionNone};
    int64_t w, h;
    uint32_t bits;
    if (infoSize == 12) {
        w = ReadLE16(d + 18);
        h = ReadLE16(d + 20);
        bits = ReadLE16(d + 24);
    } else if (infoSize >= 40 && size >= 54) {
        w = int32_t(ReadLE32(d + 18));
        h = int32_t(ReadLE32(d + 22));
        if (h < 0) h = -h;
        bits = ReadLE16(d + 28);
        const int32_t xppm = int32_t(ReadLE32(d + 38)), yppm = int32_t(ReadLE32(d + 42));
        // A resolution is reported only when either field is nonzero.
        if (xppm != 0 || yppm != 0) r = ISResolution32{xppm, yppm, kISResolutionMetre};
    } else {
        return false;
    }
    // A height of -2147483648 becomes 2147483648 after negation, so the upper bound rejects it.
    if (w <= 0 || h <= 0 || h > 0x7FFFFFFF || bits == 0 || bits > 32) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    *bitsPerPixel = int32_t(bits);
    *res = r;
    return true;
}
