// Fuzz target: well-formed GIF files built from the input, so that the
// reader's own frame placement runs on every input: frames offset past the
// screen, screens of size 0, local and global colour maps, indices beyond the
// map, transparency, interlacing, extensions before the frame.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"

namespace {

// Output callback for EGifOpen. UserData is the byte vector handed to EGifOpen, and returning n
// tells the encoder that every byte was taken.
int Append(GifFileType *gif, const GifByteType *data, int n) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Bits come from Below(8) + 1, so a map has 2 to 256 entries (bits 3 gives 8). The entries follow
// from three input bytes: red counts up from r0, green is g0 XOR index and blue is b0 times index,
// each wrapped to a byte.
ColorMapObject *MakeMap(FuzzBytes &in) {
    const int bits = 1 + static_cast<int>(in.Below(8));
    std::vector<GifColorType> colours(size_t(1) << bits);
    const uint8_t r0 = in.Byte(), g0 = in.Byte(), b0 = in.Byte();
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(r0 + i), static_cast<GifByteType>(g0 ^ i),
                                  static_cast<GifByteType>(b0 * i)};
    return GifMakeMapObject(1 << bits, colours.data());
}

// Where the frame sits and how it was encoded, kept so that the decoded image can be checked
// against it.
struct Frame {
    int left, top, width, height;
    bool interlace, local;
    int transparent;  // -1: none
};

// Writes, in this order, the screen descriptor, zero to two comments, a graphics control block
// when there is transparency, the image descriptor and one line per row. It returns false when any
// encoder step fails, and the caller then skips the input.
bool BuildGif(FuzzBytes &in, std::vector<uint8_t> &file, int &sw, int &sh, Frame &f) {
    int error = 0;
    GifFileType *gif = EGifOpen(&file, Append, &error);
    if (gif == nullptr) return false;
    sw = static_cast<int>(in.Below(50));  // 0: the frame decides
    sh = static_cast<int>(in.Below(50));
    const bool global = in.Flag();
    ColorMapObject *globalMap = global ? MakeMap(in) : nullptr;
    // With no global map a local one is always made, so the frame always has a colour table.
    f.local = !global || in.Flag();
    ColorMapObject *localMap = f.local ? MakeMap(in) : nullptr;
    f.left = static_cast<int>(in.Below(70));
    f.top = static_cast<int>(in.Below(70));
    f.width = 1 + static_cast<int>(in.Below(48));
    f.height = 1 + static_cast<int>(in.Below(48));
    f.interlace = in.Flag();
    // The transparent index is a whole input byte, 0..255, whatever the size of the map.
    f.transparent = in.Flag() ? in.Byte() : -1;
    const int comments = static_cast<int>(in.Below(3));
    bool ok = EGifPutScreenDesc(gif, sw, sh, 8, 0, globalMap) != GIF_ERROR;
    for (int i = 0; ok && i < comments; ++i) ok = EGifPutComment(gif, "fuzz") != GIF_ERROR;
    if (ok && f.transparent >= 0) {
        const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(f.transparent)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, localMap) != GIF_ERROR;
    // Indices are limited to the map's depth by the encoder: mask them.
    const ColorMapObject *map = localMap != nullptr ? localMap : globalMap;
    // Example: a map with BitsPerPixel 3 gives mask 7, so input byte 13 becomes index 5.
    const int mask = map != nullptr ? (1 << map->BitsPerPixel) - 1 : 255;
    std::vector<GifPixelType> line(static_cast<size_t>(f.width));
    // k runs on across rows, so each row continues the cycle through the rest of the input.
    size_t k = 0;
    for (int y = 0; ok && y < f.height; ++y) {
        for (auto &p : line) p = static_cast<GifPixelType>(in.Cycle(k) & mask);
        ok = EGifPutLine(gif, line.data(), f.width) != GIF_ERROR;
    }
    // Called even after a failed step, so gif is closed on every path; a failed close also fails
    // the build.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    GifFreeMapObject(globalMap);
    GifFreeMapObject(localMap);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool limited = (SetImageReadPixelLimit(int64_t(1) << 22), true);
    (void)limited;
    FuzzBytes in{data, size};
    std::vector<uint8_t> file;
    int sw = 0, sh = 0;
    Frame f{};
    if (!BuildGif(in, file, sw, sh, f)) return 0;
    // One input in four (Below(4) == 0) is cut to a length below the file size. A cut of 0 leaves
    // the file whole and keeps the strict checks.
    const unsigned cut = in.Below(4) == 0 ? in.Below(static_cast<unsigned>(file.size())) : 0;
    if (cut > 0) file.resize(cut);
    int32_t w = 0, h = 0;
    uint8_t *pixels = DecodeGIF(file.data(), file.size(), &w, &h);
    if (pixels == nullptr) {
        if (cut == 0) __builtin_trap();  // a whole file always decodes
        return 0;
    }
    // Example: sw 0 with left 10 and width 5 expects a width of 15; a non-zero screen width is
    // expected as it stands.
    const int ew = sw > 0 ? sw : f.left + f.width, eh = sh > 0 ? sh : f.top + f.height;
    if (cut == 0 && (w != ew || h != eh)) __builtin_trap();
    // Pixels outside the frame stay transparent black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const bool inFrame = x >= f.left && x < f.left + f.width && y >= f.top && y < f.top + f.height;
            if (!inFrame && (p[0] | p[1] | p[2] | p[3]) != 0) __builtin_trap();
        }
    GlobalFree(pixels);
    return 0;
}
