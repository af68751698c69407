// PCX writing (our own code): version 5, 24 bits as three 8-bit planes per
// row (red, green, blue), each run-length coded; rows padded to an even
// length; 72 dots per inch in the header.
#include <cstdlib>
#include <cstring>

#include "imaging/library/dest_types.h"
#include "imaging/library/imaging_library.h"

namespace {

// Run-length codes one plane row into out; returns the bytes written (at most
// 2 x n).
size_t PackPcxPlane(const uint8_t *plane, size_t n, uint8_t *out) {
    size_t o = 0;
    for (size_t i = 0; i < n;) {
        const uint8_t v = plane[i];
        size_t run = 1;
        while (i + run < n && run < 63 && plane[i + run] == v) ++run;
        if (run > 1 || v >= 0xC0) out[o++] = uint8_t(0xC0 | run);
        out[o++] = v;
        i += run;
    }
    return o;
}

}  // namespace

int32_t IS3WritePCX(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t /*reserved1*/, int32_t /*reserved2*/) {
    if (dest == nullptr || data == nullptr || bitsPerPixel != 24 || width <= 0 || height <= 0 || width > 0xFFFF ||
        height > 0xFFFF)
        return 0;
    const size_t lineBytes = (size_t(width) + 1) & ~size_t(1);
    uint8_t header[128] = {0x0A, 5, 1, 8};
    PutLE16(header + 8, uint32_t(width - 1));
    PutLE16(header + 10, uint32_t(height - 1));
    PutLE16(header + 12, 72);
    PutLE16(header + 14, 72);
    header[65] = 3;
    PutLE16(header + 66, uint32_t(lineBytes));
    PutLE16(header + 68, 1);
    uint8_t *plane = static_cast<uint8_t *>(std::calloc(1, lineBytes));
    uint8_t *packed = static_cast<uint8_t *>(std::malloc(lineBytes * 2));
    bool ok = plane != nullptr && packed != nullptr && DestWrite(dest, header, sizeof header);
    for (int32_t y = 0; ok && y < height; ++y) {
        const uint8_t *row = data + size_t(y) * size_t(width) * 3;
        for (int c = 0; ok && c < 3; ++c) {
            for (int32_t x = 0; x < width; ++x) plane[x] = row[3 * size_t(x) + c];
            ok = DestWrite(dest, packed, PackPcxPlane(plane, lineBytes, packed));
        }
    }
    std::free(plane);
    std::free(packed);
    if (!ok) return 0;
    dest->complete = 1;
    return 1;
}
