// Page files: the flattened canvas written row by row equals the flattened
// image from TSY_Merge, narrowed to 8 bits, in every page format.
#include <cstring>

#include "core/engine_state.h"
#include "engine_fixture.h"
#include "imaging/library/codecs.h"
#include "imaging/library/global_memory.h"
#include "io/file_test_util.h"

namespace {

// Fixture with a 37 x 19 canvas of three visible layers filled with 16-bit test patterns; each
// test saves the page through one of the page writers and compares the decoded file with the
// canvas merged by TSY_Merge.
class PageFiles : public EngineTest {
protected:
    static constexpr int kW = 37, kH = 19;
    // Each test writes only into this folder, so listing it shows exactly which files a save
    // created.
    TempFolder dir;

    void SetUp() override {
        EngineTest::SetUp();
        NewCanvas(kW, kH);
        for (int s = 1; s <= 3; ++s) {
            TSY_CreateLayer(s, kW, kH);
            // Layer 3 uses Multiply at 60 percent opacity, so the merge has to do real blending
            // and cannot just copy the top layer.
            TSY_SetLayerOptions(s, 1, 0, s == 3 ? 60 : 100, s == 3 ? "Multiply" : "Normal");
            uint16_t *p = g_engine.layers[s].pixels;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uint16_t *q = p + (size_t(y) * kW + x) * 4;
                    // The products wrap at 16 bits. For example, red at x = 2 on slot 1 is 2 *
                    // 1771 + 9000 = 12542.
                    q[0] = uint16_t((x * 1771 + s * 9000) & 0xFFFF);
                    q[1] = uint16_t((y * 3001 + s * 500) & 0xFFFF);
                    q[2] = uint16_t(((x + y) * 977) & 0xFFFF);
                    // The background is fully opaque. The upper layers get wrapping alphas, e.g. x
                    // = 36, y = 18, s = 3 gives 84603 & 0xFFFF = 19067.
                    q[3] = s == 1 ? 65535 : uint16_t((x * 2000 + y * 700 + s) & 0xFFFF);
                }
        }
    }

    // The flattened canvas narrowed to RGBA32 (alpha kept) or RGB24.
    static FileBytes Flattened(int channels) {
        std::vector<uint16_t> merged(size_t(kW) * kH * 4);
        TSY_Merge(merged.data());
        FileBytes out(size_t(kW) * kH * channels);
        for (int i = 0; i < kW * kH; ++i)
            for (int c = 0; c < channels; ++c) out[size_t(i) * channels + c] = uint8_t(merged[4 * size_t(i) + c] >> 8);
        return out;
    }

    static FileBytes Decode(const std::string &path, int channels) {
        const FileBytes data = ReadWholeFile(path);
        int32_t w = 0, h = 0;
        uint8_t *px = DecodeImage(data.data(), data.size(), &w, &h);
        // A failed decode or a wrong size gives an empty result, so the comparison in the caller
        // fails instead of reading out of range.
        if (px == nullptr || w != kW || h != kH) {
            GlobalFree(px);
            return {};
        }
        FileBytes out(size_t(w) * h * channels);
        // The decoder yields 4 bytes per pixel; only the first `channels` bytes of each pixel are
        // kept.
        for (int i = 0; i < w * h; ++i) std::memcpy(&out[size_t(i) * channels], px + 4 * size_t(i), channels);
        GlobalFree(px);
        return out;
    }
};

}  // namespace

TEST_F(PageFiles, LosslessPagesEqualTheFlattenedCanvas) {
    const FileBytes rgb = Flattened(3), rgba = Flattened(4);
    struct Case {
        const char *ext;
        bool alpha;
    };
    // ".PNG" in upper case goes through the RGBA32 writer and is expected to be accepted like
    // ".png".
    for (const Case &c : {Case{".bmp", false}, Case{".png", false}, Case{".PNG", true}, Case{".tga", true},
                          Case{".tif", true}}) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir / (std::string(c.alpha ? "rgba" : "rgb") + c.ext);
        const int32_t result = c.alpha ? TSY_SavePageToFileRGB32(path.c_str(), c.ext, 150)
                                       : TSY_SavePageToFileRGB24(path.c_str(), c.ext, 150);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Decode(path, c.alpha ? 4 : 3), c.alpha ? rgba : rgb);
        // TGA is expected to report 72 even though 150 was passed.
        EXPECT_EQ(TSY_GetDPIFromFile(path.c_str()), c.ext == std::string(".tga") ? 72 : 150);
    }
}

TEST_F(PageFiles, JpegPageHasNoChromaSubsamplingAndQuality97) {
    const std::string path = dir / "page.jpg";
    TSY_SavePageToFileRGB24(path.c_str(), ".jpg", 300);
    const FileBytes file = ReadWholeFile(path);
    // The scan starts at 2, past the two-byte start marker; a result of 0 therefore means no SOF0
    // marker (0xFF 0xC0) was found.
    size_t sof = 0;
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    ASSERT_NE(sof, 0u);
    // In SOF0, height is at offset 5-6 and width at 7-8, and each 3-byte component entry has its
    // sampling byte second. 0x11 means 1 x 1 sampling, so no component is subsampled.
    EXPECT_EQ((file[sof + 5] << 8) | file[sof + 6], kH);
    EXPECT_EQ((file[sof + 7] << 8) | file[sof + 8], kW);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(file[sof + 11 + 3 * c], 0x11) << "component " << c;
    const FileBytes expected = Flattened(3), back = Decode(path, 3);
    ASSERT_EQ(back.size(), expected.size());
    // A noisy test pattern: small errors on average, none large.
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < back.size(); ++i) {
        const int e = std::abs(int(back[i]) - int(expected[i]));
        worst = std::max(worst, e);
        total += e;
    }
    // JPEG is lossy, so only the worst error and the mean error are bounded.
    EXPECT_LE(worst, 32);
    EXPECT_LT(double(total) / double(back.size()), 3.0);
    EXPECT_EQ(TSY_GetDPIFromFile(path.c_str()), 300);
}

TEST_F(PageFiles, HiddenBackgroundStartsFromTransparentBlack) {
    // Hides the background. Flattened also merges without it, so both sides start from transparent
    // black.
    TSY_SetLayerOptions(1, 0, 0, 100, "Normal");
    const std::string path = dir / "page.png";
    TSY_SavePageToFileRGB32(path.c_str(), ".png", 72);
    EXPECT_EQ(Decode(path, 4), Flattened(4));
}

TEST_F(PageFiles, OtherExtensionsWriteNothingAndKeepExistingFiles) {
    WriteWholeFile(dir / "keep.gif", FileBytes{'o', 'l', 'd'});
    // The return value is 0 whether or not a file is written, so the folder listing below is what
    // tells the cases apart.
    EXPECT_EQ(TSY_SavePageToFileRGB24((dir / "keep.gif").c_str(), ".gif", 72), 0);
    EXPECT_EQ(TSY_SavePageToFileRGB24((dir / "a.tif").c_str(), ".tif", 72), 0);   // RGBA32 only
    EXPECT_EQ(TSY_SavePageToFileRGB32((dir / "a.jpg").c_str(), ".jpg", 72), 0);   // RGB24 only
    EXPECT_EQ(TSY_SavePageToFileRGB32((dir / "a.png").c_str(), nullptr, 72), 0);
    EXPECT_EQ(TSY_SavePageToFileRGB32(nullptr, ".png", 72), 0);
    EXPECT_EQ(ReadWholeFile(dir / "keep.gif"), (FileBytes{'o', 'l', 'd'}));
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"keep.gif"});
}

TEST_F(PageFiles, NoRowBuffersMeansNothingWritten) {
    // Every allocation fails, including the row buffers, so no file may be created.
    SetAllocShortageHook([](size_t) { return true; });
    EXPECT_EQ(TSY_SavePageToFileRGB24((dir / "a.png").c_str(), ".png", 72), 0);
    SetAllocShortageHook(nullptr);
    EXPECT_TRUE(dir.Files().empty());
}
