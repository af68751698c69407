// Enhanced metafiles (our own code). Writing: a header, one StretchDIBits
// record holding the image as a 24-bit device-independent bitmap, and the
// end record, framed at 96 dots per inch. Rendering: every StretchDIBits
// record of a metafile is drawn, scaled from the picture bounds to the output
// size (nearest pixel), over a background colour; other records are not drawn.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/global_memory.h"
#include "imaging/library/imaging_library.h"
#include "imaging/library/source_types.h"

namespace {

// Record type numbers, and the byte sizes of the records as written here.
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrStretchDIBits = 81;
constexpr size_t kHeaderBytes = 108;
constexpr size_t kStretchBytes = 80;  // the record before its bitmap info
constexpr size_t kEofBytes = 20;

}  // namespace

// Writes a three-record metafile from top-down RGB rows of width * 3 bytes. Each side is limited
// to 0x7FFF pixels.
int32_t IS3WriteRGBToEMF(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t /*flags*/) {
    if (dest == nullptr || data == nullptr || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return 0;
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    const uint64_t bitsBytes = rowBytes * uint64_t(height);
    const uint64_t recordBytes = kStretchBytes + 40 + bitsBytes;
    const uint64_t total = kHeaderBytes + recordBytes + kEofBytes;
    // The total must fit the header's 32-bit size field at offset 48.
    if (total > 0x7FFFFFFF) return 0;
    // Header, fixed record part and 40-byte bitmap info share one zeroed buffer, so every field
    // not set stays 0.
    uint8_t head[kHeaderBytes + kStretchBytes + 40] = {};
    uint8_t *h = head;
    PutLE32(h + 0, kEmrHeader);
    PutLE32(h + 4, kHeaderBytes);
    PutLE32(h + 8, 0);  // bounds in device pixels, inclusive
    PutLE32(h + 12, 0);
    PutLE32(h + 16, uint32_t(width - 1));
    PutLE32(h + 20, uint32_t(height - 1));
    // Frame in 0.01 mm at 96 dpi.
    PutLE32(h + 32, uint32_t((int64_t(width) * 2540 + 48) / 96));
    // Frame size rounded to 0.01 mm at 96 dpi. For example, 100 px gives (254000 + 48) / 96 =
    // 2646.
    PutLE32(h + 36, uint32_t((int64_t(height) * 2540 + 48) / 96));
    std::memcpy(h + 40, " EMF", 4);
    PutLE32(h + 44, 0x10000);
    PutLE32(h + 48, uint32_t(total));
    PutLE32(h + 52, 3);  // records
    PutLE16(h + 56, 1);  // handles
    PutLE32(h + 72, 1024);  // reference device: 1024 x 768 pixels, 270 x 203 mm (96 dpi)
    PutLE32(h + 76, 768);
    PutLE32(h + 80, 270);
    PutLE32(h + 84, 203);
    // The reference device's size in micrometres.
    PutLE32(h + 100, 270000);
    PutLE32(h + 104, 203000);
    uint8_t *s = head + kHeaderBytes;
    PutLE32(s + 0, kEmrStretchDIBits);
    PutLE32(s + 4, uint32_t(recordBytes));
    // The record's bounds; the destination and source origins stay 0.
    PutLE32(s + 16, uint32_t(width - 1));
    PutLE32(s + 20, uint32_t(height - 1));
    PutLE32(s + 40, uint32_t(width));   // cxSrc
    PutLE32(s + 44, uint32_t(height));  // cySrc
    PutLE32(s + 48, kStretchBytes);     // offBmiSrc
    PutLE32(s + 52, 40);                // cbBmiSrc
    // The bits follow the bitmap info directly.
    PutLE32(s + 56, kStretchBytes + 40);
    PutLE32(s + 60, uint32_t(bitsBytes));
    PutLE32(s + 68, 0x00CC0020);  // SRCCOPY
    PutLE32(s + 72, uint32_t(width));
    PutLE32(s + 76, uint32_t(height));
    uint8_t *bmi = s + kStretchBytes;
    PutLE32(bmi + 0, 40);
    PutLE32(bmi + 4, uint32_t(width));
    // A positive DIB height means bottom-up, matching the loop below that writes the last input
    // row first.
    PutLE32(bmi + 8, uint32_t(height));
    PutLE16(bmi + 12, 1);
    PutLE16(bmi + 14, 24);
    PutLE32(bmi + 20, uint32_t(bitsBytes));
    bool ok = DestWrite(dest, head, sizeof head);
    // Only the first width * 3 bytes are rewritten, so the padding stays zero.
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        const uint8_t *src = data + size_t(y) * size_t(width) * 3;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * size_t(x)] = src[3 * size_t(x) + 2];
            row[3 * size_t(x) + 1] = src[3 * size_t(x) + 1];
            row[3 * size_t(x) + 2] = src[3 * size_t(x)];
        }
        ok = DestWrite(dest, row.data(), row.size());
    }
    uint8_t eof[kEofBytes] = {};
    PutLE32(eof, kEmrEof);
    PutLE32(eof + 4, kEofBytes);
    PutLE32(eof + 16, kEofBytes);
    // After any failed write nothing more is written, the call returns 0, and dest is not marked
    // complete.
    if (ok) ok = DestWrite(dest, eof, sizeof eof);
    if (!ok) return 0;
    dest->complete = 1;
    return 1;
}

// Returns width * height pixels, 3 bytes each in RGB order, top row first, in a GlobalAlloc block.
// background's low byte is red.
uint8_t *RenderEMF(const uint8_t *d, size_t size, int32_t width, int32_t height, uint32_t background) {
    if (d == nullptr || size < 88 || ReadLE32(d) != kEmrHeader || std::memcmp(d + 40, " EMF", 4) != 0) return nullptr;
    // ImageReadPixelLimit caps the output pixel count, which also bounds the allocation below.
    if (width <= 0 || height <= 0 || int64_t(width) > ImageReadPixelLimit() / height) return nullptr;
    const uint32_t headerBytes = ReadLE32(d + 4);
    if (headerBytes < 88 || headerBytes > size) return nullptr;
    const int64_t left = int32_t(ReadLE32(d + 8)), top = int32_t(ReadLE32(d + 12));
    // Bounds are inclusive, so left 0 and right 99 give a width of 100.
    const int64_t boundsW = int64_t(int32_t(ReadLE32(d + 16))) - left + 1;
    const int64_t boundsH = int64_t(int32_t(ReadLE32(d + 20))) - top + 1;
    const size_t count = size_t(width) * size_t(height);
    uint8_t *out = static_cast<uint8_t *>(GlobalAlloc(count * 3));
    if (out == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        out[3 * i] = uint8_t(background);
        out[3 * i + 1] = uint8_t(background >> 8);
        out[3 * i + 2] = uint8_t(background >> 16);
    }
    size_t pos = headerBytes;
    while (pos + 8 <= size) {
        const uint32_t type = ReadLE32(d + pos), bytes = ReadLE32(d + pos + 4);
        // A record size below 8, or one that passes the end of the data, stops the walk.
        if (bytes < 8 || bytes > size - pos) break;
        if (type == kEmrEof) break;
        // Records are only drawn when the picture bounds are non-empty.
        if (type == kEmrStretchDIBits && bytes >= kStretchBytes && boundsW > 0 && boundsH > 0) {
            const uint8_t *r = d + pos;
            const int64_t xDest = int32_t(ReadLE32(r + 24)), yDest = int32_t(ReadLE32(r + 28));
            const int64_t xSrc = int32_t(ReadLE32(r + 32)), ySrc = int32_t(ReadLE32(r + 36));
            const int64_t cxSrc = int32_t(ReadLE32(r + 40)), cySrc = int32_t(ReadLE32(r + 44));
            const uint32_t offBmi = ReadLE32(r + 48), cbBmi = ReadLE32(r + 52);
            const uint32_t offBits = ReadLE32(r + 56), cbBits = ReadLE32(r + 60);
            const int64_t cxDest = int32_t(ReadLE32(r + 72)), cyDest = int32_t(ReadLE32(r + 76));
            // Offsets are relative to the record start and must stay inside the record.
            if (cbBmi >= 12 && offBmi <= bytes && cbBmi <= bytes - offBmi && offBits <= bytes &&
                cbBits <= bytes - offBits && cxSrc > 0 && cySrc > 0 && cxDest > 0 && cyDest > 0) {
                // A bitmap file in memory: file header, bitmap info, bits.
                std::vector<uint8_t> file(14 + size_t(cbBmi) + size_t(cbBits));
                file[0] = 'B';
                file[1] = 'M';
                PutLE32(file.data() + 2, uint32_t(file.size()));
                PutLE32(file.data() + 10, 14 + cbBmi);
                std::memcpy(file.data() + 14, r + offBmi, cbBmi);
                if (cbBits > 0) std::memcpy(file.data() + 14 + cbBmi, r + offBits, cbBits);
                int32_t bw = 0, bh = 0;
                // Any layout DecodeBMP accepts can be drawn. A bitmap it rejects is skipped
                // without error.
                uint8_t *bitmap = DecodeBMP(file.data(), file.size(), &bw, &bh);
                if (bitmap != nullptr) {
                    // Output pixel (ox, oy) shows picture point (left + (ox + 0.5) boundsW / width, ...).
                    for (int32_t oy = 0; oy < height; ++oy) {
                        // Doubled integer coordinates sample pixel centres exactly. For example,
                        // height 100 and boundsH 200 give py2 = 200 at oy = 0, which is picture y
                        // 1.0.
                        const int64_t py2 = (2 * int64_t(oy) + 1) * boundsH;  // 2 x height x picture y
                        const int64_t py = top * 2 * height + py2;
                        if (py < 2 * height * yDest || py >= 2 * height * (yDest + cyDest)) continue;
                        // The source row is proportional to the offset into the destination
                        // rectangle. The 128-bit product avoids overflow.
                        const int64_t sy = ySrc + int64_t(__int128(py - 2 * height * yDest) * cySrc / (2 * height * cyDest));
                        if (sy < 0 || sy >= bh) continue;
                        for (int32_t ox = 0; ox < width; ++ox) {
                            const int64_t px = left * 2 * width + (2 * int64_t(ox) + 1) * boundsW;
                            if (px < 2 * width * xDest || px >= 2 * width * (xDest + cxDest)) continue;
                            const int64_t sx = xSrc + int64_t(__int128(px - 2 * width * xDest) * cxSrc / (2 * width * cxDest));
                            if (sx < 0 || sx >= bw) continue;
                            // Alpha is dropped, so a drawn pixel fully replaces the background.
                            const uint8_t *p = bitmap + (size_t(sy) * size_t(bw) + size_t(sx)) * 4;
                            uint8_t *o = out + (size_t(oy) * size_t(width) + size_t(ox)) * 3;
                            o[0] = p[0];
                            o[1] = p[1];
                            o[2] = p[2];
                        }
                    }
                    GlobalFree(bitmap);
                }
            }
        }
        pos += bytes;
    }
    return out;
}

uint8_t *IS40_ReadMetafile(HISSRC source, int32_t width, int32_t height, uint32_t background, int32_t /*flags*/) {
    if (source == nullptr) return nullptr;
    // Renders from the current position to the end; pos is not advanced.
    return RenderEMF(source->data + source->pos, source->size - source->pos, width, height, background);
}
