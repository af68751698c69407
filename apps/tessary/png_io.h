// PNG reading and writing for the host, through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tessary_host {

// 8-bit RGBA image, rows packed.
struct Image8 {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// 16-bit RGBA image as the engine keeps it (colours painted at full
// strength are 255 x 256 = 65280), rows packed.
struct Image16 {
    int width = 0, height = 0;
    std::vector<uint16_t> rgba;
};

// Reads any PNG (palette, grey, 16-bit and alpha forms are expanded to 8-bit
// RGBA). False with a message on failure.
bool ReadPng(const std::string &path, Image8 &out, std::string &error);

// Writes an 8-bit PNG: RGB when every alpha is 255, otherwise RGBA.
bool WritePng(const std::string &path, const Image8 &img, std::string &error);

// Writes the engine's RGBA64 picture as a PNG into an open file, row by row
// (no second copy of the picture): RGB when every alpha is opaque, otherwise
// RGBA. Depth 8 keeps each channel's high byte; depth 16 writes each value v
// as min(65535, v + (v >> 8)), so a colour c x 256 becomes c x 257, the
// 16-bit form of the 8-bit value c. `progress` gets the fraction of rows.
bool WritePngRows(FILE *f, const Image16 &img, int depth, const std::function<void(double)> &progress,
                  std::string &error);

// libpng's message in plain words.
std::string PlainPngMessage(const std::string &raw);

// Narrows RGBA64 pixels to 8 bits by their high bytes.
Image8 NarrowRgba64(const std::vector<uint16_t> &rgba64, int width, int height);
Image8 Narrow(const Image16 &img);

}  // namespace tessary_host
