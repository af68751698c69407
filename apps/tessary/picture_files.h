// Pictures written through the engine's own file writers, in the format the
// file name's extension asks for.
#pragma once

#include <string>

#include "png_io.h"

namespace tessary_host {

// Writes an 8-bit RGBA picture with TSY_WriteToFileRGBA32 (.png, .tga, .tif)
// or TSY_WriteToFileRGB24 (.bmp, .jpg, .gif, .pcx, .psd, .emf, .wmf; alpha
// dropped). A PNG whose alpha is all 255 is written as RGB. The engine
// writes under a temporary name and renames, so a failed write leaves no
// partial file. False with a message in plain words otherwise.
bool WritePictureFile(const std::string &path, const Image8 &picture, int dpi, std::string &why);

// True when WritePictureFile can write a file with this name.
bool CanWritePictureFile(const std::string &path);

}  // namespace tessary_host
