// The image-file exports: writers by extension with their options and
// resolutions, readers into the scratch image and host buffers, the
// resolution probe and its snapping, thumbnails, web pictures and the resized
// scratch copy.
#include <png.h>

#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"
#include "imaging/library/imaging_library.h"
#include "io/file_test_util.h"
#include "io/image_files.h"

namespace {

// Deterministic test pixels of w * h * channels bytes: red depends on x and y, green on y, blue on
// x XOR y, and alpha also varies with 4 channels, so swapped rows, columns or channels all show up
// in a byte comparison; pixel (2, 1) is 19, 57, 9, 252.
FileBytes Pattern(int w, int h, int channels) {
    FileBytes p(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *q = &p[(size_t(y) * w + x) * channels];
            q[0] = uint8_t(x * 9 + y);
            q[1] = uint8_t(y * 17 + 40);
            q[2] = uint8_t((x ^ y) * 3);
            if (channels == 4) q[3] = uint8_t(255 - (x + y) % 200);
        }
    return p;
}

// A PNG written by libpng itself, with an optional pHYs chunk (dots per metre).
void WriteReferencePNG(const std::string &path, const FileBytes &rgba, int w, int h, int ppm) {
    FILE *f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The PNG is 8-bit RGBA with the zero (default) interlace, compression and filter settings,
    // and its rows are taken from the packed buffer at a stride of w * 4.
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, 0, 0, 0);
    // A ppm of 0 leaves the pHYs chunk out, which gives the probe a PNG with no resolution at all.
    if (ppm > 0) png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// densityUnit starts at -1 and the other fields at zero, so a file that is not a JPEG can be told
// apart from one that stores density unit 0.
struct JpegHeader {
    int width = 0, height = 0, densityUnit = -1, xDensity = 0;
    int quant[64] = {};
};

// The frame size, JFIF density and first quantisation table, read by libjpeg.
JpegHeader ReadJpegHeader(const std::string &path) {
    JpegHeader out;
    const FileBytes data = ReadWholeFile(path);
    // Data that does not start with the start-of-image marker FF D8 returns the default header and
    // is never handed to libjpeg.
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    out.width = int(cinfo.image_width);
    out.height = int(cinfo.image_height);
    out.densityUnit = cinfo.density_unit;
    out.xDensity = cinfo.X_density;
    // libjpeg keeps quantval in natural order, the same order as kStdLuminance, so the tables can
    // be compared entry by entry.
    for (int i = 0; i < 64; ++i) out.quant[i] = cinfo.quant_tbl_ptrs[0]->quantval[i];
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The luminance table of the JPEG standard (natural order).
const int kStdLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Quality q scales the table by (200 - 2q) percent, rounded, at least 1.
int ScaledQuant(int base, int quality) {
    // Below quality 50 the scale is 5000 / quality instead. At 97 the scale is 200 - 194 = 6, so
    // base 16 gives (96 + 50) / 100 = 1 and base 99 gives (594 + 50) / 100 = 6.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::max(1, (base * scale + 50) / 100);
}

class ImageFiles : public EngineTest {
protected:
    // Each test gets its own folder, which is removed together with its files when the fixture is
    // destroyed.
    TempFolder dir;
    // The scratch image outlives the canvas; each test releases its own.
    void TearDown() override {
        // Some tests call TSY_DeleteNewRGBA themselves before this runs, so a second delete with
        // no scratch image must be harmless.
        TSY_DeleteNewRGBA();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(ImageFiles, RGB24WritersReadBackExactlyWhereLossless) {
    NewCanvas(23, 11);  // metafiles are read back at the canvas size
    const int w = 23, h = 11;
    const FileBytes rgb = Pattern(w, h, 3);
    // Each of these formats is written and then read back into a buffer pre-filled with 0xEE, so
    // any byte the reader skips fails the comparison.
    const char *lossless[] = {".bmp", ".png", ".emf", ".wmf", ".gif"};
    for (const char *ext : lossless) {
        SCOPED_TRACE(ext);
        const std::string path = dir / (std::string("a") + ext);
        EXPECT_NE(TSY_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ext, 72), 0);
        // .wmf holds an enhanced metafile, which is what the readers render.
        FileBytes back(rgb.size(), 0xEE);
        EXPECT_EQ(TSY_ReadFromFileRGB24(back.data(), w, h, path.c_str()), 1);
        EXPECT_EQ(back, rgb);
    }
    // PCX and PSD are checked only through ImageMagick, and the check is skipped where it is not
    // installed.
    if (HaveImageMagick()) {
        for (const char *ext : {".pcx", ".psd"}) {
            SCOPED_TRACE(ext);
            const std::string path = dir / (std::string("a") + ext);
            EXPECT_NE(TSY_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ext, 72), 0);
            int mw = 0, mh = 0;
            EXPECT_EQ(MagickPixels(path, "rgb", &mw, &mh), rgb);
        }
    }
}

TEST_F(ImageFiles, RGBA32WritersReadBackExactly) {
    const int w = 19, h = 7;
    const FileBytes rgba = Pattern(w, h, 4);
    // The ".PNG" entry checks that the extension is matched without regard to case.
    for (const char *ext : {".png", ".tga", ".tif", ".PNG"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir / (std::string("b") + ext);
        EXPECT_NE(TSY_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), ext, 96), 0);
        FileBytes back(rgba.size(), 0);
        EXPECT_EQ(TSY_ReadFromFileRGBA32(back.data(), w, h, path.c_str()), 1);
        EXPECT_EQ(back, rgba);
    }
    // The 32-bit writer refuses BMP: it returns 0 and leaves no file behind.
    EXPECT_EQ(TSY_WriteToFileRGBA32(rgba.data(), w, h, (dir / "b.bmp").c_str(), ".bmp", 96), 0);
    EXPECT_FALSE(FileExists(dir / "b.bmp"));
}

TEST_F(ImageFiles, JpegByUpperCaseExtensionAtQuality97AndJpegRefused) {
    const FileBytes rgb = Pattern(16, 8, 3);
    EXPECT_NE(TSY_WriteToFileRGB24(rgb.data(), 16, 8, (dir / "a.JPG").c_str(), ".JPG", 72), 0);
    const JpegHeader hdr = ReadJpegHeader(dir / "a.JPG");
    EXPECT_EQ(hdr.width, 16);
    EXPECT_EQ(hdr.height, 8);
    // All 64 entries of the first table must equal the standard luminance table scaled for quality
    // 97.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(hdr.quant[i], ScaledQuant(kStdLuminance[i], 97)) << "entry " << i;
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 16, 8, (dir / "a.jpeg").c_str(), ".jpeg", 72), 0);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 16, 8, (dir / "a.x").c_str(), nullptr, 72), 0);
    // The folder listing proves that the refused ".jpeg" write and the write with a null extension
    // created no file.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"a.JPG"});
}

TEST_F(ImageFiles, ResolutionOf300DpiInEveryFormatThatStoresOne) {
    const FileBytes rgb = Pattern(8, 8, 3);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "a.bmp").c_str(), ".bmp", 300);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "a.png").c_str(), ".png", 300);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "a.jpg").c_str(), ".jpg", 300);
    // 300 x 39.3700787 = 11811.02: 11811 dots per metre.
    const FileBytes bmp = ReadWholeFile(dir / "a.bmp");
    // In the BMP info header the horizontal resolution sits at byte 38 and the vertical one at 42,
    // both little-endian pixels per metre.
    EXPECT_EQ(ReadLE32(&bmp[38]), 11811u);
    EXPECT_EQ(ReadLE32(&bmp[42]), 11811u);
    FILE *f = std::fopen((dir / "a.png").c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 rx = 0, ry = 0;
    int unit = -1;
    png_get_pHYs(png, info, &rx, &ry, &unit);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    EXPECT_EQ(rx, 11811u);
    EXPECT_EQ(ry, 11811u);
    EXPECT_EQ(unit, PNG_RESOLUTION_METER);
    const JpegHeader hdr = ReadJpegHeader(dir / "a.jpg");
    // JFIF density unit 1 means dots per inch, so the JPEG stores 300 directly instead of a
    // per-metre figure.
    EXPECT_EQ(hdr.densityUnit, 1);
    EXPECT_EQ(hdr.xDensity, 300);
    // The probe turns all three stored forms back into 300.
    for (const char *name : {"a.bmp", "a.png", "a.jpg"}) EXPECT_EQ(TSY_GetDPIFromFile((dir / name).c_str()), 300);
    if (HaveImageMagick()) {
        // ImageMagick reports the PNG resolution converted to pixels per inch; 11811 / 39.3700787
        // is about 299.9995, which is within the 0.01 tolerance of 300.
        FILE *p = popen(("identify -units PixelsPerInch -format '%x' '" + (dir / "a.png") + "'").c_str(), "r");
        char text[64] = {};
        std::fgets(text, sizeof text, p);
        pclose(p);
        EXPECT_NEAR(std::atof(text), 300.0, 0.01) << text;
    }
}

TEST_F(ImageFiles, ResolutionProbeSnapsToStandardValues) {
    const FileBytes rgb = Pattern(8, 8, 3), rgba = Pattern(8, 8, 4);
    WriteReferencePNG(dir / "p11807.png", rgba, 8, 8, 11807);  // 299.9 dpi: 299, snapped to 300
    WriteReferencePNG(dir / "p3780.png", rgba, 8, 8, 3780);    // 96.01 dpi
    WriteReferencePNG(dir / "none.png", rgba, 8, 8, 0);
    TSY_WriteToFileRGBA32(rgba.data(), 8, 8, (dir / "t240.tif").c_str(), ".tif", 240);
    TSY_WriteToFileRGBA32(rgba.data(), 8, 8, (dir / "t150.tif").c_str(), ".tif", 150);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "j601.jpg").c_str(), ".jpg", 601);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "j1200.jpg").c_str(), ".jpg", 1200);
    TSY_WriteToFileRGB24(rgb.data(), 8, 8, (dir / "a.gif").c_str(), ".gif", 300);
    struct Case {
        const char *file;
        int32_t dpi;
    };
    // Values near a standard resolution snap to it. The PNG without pHYs, the 240 and 1200 dpi
    // files, the GIF and the missing file all fall back to 72.
    const Case cases[] = {{"p11807.png", 300}, {"p3780.png", 96}, {"none.png", 72}, {"t240.tif", 72},
                          {"t150.tif", 150},   {"j601.jpg", 600}, {"j1200.jpg", 72}, {"a.gif", 72},
                          {"missing.png", 72}};
    for (const Case &c : cases) EXPECT_EQ(TSY_GetDPIFromFile((dir / c.file).c_str()), c.dpi) << c.file;
    EXPECT_EQ(TSY_GetDPIFromFile(nullptr), 72);
    // Photoshop files: the resolution resource, or none.
    const std::string corpus = TSY_SOURCE_DIR "/fuzz/corpus/image_probe/";
    EXPECT_EQ(TSY_GetDPIFromFile((corpus + "valid_res_300.psd").c_str()), 300);
    EXPECT_EQ(TSY_GetDPIFromFile((corpus + "valid_plain.psd").c_str()), 72);
    // Each value one step from 96, 150, 200, 300, 450 or 600 snaps to it, and 70, 71 and 73 snap
    // to 72; 98, 602, 240, 0, a negative value and 4294967295 all fall back to 72.
    const std::pair<int64_t, int32_t> snaps[] = {{70, 72}, {71, 72}, {73, 72}, {95, 96}, {97, 96}, {98, 72},
                                                 {149, 150}, {151, 150}, {199, 200}, {201, 200}, {299, 300},
                                                 {301, 300}, {449, 450}, {451, 450}, {599, 600}, {601, 600},
                                                 {602, 72}, {240, 72}, {0, 72}, {-300, 72}, {4294967295, 72}};
    for (const auto &s : snaps) EXPECT_EQ(SnapDPI(s.first), s.second) << s.first;
}

TEST_F(ImageFiles, PngSizeProbes) {
    WriteReferencePNG(dir / "a.png", Pattern(33, 21, 4), 33, 21, 0);
    TSY_WriteToFileRGB24(Pattern(4, 4, 3).data(), 4, 4, (dir / "a.bmp").c_str(), ".bmp", 72);
    EXPECT_EQ(TSY_GetWidthFromPNG((dir / "a.png").c_str()), 33);
    EXPECT_EQ(TSY_GetHeightFromPNG((dir / "a.png").c_str()), 21);
    // A BMP and a missing file both give 0 from the PNG size probes.
    EXPECT_EQ(TSY_GetWidthFromPNG((dir / "a.bmp").c_str()), 0);
    EXPECT_EQ(TSY_GetHeightFromPNG((dir / "missing.png").c_str()), 0);
}

TEST_F(ImageFiles, ReadersLeaveEveryBufferAsItWasOnFailure) {
    WriteReferencePNG(dir / "a.png", Pattern(100, 50, 4), 100, 50, 0);
    // A file that opens like a PNG but ends after three more zero bytes.
    WriteWholeFile(dir / "bad.png", FileBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0});
    // The buffer is sized for 100 x 51, one row more than the PNG holds, and is filled with 0xAB
    // so that any write can be seen.
    FileBytes buf(100 * 51 * 4, 0xAB);
    // Asking for 100 x 51 pixels from a 100 x 50 file fails, so the requested size has to match
    // the file.
    EXPECT_EQ(TSY_ReadFromFileRGBA32(buf.data(), 100, 51, (dir / "a.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFileRGB24(buf.data(), 100, 51, (dir / "a.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFileRGBA32(buf.data(), 100, 50, (dir / "bad.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFileRGB24(buf.data(), 100, 50, (dir / "missing.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFileRGBA32(nullptr, 100, 50, (dir / "a.png").c_str()), 0);
    EXPECT_EQ(buf, FileBytes(100 * 51 * 4, 0xAB));
    // The scratch image stays as it was.
    ASSERT_EQ(TSY_ReadFromFile((dir / "a.png").c_str()), 1);
    EXPECT_EQ(TSY_GetNewRGBAWidth(), 100);
    // The pointer is kept so the test can show that the later failed reads neither free nor
    // replace the scratch image.
    uint8_t *before = g_engine.scratchImage;
    EXPECT_EQ(TSY_ReadFromFile((dir / "bad.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFile((dir / "missing.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFile(nullptr), 0);
    // A PNG handed to the RAW reader fails as well.
    EXPECT_EQ(TSY_ReadFromFileRAW((dir / "a.png").c_str()), 0);
    EXPECT_EQ(TSY_ReadFromFileRAW((dir / "missing.dng").c_str()), 0);
    EXPECT_EQ(g_engine.scratchImage, before);
    EXPECT_EQ(TSY_GetNewRGBAWidth(), 100);
    EXPECT_EQ(TSY_GetNewRGBAHeight(), 50);
}

TEST_F(ImageFiles, ReadIntoTheScratchImageAndAsRGB24) {
    const FileBytes rgba = Pattern(12, 9, 4);
    WriteReferencePNG(dir / "a.png", rgba, 12, 9, 0);
    ASSERT_EQ(TSY_ReadFromFile((dir / "a.png").c_str()), 1);
    FileBytes scratch(rgba.size());
    TSY_GetNewRGBA32(scratch.data());
    EXPECT_EQ(scratch, rgba);
    // RGB24 from an RGBA32 file: the colour bytes of each pixel.
    FileBytes rgb(12 * 9 * 3);
    ASSERT_EQ(TSY_ReadFromFileRGB24(rgb.data(), 12, 9, (dir / "a.png").c_str()), 1);
    // Each RGB24 pixel must equal the first three bytes of the matching RGBA pixel, with the alpha
    // byte dropped.
    for (int i = 0; i < 12 * 9; ++i)
        ASSERT_EQ(0, std::memcmp(&rgb[3 * i], &rgba[4 * i], 3)) << "pixel " << i;
}

TEST_F(ImageFiles, MetafileIsReadAtTheCanvasSizeOnTheCurrentColour) {
    // A 2 x 1 metafile read into a 4 x 2 canvas: each pixel covers 2 x 2.
    const FileBytes rgb = {10, 20, 30, 200, 100, 50};
    ASSERT_NE(TSY_WriteToFileRGB24(rgb.data(), 2, 1, (dir / "a.emf").c_str(), ".emf", 72), 0);
    NewCanvas(4, 2);
    // The current colour is set before the read so that it shows wherever the picture does not
    // cover the canvas.
    TSY_SetColor(1, 2, 3);
    ASSERT_EQ(TSY_ReadFromFile((dir / "a.emf").c_str()), 1);
    EXPECT_EQ(TSY_GetNewRGBAWidth(), 4);
    EXPECT_EQ(TSY_GetNewRGBAHeight(), 2);
    FileBytes scratch(4 * 2 * 4);
    TSY_GetNewRGBA32(scratch.data());
    // The pixels that are read come out opaque, both the bitmap colours and the background.
    const FileBytes a = {10, 20, 30, 255}, b = {200, 100, 50, 255}, bg = {1, 2, 3, 255};
    auto row = [](std::initializer_list<FileBytes> px) {
        FileBytes r;
        for (const FileBytes &p : px) r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    // Both rows read a a b b: each source pixel spans two columns, and the single source row spans
    // both canvas rows.
    FileBytes expected = row({a, a, b, b, a, a, b, b});
    EXPECT_EQ(scratch, expected);
    // Picture bounds twice as wide as the bitmap: the right half shows the
    // current colour.
    FileBytes emf = ReadWholeFile(dir / "a.emf");
    emf[16] = 3;
    // The edited bytes go to a second file, so a.emf stays as it was written.
    WriteWholeFile(dir / "wide.emf", emf);
    ASSERT_EQ(TSY_ReadFromFile((dir / "wide.emf").c_str()), 1);
    TSY_GetNewRGBA32(scratch.data());
    // Each row now has the two bitmap pixels on the left and the background colour on the right
    // half.
    expected = row({a, b, bg, bg, a, b, bg, bg});
    EXPECT_EQ(scratch, expected);
}

TEST_F(ImageFiles, ThumbnailSizes) {
    struct Case {
        int w, h, size, tw, th;
    };
    // Each case gives the source size, the size limit and the expected thumbnail size. The longer
    // side becomes the limit and the aspect ratio is kept: 400 x 300 at 100 gives 100 x 75, a
    // small 50 x 40 is enlarged to 100 x 80, and 64 x 64 at 10 gives 10 x 10.
    const Case cases[] = {{400, 300, 100, 100, 75}, {300, 400, 100, 75, 100}, {50, 40, 100, 100, 80},
                          {64, 64, 10, 10, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        FileBytes rgba(size_t(c.w) * c.h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 90, rgba[i + 1] = 160, rgba[i + 2] = 30, rgba[i + 3] = 255;
        WriteReferencePNG(dir / "src.png", rgba, c.w, c.h, 0);
        // TSY_MakeThumbnail returns 0 here and also in the failure cases further down, so only the
        // written file shows success.
        EXPECT_EQ(TSY_MakeThumbnail((dir / "src.png").c_str(), (dir / "t.bmp").c_str(), c.size), 0);
        const FileBytes bmp = ReadWholeFile(dir / "t.bmp");
        int32_t w = 0, h = 0;
        // The decoded buffer is read at 4 bytes per pixel, so index w * h * 4 - 3 is the green
        // byte of the last pixel; it is released with GlobalFree.
        uint8_t *px = DecodeBMP(bmp.data(), bmp.size(), &w, &h);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, c.tw);
        EXPECT_EQ(h, c.th);
        EXPECT_EQ(bmp[28], 24);                 // 24 bits
        EXPECT_EQ(ReadLE32(&bmp[38]), 0u);      // no resolution
        // A flat picture stays flat whichever way it is scaled.
        EXPECT_EQ(px[0], 90);
        EXPECT_EQ(px[size_t(w) * h * 4 - 3], 160);
        GlobalFree(px);
    }
}

TEST_F(ImageFiles, TransparentPixelsAreWhiteInThumbnailsButKeepColourInWebPictures) {
    FileBytes rgba(8 * 8 * 4);
    // Every pixel is red 200 with alpha 0, which makes it fully transparent.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 0, rgba[i + 2] = 0, rgba[i + 3] = 0;
    WriteReferencePNG(dir / "clear.png", rgba, 8, 8, 0);
    TSY_MakeThumbnail((dir / "clear.png").c_str(), (dir / "t.bmp").c_str(), 8);
    TSY_MakeWebPic((dir / "clear.png").c_str(), (dir / "w.jpg").c_str(), 100, 100);
    int32_t w = 0, h = 0;
    FileBytes data = ReadWholeFile(dir / "t.bmp");
    uint8_t *px = DecodeBMP(data.data(), data.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    // The thumbnail draws the transparent pixel as white 255, 255, 255 and drops its red.
    EXPECT_EQ(FileBytes(px, px + 3), (FileBytes{255, 255, 255}));
    GlobalFree(px);
    data = ReadWholeFile(dir / "w.jpg");
    px = DecodeJPEG(data.data(), data.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    // An 8 x 8 source inside a 100 x 100 limit stays 8 wide; unlike the thumbnail, it is not
    // enlarged.
    EXPECT_EQ(w, 8);
    // The web JPEG keeps the red, and the tolerance of 4 allows for lossy coding.
    EXPECT_NEAR(px[0], 200, 4);
    EXPECT_NEAR(px[1], 0, 4);
    GlobalFree(px);
}

TEST_F(ImageFiles, WebPictureSizesAndQuality75) {
    struct Case {
        int w, h, mw, mh, tw, th;
    };
    // The source is fitted inside mw x mh with its aspect kept: 1000 x 500 in 400 x 400 gives 400
    // x 200, 300 x 200 already fits and stays, and in 400 x 100 the height is the limit, giving
    // 200 x 100.
    const Case cases[] = {{1000, 500, 400, 400, 400, 200}, {300, 200, 400, 400, 300, 200},
                          {500, 1000, 400, 400, 200, 400}, {1000, 500, 400, 100, 200, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.mw << "x" << c.mh);
        WriteReferencePNG(dir / "src.png", Pattern(c.w, c.h, 4), c.w, c.h, 0);
        EXPECT_EQ(TSY_MakeWebPic((dir / "src.png").c_str(), (dir / "w.jpg").c_str(), c.mw, c.mh), 0);
        const JpegHeader hdr = ReadJpegHeader(dir / "w.jpg");
        EXPECT_EQ(hdr.width, c.tw);
        EXPECT_EQ(hdr.height, c.th);
        // At quality 75 the scale is 50, so the first entry 16 becomes 8 and the last entry 99
        // becomes 50.
        EXPECT_EQ(hdr.quant[0], ScaledQuant(16, 75));
        EXPECT_EQ(hdr.quant[63], ScaledQuant(99, 75));
        // JFIF density unit 0: the web picture carries no absolute resolution.
        EXPECT_EQ(hdr.densityUnit, 0);
    }
    // Unreadable sources and absurd limits write nothing.
    std::remove((dir / "w.jpg").c_str());
    EXPECT_EQ(TSY_MakeWebPic((dir / "missing.png").c_str(), (dir / "w.jpg").c_str(), 10, 10), 0);
    // Zero and negative limits write nothing, the same as a missing source, and a thumbnail size
    // of 0 behaves the same way.
    EXPECT_EQ(TSY_MakeWebPic((dir / "src.png").c_str(), (dir / "w.jpg").c_str(), 0, 0), 0);
    EXPECT_EQ(TSY_MakeWebPic((dir / "src.png").c_str(), (dir / "w.jpg").c_str(), -5, 100), 0);
    EXPECT_EQ(TSY_MakeThumbnail((dir / "src.png").c_str(), (dir / "t.bmp").c_str(), 0), 0);
    EXPECT_FALSE(FileExists(dir / "w.jpg"));
    EXPECT_FALSE(FileExists(dir / "t.bmp"));
}

TEST_F(ImageFiles, ResizedScratchCopyUsesBicubicForTinySizesAndLanczosOtherwise) {
    const FileBytes rgba = Pattern(100, 100, 4);
    WriteReferencePNG(dir / "a.png", rgba, 100, 100, 0);
    ASSERT_EQ(TSY_ReadFromFile((dir / "a.png").c_str()), 1);
    struct Case {
        int w, h, mode;
    };
    // The expected pixels come from is5_ResizeImage with the mode given in each case; the 4 x 4
    // and 120 x 3 targets share one mode and 64 x 64 uses another.
    for (const Case &c : {Case{4, 4, 17}, Case{64, 64, 8}, Case{120, 3, 17}}) {
        SCOPED_TRACE(c.w);
        FileBytes expected32(size_t(c.w) * c.h * 4);
        // The reference resize runs on the original RGBA pixels with a stride of 400 (100 * 4) and
        // 4 channels, and it must return 1.
        ASSERT_EQ(is5_ResizeImage(rgba.data(), 100, 100, 400, expected32.data(), c.w, c.h, c.w * 4, 4, c.mode, 0), 1);
        FileBytes got(size_t(c.w) * c.h * 3, 0);
        TSY_GetResizedNewRGBA24(got.data(), c.w, c.h);
        // The RGB24 copy must match the first three bytes of each reference pixel.
        for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(0, std::memcmp(&got[3 * i], &expected32[4 * i], 3)) << i;
    }
    // Twelve bytes of 7 that must survive a zero width, a null buffer and a call made after the
    // scratch image is deleted.
    FileBytes untouched(12, 7);
    TSY_GetResizedNewRGBA24(untouched.data(), 0, 4);
    TSY_GetResizedNewRGBA24(nullptr, 2, 2);
    TSY_DeleteNewRGBA();
    TSY_GetResizedNewRGBA24(untouched.data(), 2, 2);
    EXPECT_EQ(untouched, FileBytes(12, 7));
}

TEST_F(ImageFiles, HostileArgumentsGiveZero) {
    const FileBytes rgb = Pattern(4, 4, 3);
    // A null buffer, a negative or extreme width and a null path all return 0, and the check at
    // the end confirms that a.png was never created.
    EXPECT_EQ(TSY_WriteToFileRGB24(nullptr, 4, 4, (dir / "a.png").c_str(), ".png", 72), 0);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), -1, 4, (dir / "a.png").c_str(), ".png", 72), 0);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 0x7FFFFFFF, 1, (dir / "a.png").c_str(), ".png", 72), 0);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 4, 4, nullptr, ".png", 72), 0);
    // Extreme resolutions do not stop a write: INT32_MIN and INT32_MAX still give 1 in every
    // format tried.
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 4, 4, (dir / "a.gif").c_str(), ".gif", INT32_MIN), 1);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 4, 4, (dir / "c.png").c_str(), ".png", INT32_MIN), 1);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 4, 4, (dir / "c.bmp").c_str(), ".bmp", INT32_MAX), 1);
    EXPECT_EQ(TSY_WriteToFileRGB24(rgb.data(), 4, 4, (dir / "c.jpg").c_str(), ".jpg", INT32_MAX), 1);
    // Only a 1 x 1 image is written, so its 4 RGBA bytes fall inside the 48-byte RGB pattern.
    EXPECT_EQ(TSY_WriteToFileRGBA32(rgb.data(), 1, 1, (dir / "b.png").c_str(), ".png", INT32_MAX), 1);
    EXPECT_EQ(TSY_MakeThumbnail(nullptr, nullptr, 100), 0);
    EXPECT_EQ(TSY_SavePageToFileRGB24((dir / "p.png").c_str(), ".png", 72), 0);  // no canvas
    EXPECT_FALSE(FileExists(dir / "p.png"));
    EXPECT_FALSE(FileExists(dir / "a.png"));
}

TEST_F(ImageFiles, CameraRawIsDevelopedIntoTheScratchImage) {
    // A 32 x 24 Bayer DNG (tests/data/raw/make_dng.py): red sites bright on
    // the left half, blue sites bright on the bottom half.
    ASSERT_EQ(TSY_ReadFromFileRAW(TSY_TEST_DATA_DIR "/raw/bayer_32x24.dng"), 1);
    const int w = TSY_GetNewRGBAWidth(), h = TSY_GetNewRGBAHeight();
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    FileBytes px(size_t(w) * h * 4);
    TSY_GetNewRGBA32(px.data());
    // Every developed pixel must be opaque.
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << "alpha of pixel " << i / 4;
    auto at = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
    EXPECT_GT(at(4, 4)[0], at(28, 4)[0] + 100);   // red on the left
    EXPECT_GT(at(4, 20)[2], at(4, 4)[2] + 100);   // blue below
    // Since every alpha is 255, the scratch image must report that it is not transparent.
    EXPECT_EQ(TSY_IsNewRGBA32Transparent(), 0);
}
