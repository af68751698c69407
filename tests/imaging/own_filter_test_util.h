// Helpers for the own filter tests: images of RGBA32 pixels and a runner
// through the second entry routine with named parameters.
#pragma once
#include <cstdint>
#include <vector>

#include "imaging/own_filters.h"

namespace own_filter_test {

using Image = std::vector<uint8_t>;

struct Px {
    int r, g, b, a;
};

inline Image Pixels(const std::vector<Px> &px) {
    Image img;
    for (const Px &p : px) img.insert(img.end(), {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), uint8_t(p.a)});
    return img;
}

// Grey pixels (red = green = blue = v), alpha a.
inline Image Grey(const std::vector<int> &values, int a = 255) {
    std::vector<Px> px;
    for (int v : values) px.push_back({v, v, v, a});
    return Pixels(px);
}

// p[1] .. p[16] and the colour of one call.
struct Params {
    int p[17] = {};
    int red = 0, green = 0, blue = 0;
    Params &Set(int i, int v) {
        p[i] = v;
        return *this;
    }
};

// Runs the filter from src into a fresh target (p1 as given: 0 copies).
inline Image Apply(const char *name, const Image &src, int w, int h, const Params &q) {
    Image dst(src.size(), 0xAB);
    RunOwnFilterOn(src.data(), dst.data(), w, h, name, q.p[1], q.p[2], q.p[3], q.p[4], q.p[5], q.p[6], q.p[7],
                   q.p[8], q.p[9], q.p[10], q.p[11], q.p[12], q.p[13], q.p[14], q.p[15], q.p[16], q.red, q.green,
                   q.blue);
    return dst;
}

// A byte through the fraction reader and writer: trunc(v x (1/255) x 255).
inline int FracTrip(int v) { return int(v * 0.00392156862745098 * 255.0); }

}  // namespace own_filter_test
