// The library's writers: every format read back by an independent reader
// (libpng, libjpeg, libtiff, giflib through the decoders, or ImageMagick when
// installed), the line writers, the quantiser, the size probes and the
// destinations' all-or-nothing replacement of the target.
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "imaging/library/codecs.h"
#include "imaging/library/imaging_library.h"
#include "io/file_test_util.h"

namespace {

// Fills packed RGB whose channels wrap modulo 256 through the uint8_t casts, so each channel takes
// many values. For example, blue at (9, 0) is 255 - 117 = 138, and at (20, 0) it is 255 - 260 =
// -5, which wraps to 251.
FileBytes PatternRGB(int w, int h) {
    FileBytes p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *q = &p[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(x * 37 + y * 11);
            q[1] = uint8_t(x * 5 + y * 71 + 3);
            q[2] = uint8_t(255 - x * 13 - y * 29);
        }
    return p;
}

FileBytes PatternRGBA(int w, int h) {
    FileBytes p(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        p[4 * i] = uint8_t(i * 7), p[4 * i + 1] = uint8_t(i * 13 + 5), p[4 * i + 2] = uint8_t(200 - i);
        // Alpha runs over 1 .. 255 and is never 0, so no pixel is fully transparent. Red, green
        // and blue also differ from pixel to pixel.
        p[4 * i + 3] = uint8_t(1 + (i * 23) % 255);
    }
    return p;
}

// Repacks the decoders' 4-byte pixels into 3-byte RGB so they compare byte for byte with a
// PatternRGB buffer.
FileBytes DropAlpha(const uint8_t *rgba, int n) {
    FileBytes out(size_t(n) * 3);
    for (int i = 0; i < n; ++i) std::memcpy(&out[3 * size_t(i)], rgba + 4 * size_t(i), 3);
    return out;
}

// Decodes a written file with the library's readers (RGBA32).
FileBytes DecodeFileRGBA(const std::string &path, int *w, int *h) {
    // On a decode failure this returns an empty buffer and leaves *w and *h untouched, so the
    // callers' zero-initialised sizes fail the following size checks.
    const FileBytes data = ReadWholeFile(path);
    int32_t dw = 0, dh = 0;
    uint8_t *px = DecodeImage(data.data(), data.size(), &dw, &dh);
    if (px == nullptr) return {};
    // The pixels are copied out before GlobalFree releases the decoder's buffer, so the result
    // owns its bytes.
    FileBytes out(px, px + size_t(dw) * dh * 4);
    GlobalFree(px);
    *w = dw;
    *h = dh;
    return out;
}

}  // namespace

TEST(ImageWriters, LosslessFormatsRoundTripThroughTheDebianReaders) {
    TempFolder dir;
    const int w = 37, h = 23;
    const FileBytes rgb = PatternRGB(w, h), rgba = PatternRGBA(w, h);
    const ISResolution32 none{0, 0, -1};
    struct Case {
        const char *name;
        bool alpha;
        // Only captureless lambdas convert to this function pointer, so the cases below spell out
        // 37 x 23 and the strides instead of using w and h.
        int32_t (*write)(HISDEST, const FileBytes &, const FileBytes &);
    };
    const Case cases[] = {
        {"rgb.png", false,
         [](HISDEST d, const FileBytes &c, const FileBytes &) {
             // The stride is 37 * 3 bytes here and 37 * 4 in the RGBA case. The values 2 and 6 in
             // the ninth argument match PNG's colour types for RGB and RGB with alpha.
             return IS3WritePNG(d, c.data(), 37, 23, 37 * 3, 8, 0, nullptr, 2, 0.0, nullptr, 0);
         }},
        {"rgba.png", true,
         [](HISDEST d, const FileBytes &, const FileBytes &a) {
             return IS3WritePNG(d, a.data(), 37, 23, 37 * 4, 8, 0, nullptr, 6, 0.0, nullptr, 0);
         }},
        {"rgba.tif", true,
         [](HISDEST d, const FileBytes &, const FileBytes &a) {
             return IS3WriteTIFF(d, a.data(), 37, 23, 32, 0, 0, nullptr, 0);
         }},
        {"rgba_deflate.tif", true,
         [](HISDEST d, const FileBytes &, const FileBytes &a) {
             return IS3WriteTIFF(d, a.data(), 37, 23, 32, 0, 8, nullptr, 0);
         }},
        {"rgb.tif", false,
         [](HISDEST d, const FileBytes &c, const FileBytes &) {
             return IS3WriteTIFF(d, c.data(), 37, 23, 24, 0, 5, nullptr, 0);
         }},
    };
    (void)none;
    // Each case gets its own destination, which is closed before the file is read back. Alpha
    // cases must match all four channels exactly, and RGB cases the first three.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HISDEST d = IS3OpenFileDest((dir / c.name).c_str(), 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(c.write(d, rgb, rgba), 1);
        EXPECT_EQ(IS3CloseDest(d), 1);
        int rw = 0, rh = 0;
        const FileBytes back = DecodeFileRGBA(dir / c.name, &rw, &rh);
        ASSERT_EQ(rw, w);
        ASSERT_EQ(rh, h);
        if (c.alpha)
            EXPECT_EQ(back, rgba);
        else
            EXPECT_EQ(DropAlpha(back.data(), w * h), rgb);
    }
}

TEST(ImageWriters, OwnFormatsReadBackByImageMagick) {
    // Skips rather than fails, since MagickPixels needs the external tool.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    TempFolder dir;
    const int w = 37, h = 23;
    const FileBytes rgb = PatternRGB(w, h), rgba = PatternRGBA(w, h);
    struct Case {
        const char *name;
        bool alpha;
    };
    const Case cases[] = {{"a.bmp", false}, {"a32.bmp", true}, {"a.tga", true}, {"a24.tga", false},
                          {"a.pcx", false}, {"a.psd", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HISDEST d = IS3OpenFileDest((dir / c.name).c_str(), 0);
        const std::string n = c.name;
        int32_t ok = 0;
        if (n == "a.bmp") ok = IS3WriteBMP(d, rgb.data(), w, h, 24, 0, nullptr, nullptr, 0);
        if (n == "a32.bmp") ok = IS3WriteBMP(d, rgba.data(), w, h, 32, 0, nullptr, nullptr, 0);
        if (n == "a.tga") ok = IS3WriteTGA(d, rgba.data(), w, h, 32, 0, 0);
        if (n == "a24.tga") ok = IS3WriteTGA(d, rgb.data(), w, h, 24, 0, 0);
        if (n == "a.pcx") ok = IS3WritePCX(d, rgb.data(), w, h, 24, 0, 0);
        if (n == "a.psd") ok = IS3WritePSD(d, rgb.data(), w, h, 24, 0, 0);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(IS3CloseDest(d), 1);
        int mw = 0, mh = 0;
        // The requested channel layout matches what the file was written from, so the readback
        // compares directly with rgb or rgba.
        const FileBytes back = MagickPixels(dir / c.name, c.alpha ? "rgba" : "rgb", &mw, &mh);
        EXPECT_EQ(mw, w);
        EXPECT_EQ(mh, h);
        EXPECT_EQ(back, c.alpha ? rgba : rgb);
    }
}

TEST(ImageWriters, JpegIsCloseAndLineWriterHonoursFullChromaSampling) {
    TempFolder dir;
    const int w = 64, h = 40;
    FileBytes rgb(size_t(w) * h * 3);
    // Red ramps as (i % w) * 4, from 0 to 252 along each row, while green and blue stay constant.
    for (int i = 0; i < w * h; ++i) rgb[3 * i] = uint8_t(i % w * 4), rgb[3 * i + 1] = 128, rgb[3 * i + 2] = 60;
    // The two arrays differ only in the first entry, 1 instead of 2. The frame header check below
    // shows that "full" gives 1 x 1 sampling on every component.
    const int32_t full[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const int32_t usual[10] = {2, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    // This setting is process-wide, so it is put back to the usual factors after the write, before
    // any later JPEG in the same run.
    ASSERT_EQ(IS40_SetJPGDownsampleFactors(full, full), 1);
    HISDEST d = IS40_OpenFileDest((dir / "lines.jpg").c_str(), 0);
    const ISResolution res{300.0, 300.0, 1};
    HISLINES lw = IS40_InitWriteJPGLines(d, w, h, 97, 24, &res, 0);
    ASSERT_NE(lw, nullptr);
    for (int y = 0; y < h; ++y) EXPECT_EQ(IS40_WriteNextJPGLine(lw, &rgb[size_t(y) * w * 3]), 1);
    EXPECT_EQ(IS40_DestroyWriteJPGLines(lw), 1);
    EXPECT_EQ(IS40_CloseDest(d), 1);
    IS40_SetJPGDownsampleFactors(usual, usual);
    // Sampling factors from the frame header: 1 x 1 for all three components.
    const FileBytes file = ReadWholeFile(dir / "lines.jpg");
    size_t sof = 0;
    // Searches for the baseline start-of-frame marker 0xFF 0xC0, starting past the 2-byte
    // start-of-image marker, so a real match is never at offset 0.
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    // In a baseline frame header, component records start at offset 10 and take 3 bytes each: id,
    // sampling byte (horizontal << 4 | vertical) and table. So offset 11 + 3c is component c's
    // sampling byte, and 0x11 means 1 x 1.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(file[sof + 11 + 3 * c], 0x11) << "component " << c;
    int rw = 0, rh = 0;
    const FileBytes back = DecodeFileRGBA(dir / "lines.jpg", &rw, &rh);
    ASSERT_EQ(rw, w);
    int worst = 0;
    // Takes the worst absolute channel error over all pixels. The decoded buffer has 4 bytes per
    // pixel and the source has 3.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(back[4 * i + c] - rgb[3 * i + c]));
    EXPECT_LE(worst, 6);
}

TEST(ImageWriters, GifKeepsImagesOfFewColoursExactly) {
    TempFolder dir;
    const int w = 50, h = 30;
    FileBytes rgb(size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        // Runs of 7 pixels share a colour. The 1500 pixels give i / 7 up to 214, and the % 200
        // keeps 200 distinct colours. That fits a 256-entry palette, so the readback is expected
        // to be exact.
        const int k = (i / 7) % 200;  // 200 distinct colours
        rgb[3 * i] = uint8_t(k), rgb[3 * i + 1] = uint8_t(255 - k), rgb[3 * i + 2] = uint8_t(k * 3);
    }
    FileBytes index(size_t(w) * h);
    uint8_t palette[768];
    // The source stride is w * 3 bytes and the index stride is w. The palette holds 256 entries of
    // 3 bytes, which is 768.
    ASSERT_EQ(IS3QuantizeRGBTo8Bit(rgb.data(), w, h, w * 3, index.data(), w, 256, palette, 1, 20, 0), 1);
    HISDEST d = IS3OpenFileDest((dir / "a.gif").c_str(), 0);
    EXPECT_EQ(IS3Write8BitToGIF(d, index.data(), w, h, 0, 0, -1, 8, palette), 1);
    EXPECT_EQ(IS3CloseDest(d), 1);
    int rw = 0, rh = 0;
    const FileBytes back = DecodeFileRGBA(dir / "a.gif", &rw, &rh);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    EXPECT_EQ(DropAlpha(back.data(), w * h), rgb);
}

TEST(ImageWriters, QuantiserReducesManyColoursToNearbyEntries) {
    const int w = 128, h = 128;
    const FileBytes rgb = PatternRGB(w, h);  // thousands of colours
    FileBytes index(size_t(w) * h);
    uint8_t palette[768];
    ASSERT_EQ(IS3QuantizeRGBTo8Bit(rgb.data(), w, h, w * 3, index.data(), w, 256, palette, 1, 20, 0), 1);
    // Sums the absolute channel differences between each pixel and its palette entry. The mean
    // over 128 * 128 * 3 channels must stay under 24.
    long total = 0;
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c) total += std::abs(int(palette[3 * index[i] + c]) - rgb[3 * i + c]);
    EXPECT_LT(double(total) / (w * h * 3), 24.0);
    // Deterministic: the same image gives the same indices.
    FileBytes again(size_t(w) * h);
    uint8_t palette2[768];
    IS3QuantizeRGBTo8Bit(rgb.data(), w, h, w * 3, again.data(), w, 256, palette2, 1, 20, 0);
    EXPECT_EQ(again, index);
    EXPECT_EQ(std::memcmp(palette, palette2, sizeof palette), 0);
}

TEST(ImageWriters, BmpLineWriterTakesBottomRowFirst) {
    TempFolder dir;
    const int w = 5, h = 3;
    const FileBytes rgb = PatternRGB(w, h);
    HISDEST d = IS40_OpenFileDest((dir / "a.bmp").c_str(), 0);
    const ISResolution res{3779.5, 3779.5, 0};
    HISLINES lw = IS40_InitWriteBMPLines(d, w, h, 24, 0, nullptr, &res, 0);
    // Rows are fed from the bottom row up. The decoded image then equals the top-down source,
    // which shows the line writer expects bottom-to-top order.
    for (int y = h - 1; y >= 0; --y) IS40_WriteNextBMPLine(lw, &rgb[size_t(y) * w * 3]);
    EXPECT_EQ(IS40_DestroyWriteBMPLines(lw), 1);
    IS40_CloseDest(d);
    int rw = 0, rh = 0;
    EXPECT_EQ(DropAlpha(DecodeFileRGBA(dir / "a.bmp", &rw, &rh).data(), w * h), rgb);
    const FileBytes file = ReadWholeFile(dir / "a.bmp");
    // Offset 38 is the horizontal pixels-per-metre field, after the 14-byte file header and 24
    // bytes into the info header. 3779.5 is stored as 3779, not rounded to 3780.
    EXPECT_EQ(ReadLE32(&file[38]), 3779u);  // dots per metre, truncated
}

TEST(ImageWriters, ProbesReportSizeAndResolution) {
    TempFolder dir;
    const FileBytes rgb = PatternRGB(8, 6);
    // The unit code passed in differs per writer: 1 for PNG and JPEG, 2 for TIFF and 0 for BMP.
    // The probes below report each one as kISResolutionMetre or kISResolutionInch.
    const ISResolution32 dpm{11807, 11807, 1}, dpi{300, 300, 1}, tifDpi{240, 240, 2}, bmpDpm{3780, 3780, 0};
    HISDEST d = IS3OpenFileDest((dir / "a.png").c_str(), 0);
    IS3WritePNG(d, rgb.data(), 8, 6, 24, 8, 0, nullptr, 2, 0.0, &dpm, 0);
    IS3CloseDest(d);
    d = IS3OpenFileDest((dir / "a.jpg").c_str(), 0);
    IS3WriteJPG(d, rgb.data(), 8, 6, 90, 24, &dpi, 0);
    IS3CloseDest(d);
    d = IS3OpenFileDest((dir / "a.tif").c_str(), 0);
    IS3WriteTIFF(d, rgb.data(), 8, 6, 24, 0, 0, &tifDpi, 0);
    IS3CloseDest(d);
    d = IS3OpenFileDest((dir / "a.bmp").c_str(), 0);
    IS3WriteBMP(d, rgb.data(), 8, 6, 24, 0, nullptr, &bmpDpm, 0);
    IS3CloseDest(d);
    struct Case {
        const char *file;
        int32_t (*probe)(HISSRC, int32_t *, int32_t *, int32_t *, ISResolution32 *);
        ISResolution32 expected;
    };
    const Case cases[] = {
        {"a.png", IS3GetPNGDims, {11807, 11807, kISResolutionMetre}},
        {"a.jpg", IS3GetJPGDims, {300, 300, kISResolutionInch}},
        {"a.bmp", IS3GetBMPDims, {3780, 3780, kISResolutionMetre}},
        {"a.tif", [](HISSRC s, int32_t *w, int32_t *h, int32_t *b, ISResolution32 *r) {
             return IS3GetTIFFDims(s, 0, w, h, b, r);
         }, {240, 240, kISResolutionInch}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        HISSRC s = IS3OpenFileSource((dir / c.file).c_str());
        int32_t w = 0, h = 0, bits = 0;
        ISResolution32 r{};
        EXPECT_EQ(c.probe(s, &w, &h, &bits, &r), 1);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 6);
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.unit, c.expected.unit);
        // Another format's probe refuses the file.
        EXPECT_EQ(IS3GetPSDDims(s, &w, &h, &bits, &r), 0);
        IS3CloseSource(s);
    }
}

TEST(ImageWriters, MetafileRendersItsBitmapAtAnySizeOnTheBackground) {
    TempFolder dir;
    // 2 x 2: red, green / blue, white.
    const FileBytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    HISDEST d = IS3OpenFileDest((dir / "a.emf").c_str(), 0);
    EXPECT_EQ(IS3WriteRGBToEMF(d, rgb.data(), 2, 2, 0), 1);
    IS3CloseDest(d);
    HISSRC s = IS3OpenFileSource((dir / "a.emf").c_str());
    EXPECT_EQ(IS3GuessFileType(s), kISFileEMF);
    // At the native 2 x 2 size the output is packed RGB, 12 bytes, with no sign of the 0x123456
    // background.
    uint8_t *same = IS40_ReadMetafile(s, 2, 2, 0x123456, 0);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(FileBytes(same, same + 12), rgb);
    GlobalFree(same);
    // 4 x 4: each source pixel covers a 2 x 2 block.
    uint8_t *big = IS40_ReadMetafile(s, 4, 4, 0x123456, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(FileBytes(big + 3 * 3, big + 3 * 3 + 3), (FileBytes{0, 255, 0}));        // (3, 0)
    EXPECT_EQ(FileBytes(big + 3 * 12, big + 3 * 12 + 3), (FileBytes{0, 0, 255}));      // (0, 3)
    GlobalFree(big);
    IS3CloseSource(s);
}

TEST(ImageWriters, UnfinishedWritesLeaveTheTargetAsItWas) {
    TempFolder dir;
    const std::string target = dir / "keep.png";
    // The target already holds "old", so each failed write below is checked by seeing that content
    // unchanged.
    WriteWholeFile(target, FileBytes{'o', 'l', 'd'});
    const FileBytes rgb = PatternRGB(8, 8);
    // A line writer destroyed before its last row.
    HISDEST d = IS40_OpenFileDest(target.c_str(), 0);
    HISLINES lw = IS40_InitWritePNGLines(d, 8, 8, 24, 8, 0, nullptr, 2, 0.0, nullptr, 0);
    // Only 7 of the 8 declared rows are written, so destroying the writer reports 0 and the close
    // then reports 0 as well.
    for (int y = 0; y < 7; ++y) IS40_WriteNextPNGLine(lw, &rgb[size_t(y) * 24]);
    EXPECT_EQ(IS40_DestroyWritePNGLines(lw), 0);
    EXPECT_EQ(IS40_CloseDest(d), 0);
    // A destination closed without any write.
    d = IS3OpenFileDest(target.c_str(), 0);
    EXPECT_EQ(IS3CloseDest(d), 0);
    EXPECT_EQ(ReadWholeFile(target), (FileBytes{'o', 'l', 'd'}));
    // Only the original file remains in the folder, so neither failed attempt leaves a partial or
    // temporary file next to it.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.png"});
    // A folder that does not exist gives no destination.
    EXPECT_EQ(IS3OpenFileDest((dir / "missing/a.png").c_str(), 0), nullptr);
}

TEST(ImageWriters, WriteFailingPartWayLeavesNoTruncatedFile) {
    TempFolder dir;
    const std::string target = dir / "big.png";
    WriteWholeFile(target, FileBytes{'o', 'l', 'd'});
    // Noise does not compress: the file would be about 120 KB.
    const int w = 200, h = 200;
    FileBytes rgb(size_t(w) * h * 3);
    uint32_t state = 1;
    // A linear congruential sequence that keeps the top 8 bits of the 32-bit state. It is fixed by
    // its seed, and the 120000 raw bytes barely compress.
    for (uint8_t &b : rgb) b = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it
    // makes the write fail with an error instead.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 20000-byte cap is far below the expected file size, so the write fails part way.
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    HISDEST d = IS3OpenFileDest(target.c_str(), 0);
    const int32_t written = IS3WritePNG(d, rgb.data(), w, h, w * 3, 8, 0, nullptr, 2, 0.0, nullptr, 0);
    const int32_t closed = IS3CloseDest(d);
    // The limit and the signal handler are restored before the results are checked, so later file
    // writes in the process are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ReadWholeFile(target), (FileBytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"big.png"});
}

TEST(ImageWriters, RefusesUnusableArguments) {
    TempFolder dir;
    const FileBytes rgb = PatternRGB(4, 4);
    HISDEST d = IS3OpenFileDest((dir / "x").c_str(), 0);
    // Each call differs from a valid one in a single argument: zero width here, then a stride of
    // 11 below the 4 * 3 = 12 bytes a row needs, then 16 where 8 is used elsewhere.
    EXPECT_EQ(IS3WritePNG(d, rgb.data(), 0, 4, 12, 8, 0, nullptr, 2, 0.0, nullptr, 0), 0);
    EXPECT_EQ(IS3WritePNG(d, rgb.data(), 4, 4, 11, 8, 0, nullptr, 2, 0.0, nullptr, 0), 0);
    EXPECT_EQ(IS3WritePNG(d, rgb.data(), 4, 4, 12, 16, 0, nullptr, 2, 0.0, nullptr, 0), 0);
    // The fourth argument is 90 in the probe test and 0 here.
    EXPECT_EQ(IS3WriteJPG(d, rgb.data(), 4, 4, 0, 24, nullptr, 0), 0);
    EXPECT_EQ(IS3WriteBMP(d, nullptr, 4, 4, 24, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(IS3WriteTGA(d, rgb.data(), -4, 4, 24, 0, 0), 0);
    // The seventh argument is 99 here, where the round-trip cases use 0, 8 and 5.
    EXPECT_EQ(IS3WriteTIFF(d, rgb.data(), 4, 4, 24, 0, 99, nullptr, 0), 0);
    EXPECT_EQ(IS3WritePNG(nullptr, rgb.data(), 4, 4, 12, 8, 0, nullptr, 2, 0.0, nullptr, 0), 0);
    EXPECT_EQ(IS40_WriteNextPNGLine(nullptr, rgb.data()), 0);
    EXPECT_EQ(IS40_DestroyWriteJPGLines(nullptr), 0);
    IS3CloseDest(d);
    // Every call was refused and the destination was closed without a write, so no file named x is
    // ever created.
    EXPECT_TRUE(dir.Files().empty());
}
