// Photoshop files (our own code): writing a flat 8-bit RGB image with raw
// planes, and the size probe, which also reads the resolution resource
// (0x03ED: horizontal and vertical resolution as 16.16 fixed point, each
// followed by its unit, 1 = per inch, 2 = per centimetre).
#include <cstdlib>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/dest_types.h"
#include "imaging/library/imaging_library.h"
#include "imaging/library/source_types.h"

namespace {

inline uint32_t ReadBE16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t ReadBE32(const uint8_t *p) { return ReadBE16(p) << 16 | ReadBE16(p + 2); }

}  // namespace

int32_t IS3WritePSD(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t /*reserved1*/, int32_t /*reserved2*/) {
    if (dest == nullptr || data == nullptr || bitsPerPixel != 24 || width <= 0 || height <= 0 || width > 30000 ||
        height > 30000)
        return 0;
    uint8_t header[26 + 4 + 4 + 4 + 2] = {'8', 'B', 'P', 'S'};
    PutBE16(header + 4, 1);   // version
    PutBE16(header + 12, 3);  // channels
    PutBE32(header + 14, uint32_t(height));
    PutBE32(header + 18, uint32_t(width));
    PutBE16(header + 22, 8);  // bits per channel
    PutBE16(header + 24, 3);  // RGB
    // Colour mode data, image resources, layer and mask information: empty.
    // Then the image data: compression 0 (raw planes).
    uint8_t *plane = static_cast<uint8_t *>(std::malloc(size_t(width)));
    bool ok = plane != nullptr && DestWrite(dest, header, sizeof header);
    for (int c = 0; ok && c < 3; ++c)
        for (int32_t y = 0; ok && y < height; ++y) {
            const uint8_t *row = data + size_t(y) * size_t(width) * 3;
            for (int32_t x = 0; x < width; ++x) plane[x] = row[3 * size_t(x) + c];
            ok = DestWrite(dest, plane, size_t(width));
        }
    std::free(plane);
    if (!ok) return 0;
    dest->complete = 1;
    return 1;
}

bool ProbePSD(const uint8_t *d, size_t size, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
              ISResolution32 *res) {
    if (d == nullptr || size < 26 || std::memcmp(d, "8BPS", 4) != 0) return false;
    const uint32_t version = ReadBE16(d + 4), channels = ReadBE16(d + 12);
    const uint32_t h = ReadBE32(d + 14), w = ReadBE32(d + 18), depth = ReadBE16(d + 22);
    if ((version != 1 && version != 2) || channels == 0 || channels > 56 || w == 0 || h == 0 || w > 300000 ||
        h > 300000 || (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return false;
    ISResolution32 r{0, 0, kISResolutionNone};
    size_t pos = 26;
    if (size - pos >= 4) pos += 4 + size_t(ReadBE32(d + pos));  // colour mode data
    if (pos <= size && size - pos >= 4) {
        const size_t end = pos + 4 + size_t(ReadBE32(d + pos));
        pos += 4;
        // Image resources: '8BIM', id, padded Pascal name, size, padded data.
        while (pos + 12 <= end && end <= size && std::memcmp(d + pos, "8BIM", 4) == 0) {
            const uint32_t id = ReadBE16(d + pos + 4);
            size_t p = pos + 6;
            const size_t nameBytes = (size_t(d[p]) + 2) & ~size_t(1);
            p += nameBytes;
            if (p + 4 > end) break;
            const size_t dataBytes = ReadBE32(d + p);
            p += 4;
            if (dataBytes > end - p) break;
            if (id == 0x03ED && dataBytes >= 16) {
                const uint32_t unit = ReadBE16(d + p + 4);
                r.x = int32_t(ReadBE32(d + p) >> 16);
                r.y = int32_t(ReadBE32(d + p + 8) >> 16);
                r.unit = unit == 1 ? kISResolutionInch : unit == 2 ? kISResolutionCentimetre : kISResolutionNone;
                if (r.unit == kISResolutionNone) r.x = r.y = 0;
            }
            pos = p + ((dataBytes + 1) & ~size_t(1));
        }
    }
    *width = int32_t(w);
    *height = int32_t(h);
    *bitsPerPixel = int32_t(channels * depth);
    *res = r;
    return true;
}

int32_t IS3GetPSDDims(HISSRC source, int32_t *width, int32_t *height, int32_t *bitsPerPixel, ISResolution32 *res) {
    if (source == nullptr || width == nullptr || height == nullptr || bitsPerPixel == nullptr || res == nullptr)
        return 0;
    return ProbePSD(source->data + source->pos, source->size - source->pos, width, height, bitsPerPixel, res) ? 1 : 0;
}
