// Hue-saturation-lightness and hue-saturation-value adjustments of a packed
// RGBA32 image in place (the alpha byte is never changed).
#pragma once
#include <cstdint>

// hueShift in degrees (-360..360); the changes in percent, added as
// hundredths to the fractions of the colour model and clamped to 0..1.
// Nothing happens when pixels is null or height <= 0.
void ProcessBufferHSLAdjust(uint8_t *pixels, int width, int height, int hueShift, int saturationChange,
                            int lightnessChange);
void ProcessBufferHSVAdjust(uint8_t *pixels, int width, int height, int hueShift, int saturationChange,
                            int valueChange);
