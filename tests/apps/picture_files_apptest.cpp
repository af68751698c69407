// The host writes its pictures through the engine's writers, by extension.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "picture_files.h"
#include "png_io.h"

using namespace tessary_host;

namespace {

// Channel values come from the byte offset cut to 8 bits, and blue is fixed at 90. Alpha is 255
// when opaque and the offset mod 256 otherwise. For example, offset 4 gives red 12, green 0 and
// translucent alpha 4.
Image8 Picture(int w, int h, bool opaque) {
    Image8 img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = uint8_t(i * 3), img.rgba[i + 1] = uint8_t(i / 7), img.rgba[i + 2] = 90;
        img.rgba[i + 3] = opaque ? 255 : uint8_t(i % 256);
    }
    return img;
}

// The first 26 bytes are the 8-byte PNG signature, the IHDR length and type, width, height and bit
// depth (byte 24), so byte 25 is the colour type. A missing or shorter file returns -1.
int PngColourType(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    unsigned char head[26] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head ? head[25] : -1;
}

}  // namespace

TEST(PictureFiles, PngKeepsPixelsAndIsRGBWhenOpaque) {
    const std::string dir = ::testing::TempDir();
    for (bool opaque : {true, false}) {
        // The translucent picture uses an upper-case .PNG, so the extension is matched regardless
        // of case.
        const std::string path = dir + (opaque ? "host_opaque.png" : "host_alpha.PNG");
        const Image8 img = Picture(9, 5, opaque);
        std::string why;
        ASSERT_TRUE(WritePictureFile(path, img, 72, why)) << why;
        // Colour type 2 is RGB and 6 is RGBA: an opaque picture is written without its alpha
        // channel, yet reads back with the same bytes.
        EXPECT_EQ(PngColourType(path), opaque ? 2 : 6);
        Image8 back;
        ASSERT_TRUE(ReadPng(path, back, why)) << why;
        EXPECT_EQ(back.rgba, img.rgba);
        std::remove(path.c_str());
    }
}

TEST(PictureFiles, OtherFormatsByExtension) {
    const std::string dir = ::testing::TempDir();
    const Image8 img = Picture(9, 5, true);
    for (const char *name : {"host.jpg", "host.tif", "host.tga", "host.bmp", "host.gif"}) {
        SCOPED_TRACE(name);
        std::string why;
        EXPECT_TRUE(CanWritePictureFile(dir + name));
        EXPECT_TRUE(WritePictureFile(dir + name, img, 72, why)) << why;
        FILE *f = std::fopen((dir + name).c_str(), "rb");
        EXPECT_NE(f, nullptr);
        if (f) std::fclose(f);
        std::remove((dir + name).c_str());
    }
    std::string why;
    // .jpeg is refused even though .jpg is accepted, and a name with no extension after the
    // folder's dot is refused too.
    EXPECT_FALSE(CanWritePictureFile(dir + "host.jpeg"));
    EXPECT_FALSE(CanWritePictureFile(dir + "host.d/noext"));
    EXPECT_FALSE(WritePictureFile(dir + "host.webp", img, 72, why));
    EXPECT_FALSE(why.empty());
    // A folder that does not exist makes the write fail.
    EXPECT_FALSE(WritePictureFile(dir + "no/such/folder/x.png", img, 72, why));
}
