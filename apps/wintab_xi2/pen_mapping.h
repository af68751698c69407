// Pure arithmetic of the XInput2 tablet module, kept apart so tests can check it.
#pragma once
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

// Maps a valuator value in [min, max] onto a context output axis: position
// org + f * ext for a positive extent with the axis growing up the tablet (the
// tablet's top gives org + ext), and org + f * |ext| growing down the screen
// for a negative extent, f being the value's fraction of the range (clamped to
// 0..1; a range of zero width gives 0). `downward` says the device axis grows
// downward (X11's y), so that "up the tablet" is 1 - f.
inline int32_t MapPenAxis(double value, double min, double max, int32_t org, int32_t ext, bool downward) {
    double f = max > min ? (value - min) / (max - min) : 0.0;
    if (!(f >= 0.0)) f = 0.0;
    if (f > 1.0) f = 1.0;
    double along;
    if (ext >= 0)
        along = (downward ? 1.0 - f : f) * ext;
    else
        along = (downward ? f : 1.0 - f) * -static_cast<double>(ext);
    const double v = std::floor(org + along);
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Rescales a pen's pressure from its own valuator range onto the reported axis.
inline uint32_t MapPenPressure(double value, double min, double max, int32_t axMin, int32_t axMax) {
    if (!(max > min) || axMax <= axMin) return 0;
    double f = (value - min) / (max - min);
    if (!(f >= 0.0)) f = 0.0;
    if (f > 1.0) f = 1.0;
    const double v = std::floor(axMin + f * (static_cast<double>(axMax) - axMin) + 0.5);
    return v <= 0 ? 0u : static_cast<uint32_t>(v);
}

// True for an eraser tool: X drivers name it "... eraser" / "... Eraser (n)".
inline bool PenIsEraser(const char *deviceName) {
    if (deviceName == nullptr) return false;
    const char *word = "eraser";
    const size_t n = std::strlen(word);
    for (const char *p = deviceName; *p != 0; ++p) {
        size_t i = 0;
        while (i < n && p[i] != 0 && std::tolower(static_cast<unsigned char>(p[i])) == word[i]) ++i;
        if (i == n) return true;
    }
    return false;
}
