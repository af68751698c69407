// Our own TGA reader: colour-mapped (8-bit indices), true colour (15, 16,
// 24, 32 bits) and grey (8 bits, or 16 with alpha), raw or run-length coded,
// any of the four origins. A 32-bit image whose alpha bytes are all 0 is
// taken as opaque, since many writers leave that byte unused.
#include <algorithm>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"

namespace {

// Decodes one stored value of `bits` bits into RGBA.
inline void Convert(const uint8_t *in, uint32_t bits, bool grey, bool alpha16, uint8_t *out) {
    // Grey copies the value to R, G and B; 16-bit grey carries alpha in its second byte.
    if (grey) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = bits == 16 ? in[1] : 255;
        return;
    }
    switch (bits) {
        case 15:
        // 5-5-5 little-endian, red highest. Each field scales from 0..31 to 0..255 rounded, e.g.
        // 16 gives (4080 + 15) / 31 = 132.
        case 16: {
            const uint32_t v = ReadLE16(in);
            out[0] = uint8_t((((v >> 10) & 31) * 255 + 15) / 31);
            out[1] = uint8_t((((v >> 5) & 31) * 255 + 15) / 31);
            out[2] = uint8_t(((v & 31) * 255 + 15) / 31);
            // The top bit is alpha only for 16-bit values when the descriptor announces alpha
            // bits.
            out[3] = (bits == 16 && alpha16) ? ((v & 0x8000) ? 255 : 0) : 255;
            break;
        }
        // Stored order is blue, green, red, then alpha for 32 bits.
        case 24:
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
            break;
        default:
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
            break;
    }
}

}  // namespace

// Returns a caller-owned RGBA buffer from AllocDecodedRGBA, or null on bad or short input.
uint8_t *DecodeTGA(const uint8_t *d, size_t size, int32_t *width, int32_t *height) {
    if (d == nullptr || size < 18) return nullptr;
    const uint32_t idLength = d[0], cmapType = d[1], type = d[2];
    const uint32_t cmapFirst = ReadLE16(d + 3), cmapLength = ReadLE16(d + 5), cmapBits = d[7];
    const int64_t w = ReadLE16(d + 12), h = ReadLE16(d + 14);
    const uint32_t bits = d[16], desc = d[17];
    // Types 9 to 11 are run-length forms of 1 to 3; any other type leaves base outside 1..3 and is
    // rejected.
    const bool rle = type >= 9;
    const uint32_t base = rle ? type - 8 : type;
    if (cmapType > 1 || w == 0 || h == 0) return nullptr;
    if (base == 1) {
        if (cmapType != 1 || bits != 8 || cmapLength == 0) return nullptr;
    } else if (base == 2) {
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    } else if (base == 3) {
        if (bits != 8 && bits != 16) return nullptr;
    } else {
        return nullptr;
    }
    if (cmapType == 1 && cmapBits != 15 && cmapBits != 16 && cmapBits != 24 && cmapBits != 32) return nullptr;
    // The descriptor's low four bits count alpha bits; nonzero makes the 16-bit top bit alpha.
    const bool alpha16 = (desc & 15) != 0;
    size_t pos = 18 + idLength;

    // Colour map, decoded to RGBA; indices outside it give opaque black.
    uint8_t palette[256][4];  // 8-bit indices reach 256 entries
    std::memset(palette, 0, sizeof palette);
    for (auto &e : palette) e[3] = 255;
    if (cmapType == 1) {
        const size_t entryBytes = (cmapBits + 7) / 8;
        const size_t mapBytes = size_t(cmapLength) * entryBytes;
        // min guards against pos already past the end when the ID field is longer than the file.
        if (mapBytes > size - std::min(pos, size)) return nullptr;
        for (uint32_t i = 0; i < cmapLength; ++i) {
            // cmapFirst is the index of the first stored entry; entries at 256 or above are
            // skipped.
            const uint32_t index = cmapFirst + i;
            if (index < 256)
                Convert(d + pos + i * entryBytes, cmapBits, false, cmapBits == 16 && alpha16, palette[index]);
        }
        pos += mapBytes;
    }
    // Catches an ID field running past the end when no map follows, e.g. size 18 with ID length 5.
    if (pos > size) return nullptr;

    uint8_t *pixels = AllocDecodedRGBA(w, h);
    if (pixels == nullptr) return nullptr;
    // 15 or 16 bits take 2 bytes, 24 take 3, 32 take 4, 8 take 1.
    const size_t pixelBytes = (bits + 7) / 8;
    const size_t count = size_t(w) * size_t(h);
    const bool topDown = (desc & 0x20) != 0, rightToLeft = (desc & 0x10) != 0;
    bool ok = true;
    size_t i = 0;
    // Puts the i-th pixel in file order at its output place. Bit 5 starts rows at the top, bit 4
    // runs right to left. With w = 4, h = 3 and both clear, i = 0 lands at x = 0, y = 2.
    auto put = [&](const uint8_t *in) {
        const size_t row = i / size_t(w), col = i % size_t(w);
        const size_t y = topDown ? row : size_t(h) - 1 - row;
        const size_t x = rightToLeft ? size_t(w) - 1 - col : col;
        uint8_t *out = pixels + (y * size_t(w) + x) * 4;
        if (base == 1)
            std::memcpy(out, palette[in[0]], 4);
        else
            Convert(in, bits, base == 3, alpha16, out);
        ++i;
    };
    if (!rle) {
        // All pixels must fit in the data before any is decoded.
        if (count > (size - pos) / pixelBytes) ok = false;
        for (; ok && i < count;) put(d + pos + i * pixelBytes);
    } else {
        while (i < count) {
            if (pos >= size) {
                ok = false;
                break;
            }
            // The low seven bits give 1 to 128 pixels. With the high bit set one pixel repeats;
            // clear means that many literal pixels.
            const uint32_t head = d[pos++];
            const size_t n = (head & 0x7F) + 1;
            if (head & 0x80) {
                if (size - pos < pixelBytes) {
                    ok = false;
                    break;
                }
                // A run past the last pixel is cut at count, but the whole packet is consumed.
                for (size_t k = 0; k < n && i < count; ++k) put(d + pos);
                pos += pixelBytes;
            } else {
                if (n > (size - pos) / pixelBytes) {
                    ok = false;
                    break;
                }
                for (size_t k = 0; k < n && i < count; ++k) put(d + pos + k * pixelBytes);
                pos += n * pixelBytes;
            }
        }
    }
    // Truncated input fails the whole image rather than leaving rows unset.
    if (!ok) {
        GlobalFree(pixels);
        return nullptr;
    }
    // Only 32-bit true colour is checked; one nonzero alpha keeps every value as decoded.
    if (base == 2 && bits == 32) {
        bool anyAlpha = false;
        for (size_t k = 0; k < count && !anyAlpha; ++k) anyAlpha = pixels[4 * k + 3] != 0;
        if (!anyAlpha)
            for (size_t k = 0; k < count; ++k) pixels[4 * k + 3] = 255;
    }
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

// ---- Writing: uncompressed true colour, top row first (descriptor bit 5),
// 32 bits with 8 alpha bits (BGRA) or 24 bits (BGR). ----

HISLINES IS40_InitWriteTGALines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t /*reserved1*/, int32_t /*reserved2*/) {
    // Width and height must fit the 16-bit header fields.
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    const int32_t bpp = bitsPerPixel / 8;
    // The last argument is the size of w->row, into which each row is converted before writing.
    ISLineWriter *w = NewLineWriter(kLinesTGA, dest, width, height, bpp, size_t(width) * bpp);
    if (w == nullptr) return nullptr;
    uint8_t header[18] = {};
    header[2] = 2;  // uncompressed true colour
    PutLE16(header + 12, uint32_t(width));
    PutLE16(header + 14, uint32_t(height));
    header[16] = uint8_t(bitsPerPixel);
    // Bit 5 puts the top row first; the low bits announce 8 alpha bits for 32-bit output, 0 for
    // 24.
    header[17] = uint8_t(0x20 | (bpp == 4 ? 8 : 0));
    // The writer is still returned, marked failed, so later rows are refused and destroy returns
    // 0.
    if (!DestWrite(dest, header, sizeof header)) w->failed = 1;
    return w;
}

// row holds RGB or RGBA. Red and blue are swapped into w->row for the file's BGR(A) order.
int32_t IS40_WriteNextTGALine(HISLINES w, const uint8_t *row) {
    if (w == nullptr || w->kind != kLinesTGA || row == nullptr || w->failed || w->rowsWritten >= w->height) return 0;
    const int32_t bpp = w->bytesPerPixel;
    for (int32_t x = 0; x < w->width; ++x) {
        const uint8_t *s = row + size_t(x) * bpp;
        uint8_t *d = w->row + size_t(x) * bpp;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (bpp == 4) d[3] = s[3];
    }
    if (!DestWrite(w->dest, w->row, size_t(w->width) * bpp)) {
        w->failed = 1;
        return 0;
    }
    ++w->rowsWritten;
    return 1;
}

// No footer is written. complete is set only when every row went out and none failed.
int32_t IS40_DestroyWriteTGALines(HISLINES w) {
    if (w == nullptr || w->kind != kLinesTGA) return 0;
    const int32_t ok = (!w->failed && w->rowsWritten == w->height) ? 1 : 0;
    if (ok) w->dest->complete = 1;
    FreeLineWriter(w);
    return ok;
}

// Rows are tightly packed, width x bitsPerPixel / 8 bytes each.
int32_t IS3WriteTGA(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t reserved1, int32_t reserved2) {
    if (data == nullptr) return 0;
    ISLineWriter *w = IS40_InitWriteTGALines(dest, width, height, bitsPerPixel, reserved1, reserved2);
    return WriteAllLines(w, data, size_t(width) * size_t(bitsPerPixel / 8), false, IS40_WriteNextTGALine,
                         IS40_DestroyWriteTGALines);
}
