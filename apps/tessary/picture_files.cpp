/*
 * Chooses between the engine's two file writers by extension. Names in kAlphaFormats go to the
 * RGBA writer and names in kColourFormats go to the RGB writer with alpha dropped, except that a
 * fully opaque PNG also takes the RGB path. CanWritePictureFile checks the same two lists.
 */
#include "picture_files.h"

#include <strings.h>

#include <vector>

#include "tessary.h"

namespace tessary_host {

namespace {

const char *const kAlphaFormats[] = {".png", ".tga", ".tif"};
const char *const kColourFormats[] = {".bmp", ".jpg", ".gif", ".pcx", ".psd", ".emf", ".wmf"};

std::string ExtensionOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash, so "out.d/picture" has no extension and "a.tar.png"
    // gives ".png"; the dot is kept in the result.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

bool OneOf(const std::string &ext, const char *const *list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (strcasecmp(ext.c_str(), list[i]) == 0) return true;
    return false;
}

}  // namespace

bool CanWritePictureFile(const std::string &path) {
    const std::string ext = ExtensionOf(path);
    // The counts 3 and 7 are the lengths of the two lists.
    return OneOf(ext, kAlphaFormats, 3) || OneOf(ext, kColourFormats, 7);
}

bool WritePictureFile(const std::string &path, const Image8 &picture, int dpi, std::string &why) {
    const std::string ext = ExtensionOf(path);
    const int w = picture.width, h = picture.height;
    bool opaque = true;
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] != 255) {
            opaque = false;
            break;
        }
    const bool alphaFormat = OneOf(ext, kAlphaFormats, 3);
    const bool rgbPng = strcasecmp(ext.c_str(), ".png") == 0 && opaque;
    int32_t written = 0;
    // TGA and TIF always take the RGBA writer, even when every alpha is 255.
    if (alphaFormat && !rgbPng) {
        written = TSY_WriteToFileRGBA32(picture.rgba.data(), w, h, path.c_str(), ext.c_str(), dpi);
    } else if (rgbPng || OneOf(ext, kColourFormats, 7)) {
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[3 * i + c] = picture.rgba[4 * i + c];
        written = TSY_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ext.c_str(), dpi);
    } else {
        why = "cannot tell the picture format from the name; end it in .png, .jpg, .tif, .tga, .bmp, .gif, .pcx, "
              ".psd, .emf or .wmf";
        return false;
    }
    // A result of 0 from either engine writer is treated as failure.
    if (written == 0) {
        why = "the picture could not be written (is the folder there and writable?)";
        return false;
    }
    return true;
}

}  // namespace tessary_host
