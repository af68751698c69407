// Fuzz target: well-formed PNG files built from the input (every colour type
// and valid depth, interlacing, palettes, tRNS), so that the reader's own
// code after libpng (the expansion to RGBA32, the row set-up) and the chunk
// walk of the size probe run on every input instead of stopping at a CRC.
#include <png.h>

#include <algorithm>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_decode.h"
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"
#include "imaging/library/imaging_library.h"

namespace {

void Append(png_structp png, png_bytep data, size_t n) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Quiet(png_structp, png_const_charp) {}

struct PngParams {
    png_uint_32 w, h;
    int type, depth, interlace;
    bool trns;
    int entries, trnsEntries;
    png_colorp palette;
    png_bytep alphas;
    png_color_16 trnsColour;
};

// Writes the file; the only function here that libpng may leave by longjmp.
bool WriteRows(const PngParams &p, size_t rowBytes, png_bytep *rows, std::vector<uint8_t> &file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, Append, NoFlush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, p.w, p.h, p.depth, p.type, p.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p.type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, p.palette, p.entries);
    if (p.trns) {
        if (p.type == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, p.alphas, p.trnsEntries, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &p.trnsColour);
    }
    png_write_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "row size");
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The rows from the input, then the file.
bool WritePng(const PngParams &p, FuzzBytes &in, std::vector<uint8_t> &file) {
    const int channels = p.type == PNG_COLOR_TYPE_RGB          ? 3
                         : p.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : p.type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                               : 1;
    const size_t rowBytes = (size_t(p.w) * channels * p.depth + 7) / 8;
    std::vector<png_byte> pixels(rowBytes * p.h);
    size_t k = 0;
    for (auto &b : pixels) b = in.Cycle(k);
    std::vector<png_bytep> rows(p.h);
    for (png_uint_32 y = 0; y < p.h; ++y) rows[y] = pixels.data() + y * rowBytes;
    return WriteRows(p, rowBytes, rows.data(), file);
}

// False when libpng refused the combination.
bool BuildPng(FuzzBytes &in, std::vector<uint8_t> &file, png_uint_32 &w, png_uint_32 &h, int &type, int &depth,
              bool &trns) {
    static const int kTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                                 PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA};
    w = 1 + in.Below(40);
    h = 1 + in.Below(40);
    type = kTypes[in.Below(5)];
    static const int kGrey[] = {1, 2, 4, 8, 16}, kPalette[] = {1, 2, 4, 8}, kOther[] = {8, 16};
    depth = type == PNG_COLOR_TYPE_GRAY      ? kGrey[in.Below(5)]
            : type == PNG_COLOR_TYPE_PALETTE ? kPalette[in.Below(4)]
                                             : kOther[in.Below(2)];
    const int interlace = in.Flag() ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    trns = in.Flag() && !(type & PNG_COLOR_MASK_ALPHA);
    // A full palette for the depth, so every index is valid; colours and
    // alphas follow from four input bytes. tRNS may cover only a part.
    png_color palette[256];
    png_byte alphas[256];
    const int entries = type == PNG_COLOR_TYPE_PALETTE ? 1 << depth : 1;
    const uint8_t r0 = in.Byte(), g0 = in.Byte(), b0 = in.Byte(), a0 = in.Byte();
    for (int i = 0; i < 256; ++i) {
        palette[i] =
            png_color{static_cast<png_byte>(r0 + 7 * i), static_cast<png_byte>(g0 ^ i), static_cast<png_byte>(b0 + i)};
        alphas[i] = static_cast<png_byte>(a0 * i);
    }
    const int trnsEntries = 1 + static_cast<int>(in.Below(static_cast<unsigned>(entries)));
    png_color_16 trnsColour{};
    trnsColour.gray = static_cast<png_uint_16>(in.Byte() % (1u << std::min(depth, 8)));
    trnsColour.red = in.Byte();
    trnsColour.green = in.Byte();
    trnsColour.blue = in.Byte();

    return WritePng(PngParams{w, h, type, depth, interlace, trns, entries, trnsEntries, palette, alphas, trnsColour},
                    in, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool limited = (SetImageReadPixelLimit(int64_t(1) << 22), true);
    (void)limited;
    FuzzBytes in{data, size};
    std::vector<uint8_t> file;
    png_uint_32 w = 0, h = 0;
    int type = 0, depth = 0;
    bool trns = false;
    if (!BuildPng(in, file, w, h, type, depth, trns)) return 0;
    // Damage the file after the header now and then: the reader must fail cleanly.
    const unsigned cut = in.Below(4) == 0 ? in.Below(static_cast<unsigned>(file.size())) : 0;
    if (cut > 33) file.resize(cut);

    int32_t pw = 0, ph = 0, bpp = 0;
    ISResolution32 res{};
    if (ProbePNG(file.data(), file.size(), &pw, &ph, &bpp, &res)) {
        if (pw != int32_t(w) || ph != int32_t(h)) __builtin_trap();
    } else if (cut == 0) {
        __builtin_trap();  // a whole file always probes
    }
    int32_t dw = 0, dh = 0;
    uint8_t *pixels = DecodePNG(file.data(), file.size(), &dw, &dh);
    if (pixels == nullptr) {
        if (cut == 0) __builtin_trap();  // a whole file always decodes
        return 0;
    }
    if (dw != int32_t(w) || dh != int32_t(h)) __builtin_trap();
    // Without alpha or tRNS every pixel is opaque; grey comes out as r = g = b.
    const bool opaque = !(type & PNG_COLOR_MASK_ALPHA) && !trns;
    for (size_t i = 0, n = size_t(dw) * size_t(dh); i < n; ++i) {
        const uint8_t *p = pixels + 4 * i;
        if (opaque && p[3] != 255) __builtin_trap();
        if (!(type & PNG_COLOR_MASK_COLOR) && (p[0] != p[1] || p[1] != p[2])) __builtin_trap();
    }
    GlobalFree(pixels);
    return 0;
}
