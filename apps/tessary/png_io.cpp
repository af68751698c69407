/*
 * Reads and writes PNG pictures through libpng. Every libpng call runs inside ReadRows or
 * WriteRows, which set the jump point. OnPngError stores libpng's message in the caller's
 * registered string and jumps back, so the wrappers get false, free the libpng structures and turn
 * the message into plain words. For writing, WritePngRows and WritePng each supply a row callback
 * that packs one row of their own pixel type, and WriteWith drives it.
 */
#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>

namespace tessary_host {

namespace {

// Closes the file on every return path, including the returns after libpng has failed.
struct File {
    FILE *f = nullptr;
    ~File() {
        if (f) fclose(f);
    }
};

void OnPngError(png_structp png, png_const_charp msg) {
    auto *text = static_cast<std::string *>(png_get_error_ptr(png));
    if (text) *text = msg;
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end reading or writing.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

// libpng's terse messages ("IDAT: CRC error") in words a user can act on,
// with any byte outside printable ASCII shown as '?'.
std::string PlainPngMessage(const std::string &raw) {
    static const struct {
        const char *contains, *plain;
    } kPlain[] = {
        {"CRC error", "a checksum does not match: the file is damaged"},
        {"Not enough image data", "the file ends before the picture does"},
        {"Read Error", "the file ends before the picture does"},
        {"Image width exceeds user limit", "the picture is wider than 20000 pixels"},
        {"Image height exceeds user limit", "the picture is taller than 20000 pixels"},
        {"Invalid IHDR data", "the picture's size or colour type is invalid"},
        {"too far back", "the compressed picture data are corrupt"},
        {"incorrect header check", "the compressed picture data are corrupt"},
        {"invalid", "the compressed picture data are corrupt"},
    };
    // The first entry whose text occurs in the message wins, and matching is case-sensitive, so
    // the broad "invalid" entry comes last.
    for (const auto &p : kPlain)
        if (raw.find(p.contains) != std::string::npos) return p.plain;
    std::string out;
    // An unmatched message is cut to 80 bytes, with non-printable bytes shown as '?'; an empty one
    // becomes "unknown fault".
    for (char c : raw.substr(0, 80)) out += (c >= 32 && c < 127) ? c : '?';
    return out.empty() ? "unknown fault" : out;
}

namespace {

// The libpng part of reading, apart from the caller's locals (see WriteRows).
bool ReadRows(png_structp png, png_infop info, FILE *f, Image8 &img) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    // ReadPng has already read the 8 signature bytes, so libpng is told to skip them.
    png_set_sig_bytes(png, 8);
    // Refuse absurd sizes before any row is allocated.
    png_set_user_limits(png, 20000, 20000);
    png_read_info(png, info);
    // Together these transforms give 4 bytes per pixel for any input: palettes and low-bit grey
    // are expanded, 16-bit samples are cut to 8, grey becomes RGB, and an alpha of 0xFF is added
    // where the file has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // For an interlaced file, each pass reads every row into the same buffer and fills in more
    // pixels; a non-interlaced file has one pass.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    img.width = static_cast<int>(png_get_image_width(png, info));
    img.height = static_cast<int>(png_get_image_height(png, info));
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < img.height; ++y)
            png_read_row(png, img.rgba.data() + static_cast<size_t>(y) * img.width * 4, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

Image8 Narrow(const Image16 &img) { return NarrowRgba64(img.rgba, img.width, img.height); }

Image8 NarrowRgba64(const std::vector<uint16_t> &rgba64, int width, int height) {
    Image8 img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * height * 4);
    // Only as many samples as both vectors hold are copied, so if rgba64 is shorter the rest stay
    // 0. Each sample keeps its high byte, so 0xABCD becomes 0xAB.
    for (size_t i = 0; i < img.rgba.size() && i < rgba64.size(); ++i)
        img.rgba[i] = static_cast<uint8_t>(rgba64[i] >> 8);
    return img;
}

bool ReadPng(const std::string &path, Image8 &out, std::string &error) {
    File file;
    file.f = fopen(path.c_str(), "rb");
    if (!file.f) {
        error = errno == ENOENT ? "no such file" : std::string("cannot open it: ") + strerror(errno);
        return false;
    }
    unsigned char sig[8];
    // A file shorter than 8 bytes, or one with a wrong signature, is rejected before libpng is set
    // up.
    if (fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8)) {
        error = "is not a PNG picture";
        return false;
    }
    std::string pngError;
    // pngError is passed as the error pointer, so OnPngError writes libpng's message into it.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "out of memory";
        return false;
    }
    Image8 img;
    const bool ok = ReadRows(png, info, file.f, img);
    // The structures are freed whether or not reading succeeded, and img is moved into out only on
    // success, so out is untouched on failure.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        error = "the PNG picture is damaged or cut short (" + PlainPngMessage(pngError) + ")";
        return false;
    }
    out = std::move(img);
    return true;
}

namespace {

// The libpng part of writing; its own function so that nothing the caller
// keeps lives across the error jump. `row(y, buffer)` fills one packed row.
bool WriteRows(png_structp png, png_infop info, FILE *f, int width, int height, int depth, bool opaque,
               const std::function<void(int, uint8_t *)> &row, const std::function<void(double)> &progress) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, depth, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // depth / 8 gives the bytes per sample; e.g. 100 pixels of 16-bit RGBA need 100 × 4 × 2 = 800
    // bytes.
    const size_t rowBytes = static_cast<size_t>(width) * (opaque ? 3 : 4) * (depth / 8);
    std::vector<uint8_t> buffer(rowBytes);
    for (int y = 0; y < height; ++y) {
        row(y, buffer.data());
        png_write_row(png, buffer.data());
        // Progress is reported after every 64th row, so a 100-row picture reports once, at 0.64.
        if (progress && (y & 63) == 63) progress(static_cast<double>(y + 1) / height);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WriteWith(FILE *f, int width, int height, int depth, bool opaque, const std::function<void(int, uint8_t *)> &row,
               const std::function<void(double)> &progress, std::string &error) {
    std::string pngError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    const bool ok = WriteRows(png, info, f, width, height, depth, opaque, row, progress);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        error = "cannot write the PNG picture: " + PlainPngMessage(pngError);
        return false;
    }
    // Data still in the stdio buffer is written out here, so a full disk shows up as a failure.
    if (fflush(f) != 0 || ferror(f)) {
        error = std::string("writing failed: ") + strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool WritePngRows(FILE *f, const Image16 &img, int depth, const std::function<void(double)> &progress,
                  std::string &error) {
    if (depth != 8 && depth != 16) {
        error = "the PNG depth must be 8 or 16";
        return false;
    }
    bool opaque = true;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] < (depth == 8 ? 0xFF00u : 0xFFFFu)) {
            opaque = false;
            break;
        }
    // Opaque pictures drop alpha and are written as RGB.
    const int channels = opaque ? 3 : 4;
    const auto row = [&](int y, uint8_t *out) {
        const uint16_t *in = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
        for (int x = 0; x < img.width; ++x, in += 4)
            for (int c = 0; c < channels; ++c) {
                // 8-bit samples keep their high byte. 16-bit samples become in + (in >> 8), capped
                // at 65535, so 0xFF00 becomes 0xFFFF and 0x1000 becomes 0x1010.
                if (depth == 8) {
                    *out++ = static_cast<uint8_t>(in[c] >> 8);
                } else {
                    // PNG stores 16-bit samples most significant byte first.
                    const uint32_t v = std::min<uint32_t>(65535u, in[c] + (in[c] >> 8u));
                    *out++ = static_cast<uint8_t>(v >> 8);
                    *out++ = static_cast<uint8_t>(v & 255);
                }
            }
    };
    return WriteWith(f, img.width, img.height, depth, opaque, row, progress, error);
}

bool WritePng(const std::string &path, const Image8 &img, std::string &error) {
    // The alpha scan decides between RGB and RGBA before the file is created.
    bool opaque = true;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != 255) {
            opaque = false;
            break;
        }
    File file;
    file.f = fopen(path.c_str(), "wb");
    if (!file.f) {
        error = std::string("cannot create it: ") + strerror(errno);
        return false;
    }
    const auto row = [&](int y, uint8_t *out) {
        const uint8_t *in = img.rgba.data() + static_cast<size_t>(y) * img.width * 4;
        for (int x = 0; x < img.width; ++x, in += 4, out += opaque ? 3 : 4) memcpy(out, in, opaque ? 3 : 4);
    };
    // Always 8-bit and without progress reports; File closes the file when the function returns.
    return WriteWith(file.f, img.width, img.height, 8, opaque, row, {}, error);
}

}  // namespace tessary_host
