// Image files on the host's behalf: the imaging library decodes and encodes;
// this file picks the call and options by extension, converts resolutions
// (dots per inch for the host, per metre or per inch in the files), routes
// read images into the scratch image or the host's buffers, and sizes
// thumbnails and web pictures.
#include "io/image_files.h"

#include <cstring>
#include <new>

#include "core/engine_state.h"
#include "core/pixel_formats.h"
#include "imaging/library/imaging_library.h"

namespace {

// Multiplying dots per metre by this gives dots per inch: a PNG's 3780 per metre becomes 96.01,
// truncated to 96.
constexpr double kInchPerMetre = 0.025400000025908;
// Multiplying dots per centimetre by this gives dots per inch: 118 per centimetre becomes 299.72,
// truncated to 299, which SnapDPI turns into 300.
constexpr double kCentimetrePerInch = 2.5400000025908;

// A block of pixels (GlobalAlloc) released when it goes out of scope.
struct Block {
    // Owns the block. To hand the pixels to a caller, set p to null first so the destructor does
    // not release them, as ReadImageFile does.
    uint8_t *p = nullptr;
    Block() = default;
    explicit Block(uint8_t *q) : p(q) {}
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    ~Block() { GlobalFree(p); }
};

// A source closed when it goes out of scope.
struct Source {
    // The source is closed only when it was opened, so a failed open can still be wrapped
    // directly.
    HISSRC s;
    explicit Source(HISSRC q) : s(q) {}
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;
    ~Source() {
        if (s != nullptr) IS3CloseSource(s);
    }
};

// A plain heap buffer released when it goes out of scope; null on shortage.
struct Bytes {
    uint8_t *p;
    // A zero size still allocates one byte, so p is null only when the nothrow allocation fails.
    explicit Bytes(size_t n) : p(new (std::nothrow) uint8_t[n == 0 ? 1 : n]) {}
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    ~Bytes() { delete[] p; }
};

// The current colour as the library's packed background colour.
uint32_t CurrentColourPacked() {
    const uint16_t *c = g_engine.tool.toolColor;
    // Keeps the high byte of each 16-bit channel. Red 0xFF00, green 0x8000 and blue 0x0000 pack to
    // 0x0080FF, with red in the lowest byte.
    return uint32_t(c[0] >> 8) + 256u * uint32_t(c[1] >> 8) + 65536u * uint32_t(c[2] >> 8);
}

bool IsMetafileType(int32_t type) { return type == kISFileWMF || type == kISFileEMF; }

// A decoded file: RGBA32 for images, RGB24 for metafiles (rendered at the
// canvas size on the current colour).
struct Decoded {
    Block block;
    int32_t width = 0;
    int32_t height = 0;
    bool rgb24 = false;
};

// Decodes a whole file into out. On failure the decoded block, if any, stays in out and is
// released with it.
bool DecodeFile(const char *path, Decoded &out) {
    Source src(IS3OpenFileSource(path));
    if (src.s == nullptr) return false;
    const int32_t type = IS3GuessFileType(src.s);
    // Guessing the type reads from the source, so it is rewound before the reader starts.
    IS3Seek(src.s, 0, 0);
    if (IsMetafileType(type)) {
        const int32_t w = g_engine.canvasWidth, h = g_engine.canvasHeight;
        out.block.p = IS40_ReadMetafile(src.s, w, h, CurrentColourPacked(), 0);
        out.width = w;
        out.height = h;
        out.rgb24 = true;
    } else {
        int32_t w = 0, h = 0;
        out.block.p = IS40_ReadImage(src.s, &w, &h, 1, 0);
        out.width = w;
        out.height = h;
    }
    // A block with a zero or negative size counts as a failure, so callers can rely on positive
    // dimensions.
    return out.block.p != nullptr && out.width > 0 && out.height > 0;
}

// Multiplies in size_t so that large images do not overflow 32-bit arithmetic before buffer sizes
// are computed.
size_t Pixels(int32_t w, int32_t h) { return size_t(w) * size_t(h); }

// Row length of a packed image, or 0 when it does not fit the library's
// 32-bit strides (the writers then refuse the image).
// Dots per metre truncated toward zero, held to the 32-bit range (absurd
// resolutions then write nothing the writers accept).
int32_t DotsPerMetreTruncated(int32_t dpi) {
    // The value is clamped before conversion because converting a double outside the int32_t range
    // is undefined.
    const double dpm = DotsPerMetre(dpi);
    if (dpm >= 2147483647.0) return 2147483647;
    if (dpm <= -2147483648.0) return -2147483647 - 1;
    return int32_t(dpm);
}

// For a width of 1000 at 3 bytes per pixel the stride is 3000. A zero or negative width, or a
// product over 0x7FFFFFFF, gives 0.
int32_t StrideOf(int32_t width, int32_t bytesPerPixel) {
    const int64_t stride = int64_t(width) * bytesPerPixel;
    return stride > 0 && stride <= 0x7FFFFFFF ? int32_t(stride) : 0;
}

}  // namespace

// Compares without regard to case and includes the dot, so ".PNG" matches ".png". A null extension
// matches nothing.
bool ExtensionIs(const char *ext, const char *name) { return ext != nullptr && strcasecmp(ext, name) == 0; }

int32_t SnapDPI(int64_t dpi) {
    // A value within one of a standard resolution snaps to it, so 299 becomes 300 and 97 becomes
    // 96. Anything else, such as 120, falls back to 72.
    static const int32_t kStandard[] = {72, 96, 150, 200, 300, 450, 600};
    for (int32_t s : kStandard)
        if (dpi >= s - 1 && dpi <= s + 1) return s;
    return 72;
}

// Returns 72 when the file cannot be opened, its type has no reader here, or its header yields no
// resolution.
int32_t GetDPIFromFile(const char *path) {
    Source src(IS3OpenFileSource(path));
    if (src.s == nullptr) return 72;
    const int32_t type = IS3GuessFileType(src.s);
    IS3Seek(src.s, 0, 0);
    int32_t w = 0, h = 0, bits = 0;
    ISResolution32 res{0, 0, kISResolutionNone};
    int32_t found = 0;
    switch (type) {
        case kISFileBMP:
            found = IS3GetBMPDims(src.s, &w, &h, &bits, &res);
            break;
        case kISFileJPEG:
            found = IS3GetJPGDims(src.s, &w, &h, &bits, &res);
            break;
        case kISFilePNG:
            found = IS3GetPNGDims(src.s, &w, &h, &bits, &res);
            break;
        case kISFileTIFF:
            found = IS3GetTIFFDims(src.s, 0, &w, &h, &bits, &res);
            break;
        case kISFilePSD:
            found = IS3GetPSDDims(src.s, &w, &h, &bits, &res);
            break;
        default:
            break;
    }
    if (!found) return 72;
    // The x resolution is read as unsigned; products are truncated.
    const double x = double(uint32_t(res.x));
    int64_t dpi = 72;
    const bool perInch = res.unit == kISResolutionInch, perCm = res.unit == kISResolutionCentimetre,
               perMetre = res.unit == kISResolutionMetre;
    // Each format honours only the units it is handled for here. BMP takes per centimetre or per
    // metre, JPEG, TIFF and PSD take per inch or per centimetre, and PNG takes only per metre. Any
    // other unit leaves 72.
    switch (type) {
        case kISFileBMP:
            if (perCm) dpi = int64_t(x * kCentimetrePerInch);
            else if (perMetre) dpi = int64_t(x * kInchPerMetre);
            break;
        case kISFileJPEG:
        case kISFileTIFF:
        case kISFilePSD:
            if (perInch) dpi = int64_t(uint32_t(res.x));
            else if (perCm) dpi = int64_t(x * kCentimetrePerInch);
            break;
        case kISFilePNG:
            if (perMetre) dpi = int64_t(x * kInchPerMetre);
            break;
        default:
            break;
    }
    return SnapDPI(dpi);
}

namespace {

// Returns 0 for an unreadable file, a file that is not PNG, or a header the library rejects.
int32_t PngDimension(const char *path, bool height) {
    Source src(IS3OpenFileSource(path));
    if (src.s == nullptr || IS3GuessFileType(src.s) != kISFilePNG) return 0;
    int32_t w = 0, h = 0, bits = 0;
    ISResolution32 res{};
    if (!IS3GetPNGDims(src.s, &w, &h, &bits, &res)) return 0;
    return height ? h : w;
}

}  // namespace

int32_t GetWidthFromPNG(const char *path) { return PngDimension(path, false); }
int32_t GetHeightFromPNG(const char *path) { return PngDimension(path, true); }

// The output parameters are written only on success. The caller then owns the returned block,
// which is allocated by the library and released elsewhere here with GlobalFree.
uint8_t *ReadImageFile(const char *path, int32_t *width, int32_t *height, bool *rgb24) {
    Decoded d;
    if (!DecodeFile(path, d)) return nullptr;
    *width = d.width;
    *height = d.height;
    *rgb24 = d.rgb24;
    uint8_t *block = d.block.p;
    // Clearing the pointer keeps Decoded's destructor from freeing the block being returned.
    d.block.p = nullptr;
    return block;
}

int32_t ReadFromFileRGBA32(void *dest, int32_t width, int32_t height, const char *path) {
    if (dest == nullptr) return 0;
    Decoded d;
    // The file must decode to exactly the caller's size, because dest is assumed to hold width ×
    // height × 4 bytes.
    if (!DecodeFile(path, d) || d.width != width || d.height != height) return 0;
    uint8_t *out = static_cast<uint8_t *>(dest);
    if (d.rgb24) {
        // A metafile arrives as RGB24, so it is widened and then made fully opaque.
        RGBToRGBA(out, width, height, d.block.p);
        SetAlphaRGBA32(out, width, height, 255);
    } else {
        std::memcpy(out, d.block.p, Pixels(width, height) * 4);
    }
    return 1;
}

int32_t ReadFromFileRGB24(void *dest, int32_t width, int32_t height, const char *path) {
    if (dest == nullptr) return 0;
    Decoded d;
    // Sizes must match exactly, because dest is assumed to hold width × height × 3 bytes.
    if (!DecodeFile(path, d) || d.width != width || d.height != height) return 0;
    uint8_t *out = static_cast<uint8_t *>(dest);
    if (d.rgb24) {
        std::memcpy(out, d.block.p, Pixels(width, height) * 3);
    } else {
        // The decoded image is RGBA32: hand over its colour bytes.
        RGBAToRGB(out, width, height, d.block.p);
    }
    return 1;
}

uint8_t *ReadRawFile(const char *path, int32_t *width, int32_t *height) {
    void *hooks = is5_GetExtHook(0);
    SARAW_SetImgSourceHooks(hooks);
    GlobalFree(hooks);
    HISSRC src = is5_OpenFileSource(path);
    if (src == nullptr) return nullptr;
    int32_t w = 0, h = 0;
    uint8_t *block = nullptr;
    // The source is closed on both the normal and the exception path. An exception from the reader
    // is passed on after closing.
    try {
        block = SARAW_ReadRAW(src, &w, &h, 24, 1.0, 3, -1, "embed", 0, 0, 3, 224);
    } catch (...) {
        is5_CloseSource(src);
        throw;
    }
    is5_CloseSource(src);
    // A block with a non-positive size is discarded. The width and height are still reported even
    // when null is returned.
    if (block != nullptr && (w <= 0 || h <= 0)) {
        GlobalFree(block);
        block = nullptr;
    }
    *width = w;
    *height = h;
    return block;
}

int32_t WriteToFileRGB24(const void *rgb24, int32_t width, int32_t height, const char *path, const char *ext,
                         int32_t dpi) {
    const uint8_t *data = static_cast<const uint8_t *>(rgb24);
    HISDEST dest = IS3OpenFileDest(path, 0);
    // BMP and PNG store dots per metre, so the dpi is converted once here. JPEG and TIFF are given
    // the dpi itself.
    const int32_t dpm = DotsPerMetreTruncated(dpi);
    int32_t result = 0;
    // On any exception the destination is closed before the exception is passed on. An unmatched
    // extension writes nothing and returns 0.
    try {
        if (ExtensionIs(ext, ".bmp")) {
            const ISResolution32 res{dpm, dpm, 0};
            result = IS3WriteBMP(dest, data, width, height, 24, 0, nullptr, &res, 0);
        } else if (ExtensionIs(ext, ".png")) {
            const ISResolution32 res{dpm, dpm, 1};
            result = IS3WritePNG(dest, data, width, height, StrideOf(width, 3), 8, 0, nullptr, 2, 0.0, &res, 0);
        } else if (ExtensionIs(ext, ".emf")) {
            result = IS3WriteRGBToEMF(dest, data, width, height, 0);
        } else if (ExtensionIs(ext, ".gif")) {
            // GIF needs a palette image. The pixels are quantized into a one-byte-per-pixel index
            // buffer and a 256-entry palette, and nothing is written for an empty size or a failed
            // allocation.
            if (width > 0 && height > 0) {
                Bytes index(Pixels(width, height));
                uint8_t palette[256 * 3];
                if (index.p != nullptr &&
                    IS3QuantizeRGBTo8Bit(data, width, height, StrideOf(width, 3), index.p, width, 256, palette, 1, 20, 0))
                    result = IS3Write8BitToGIF(dest, index.p, width, height, 0, 0, -1, 8, palette);
            }
        } else if (ExtensionIs(ext, ".jpg")) {
            const ISResolution32 res{dpi, dpi, 1};
            result = IS3WriteJPG(dest, data, width, height, 97, 24, &res, 0);
        } else if (ExtensionIs(ext, ".pcx")) {
            result = IS3WritePCX(dest, data, width, height, 24, 0, 0);
        } else if (ExtensionIs(ext, ".psd")) {
            result = IS3WritePSD(dest, data, width, height, 24, 0, 0);
        } else if (ExtensionIs(ext, ".wmf")) {
            result = IS3WriteRGBToEMF(dest, data, width, height, 0);
        }
    } catch (...) {
        IS3CloseDest(dest);
        throw;
    }
    IS3CloseDest(dest);
    return result;
}

int32_t WriteToFileRGBA32(const void *rgba32, int32_t width, int32_t height, const char *path, const char *ext,
                          int32_t dpi) {
    const uint8_t *data = static_cast<const uint8_t *>(rgba32);
    HISDEST dest = IS3OpenFileDest(path, 0);
    int32_t result = 0;
    // Only PNG, TGA and TIFF keep the alpha channel here. Any other extension returns 0.
    if (ExtensionIs(ext, ".png")) {
        const int32_t dpm = DotsPerMetreTruncated(dpi);
        const ISResolution32 res{dpm, dpm, 1};
        result = IS3WritePNG(dest, data, width, height, StrideOf(width, 4), 8, 0, nullptr, 6, 0.0, &res, 0);
    } else if (ExtensionIs(ext, ".tga")) {
        result = IS3WriteTGA(dest, data, width, height, 32, 0, 0);
    } else if (ExtensionIs(ext, ".tif")) {
        const ISResolution32 res{dpi, dpi, 2};
        result = IS3WriteTIFF(dest, data, width, height, 32, 0, 0, &res, 0);
    }
    IS3CloseDest(dest);
    return result;
}

namespace {

// Reads a file as RGBA32 (the derived-picture path); null when unreadable.
uint8_t *ReadRGBA(const char *path, int32_t *w, int32_t *h) {
    // The source is closed when this returns, after the image has been read into a block owned by
    // the caller.
    Source src(IS3OpenFileSource(path));
    if (src.s == nullptr) return nullptr;
    return IS3ReadImageToRGBA(src.s, w, h);
}

// Largest derived picture made (pixels); larger requests are not written.
constexpr int64_t kMaxDerivedPixels = int64_t(1) << 28;

// Drops alpha, scales to nw x nh (area averaging when shrinking both ways,
// else the triangle resize) and writes through write(dest, out). Nothing is
// written when the scaling fails or the destination cannot be opened.
template <class Write>
void ScaleAndWrite(const uint8_t *rgba, int32_t w, int32_t h, int32_t nw, int32_t nh, const char *destPath,
                   Write write) {
    // For example, 800×600 scaled to 100×75 allocates a 1,440,000-byte copy and a 22,500-byte
    // result.
    if (nw <= 0 || nh <= 0 || int64_t(nw) * nh > kMaxDerivedPixels) return;
    Bytes rgb(Pixels(w, h) * 3);
    Bytes out(Pixels(nw, nh) * 3);
    if (rgb.p == nullptr || out.p == nullptr) return;
    // Passing no alpha destination keeps only the colour bytes, at 3 per pixel.
    IS3SplitRGBAToRGBPlusA(rgba, w, h, w * 4, rgb.p, w * 3, nullptr, 0);
    int32_t scaled;
    // Decimation is used only when both sides shrink. A resize such as 400×300 to 200×400 goes
    // through the general resize.
    if (nw < w && nh < h)
        scaled = IS3DecimateImage(rgb.p, w, h, w * 3, out.p, nw, nh, nw * 3, 3, 1);
    else
        scaled = IS3ResizeImage(rgb.p, w, h, w * 3, out.p, nw, nh, nw * 3, 3);
    if (!scaled) return;
    // The destination is opened only after scaling succeeds. The writer's result is not checked.
    HISDEST dest = IS3OpenFileDest(destPath, 0);
    if (dest == nullptr) return;
    write(dest, out.p);
    IS3CloseDest(dest);
}

}  // namespace

int32_t MakeThumbnail(const char *source, const char *dest, int32_t size) {
    int32_t w = 0, h = 0;
    Block rgba(ReadRGBA(source, &w, &h));
    if (rgba.p == nullptr) return 0;
    SetColorAlphaRGBABuf(rgba.p, w, h, 255, 255, 255);
    int32_t nw, nh;
    // The longer side becomes size and the other keeps the aspect ratio. An 800×600 source with
    // size 100 gives 100×75, and a square source takes the height branch.
    if (h < w) {
        nw = size;
        nh = int32_t(double(size) / w * h);
    } else {
        nh = size;
        nw = int32_t(double(size) / h * w);
    }
    ScaleAndWrite(rgba.p, w, h, nw, nh, dest,
                  [&](HISDEST d, const uint8_t *out) { IS3WriteBMP(d, out, nw, nh, 24, 0, nullptr, nullptr, 0); });
    return 0;
}

int32_t MakeWebPic(const char *source, const char *dest, int32_t maxWidth, int32_t maxHeight) {
    int32_t w = 0, h = 0;
    Block rgba(ReadRGBA(source, &w, &h));
    if (rgba.p == nullptr) return 0;
    int32_t nw = w, nh = h;
    // Fits inside the box without enlarging. For 2000×1000 in 800×600 the box is not wider in
    // ratio, so the result is 800×400. For 1000×2000 it is, so the result is 300×600.
    if (double(maxWidth) / double(maxHeight) > double(w) / double(h)) {
        if (maxHeight < h) {
            nh = maxHeight;
            // The product is formed in 64 bits so that w × maxHeight cannot overflow.
            nw = int32_t(int64_t(w) * maxHeight / h);
        }
    } else if (maxWidth < w) {
        nw = maxWidth;
        nh = int32_t(int64_t(h) * maxWidth / w);
    }
    ScaleAndWrite(rgba.p, w, h, nw, nh, dest,
                  [&](HISDEST d, const uint8_t *out) { IS3WriteJPG(d, out, nw, nh, 75, 24, nullptr, 0); });
    return 0;
}

// Resizes the scratch image, read as RGBA with a stride of its width × 4, into a temporary RGBA
// buffer, then drops alpha into the caller's RGB24 buffer. On any failure the caller's buffer is
// left untouched.
void GetResizedNewRGBA24(void *rgb24, int32_t width, int32_t height) {
    const uint8_t *scratch = g_engine.scratchImage;
    const int32_t sw = g_engine.scratchWidth, sh = g_engine.scratchHeight;
    if (scratch == nullptr || rgb24 == nullptr || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 ||
        int64_t(width) * height > kMaxDerivedPixels)
        return;
    Bytes temp(Pixels(width, height) * 4);
    if (temp.p == nullptr) return;
    // A different resize mode is chosen whenever any side of either image is under 5 pixels.
    const int32_t mode = (sw < 5 || sh < 5 || width < 5 || height < 5) ? 17 : 8;
    if (!is5_ResizeImage(scratch, sw, sh, sw * 4, temp.p, width, height, width * 4, 4, mode, 0)) return;
    RGBAToRGB(static_cast<uint8_t *>(rgb24), width, height, temp.p);
}
