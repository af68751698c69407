// Fuzz target: well-formed TIFF files built from the input, so that the
// reader's own line conversions run on every input: 1 to 4 samples of 1 to
// 16 bits, grey either way round, RGB, palettes, associated and unassociated
// alpha, contiguous and separate planes, strips and tiles, several codecs.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"
#include "imaging/library/imaging_library.h"

namespace {

// An in-memory file for libtiff's client callbacks. bytes holds the file, and pos is the single
// cursor that reads, writes and seeks share.
struct MemFile {
    std::vector<uint8_t> bytes;
    toff_t pos = 0;
};

// Copies at most the bytes left after pos. A cursor at or past the end reads 0 bytes, and the
// count actually read is returned.
tsize_t MemRead(thandle_t h, tdata_t out, tsize_t n) {
    auto *f = static_cast<MemFile *>(h);
    const toff_t avail = f->pos < f->bytes.size() ? f->bytes.size() - f->pos : 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(n), avail);
    std::memcpy(out, f->bytes.data() + f->pos, count);
    f->pos += count;
    return static_cast<tsize_t>(count);
}
// Grows the vector when the write ends past it, so a write after a seek beyond the end leaves zero
// bytes in the gap. The whole n is always reported as written.
tsize_t MemWrite(thandle_t h, tdata_t data, tsize_t n) {
    auto *f = static_cast<MemFile *>(h);
    if (f->pos + static_cast<size_t>(n) > f->bytes.size()) f->bytes.resize(f->pos + static_cast<size_t>(n));
    std::memcpy(f->bytes.data() + f->pos, data, static_cast<size_t>(n));
    f->pos += static_cast<size_t>(n);
    return n;
}
// Moves the cursor to off counted from the start, the cursor or the end, as whence says, and
// returns the new position; no limit is applied.
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto *f = static_cast<MemFile *>(h);
    const toff_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? f->pos : f->bytes.size());
    f->pos = base + off;
    return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile *>(h)->bytes.size(); }
// Returning 0 declines mapping, so libtiff reads through MemRead.
int NoMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void NoUnmap(thandle_t, tdata_t, toff_t) {}

// Parameters are drawn from the input in a fixed order, the tags are set before any data, and the
// directory is written last. It returns false when a data or directory write fails.
bool BuildTiff(FuzzBytes &in, MemFile &file, uint32_t &w, uint32_t &h) {
    // Null handlers keep libtiff from printing messages on each fuzz input.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF *tif = TIFFClientOpen("fuzz", "w", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, NoMap, NoUnmap);
    if (tif == nullptr) return false;
    w = 1 + in.Below(40);
    h = 1 + in.Below(40);
    static const uint16_t kBits[] = {1, 2, 4, 8, 16};
    static const uint16_t kPhotometric[] = {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB,
                                            PHOTOMETRIC_PALETTE};
    static const uint16_t kCompression[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE,
                                            COMPRESSION_PACKBITS};
    const uint16_t photometric = kPhotometric[in.Below(4)];
    // Palette images draw from the first four depths (1 to 8 bits); other images may also get 16.
    const uint16_t bits = photometric == PHOTOMETRIC_PALETTE ? kBits[in.Below(4)] : kBits[in.Below(5)];
    const bool alpha = photometric != PHOTOMETRIC_PALETTE && in.Flag();
    const uint16_t colour = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const uint16_t spp = static_cast<uint16_t>(colour + (alpha ? 1 : 0));
    // Only images with two or more samples can get separate planes.
    const bool separate = spp > 1 && in.Flag();
    const bool tiled = in.Flag();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, kCompression[in.Below(4)]);
    if (alpha) {
        const uint16_t extra = in.Flag() ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint16_t> map;
    if (photometric == PHOTOMETRIC_PALETTE) {
        // Three consecutive tables of 2^bits entries, for red, green and then blue; bits 4 gives
        // 48 entries with n = 16.
        map.resize(3u << bits);
        const uint8_t seed = in.Byte();
        for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint16_t>((i * 2654435761u + seed) >> 8);
        const size_t n = size_t(1) << bits;
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    size_t k = 0;
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)));
        const uint32_t planes = separate ? spp : 1;
        // The tile count is rounded down to a multiple of planes. With separate planes, libtiff
        // numbers the tiles of each plane in turn.
        for (uint32_t t = 0; ok && t < TIFFNumberOfTiles(tif) / planes * planes; ++t) {
            for (auto &b : tile) b = in.Cycle(k);
            ok = TIFFWriteEncodedTile(tif, t, tile.data(), static_cast<tmsize_t>(tile.size())) >= 0;
        }
    } else {
        // Rows per strip runs from 1 to h.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1 + in.Below(h));
        // With separate planes this is the size of one plane's row.
        std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
        const uint16_t planes = separate ? spp : 1;
        // Writes plane by plane, finishing all rows of a plane before the next, and each line
        // passes its plane as the sample argument.
        for (uint16_t s = 0; ok && s < planes; ++s)
            for (uint32_t y = 0; ok && y < h; ++y) {
                for (auto &b : line) b = in.Cycle(k);
                ok = TIFFWriteScanline(tif, line.data(), y, s) >= 0;
            }
    }
    // The directory is written only when every data write succeeded.
    ok = ok && TIFFWriteDirectory(tif) != 0;
    // Closing runs MemClose, which does nothing, so the bytes stay in file for the caller.
    TIFFClose(tif);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool limited = (SetImageReadPixelLimit(int64_t(1) << 22), true);
    (void)limited;
    FuzzBytes in{data, size};
    MemFile file;
    uint32_t w = 0, h = 0;
    if (!BuildTiff(in, file, w, h)) return 0;
    // One input in four is cut to a shorter length; cut 0 keeps the whole file.
    const unsigned cut = in.Below(4) == 0 ? in.Below(static_cast<unsigned>(file.bytes.size())) : 0;
    if (cut > 0) file.bytes.resize(cut);
    int32_t pw = 0, ph = 0, bpp = 0;
    ISResolution32 res{};
    // Sizes are compared only for whole files; a cut file may probe to any size or fail.
    if (ProbeTIFF(file.bytes.data(), file.bytes.size(), 0, &pw, &ph, &bpp, &res) && cut == 0 &&
        (pw != int32_t(w) || ph != int32_t(h)))
        __builtin_trap();
    int32_t dw = 0, dh = 0;
    uint8_t *pixels = DecodeTIFF(file.bytes.data(), file.bytes.size(), &dw, &dh);
    // A failed decode ends the input quietly, whether the file was cut or not.
    if (pixels == nullptr) return 0;
    if (dw != int32_t(w) || dh != int32_t(h)) __builtin_trap();
    uint32_t sum = 0;
    // Summing every RGBA byte through a volatile keeps the reads of the whole result.
    for (size_t i = 0, n = size_t(dw) * size_t(dh) * 4; i < n; ++i) sum += pixels[i];
    volatile uint32_t sink = sum;
    (void)sink;
    GlobalFree(pixels);
    return 0;
}
