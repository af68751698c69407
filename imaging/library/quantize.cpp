// Colour reduction of RGB24 images to a palette of at most 256 entries. An
// image with few enough distinct colours keeps them exactly (in order of
// first appearance); otherwise median cut over a 5-bit-per-channel histogram
// chooses the colours (each box's pixel-weighted mean) and every pixel takes
// the nearest entry (squared distance, lowest index on ties). Deterministic:
// the same image always gives the same palette and indices.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/library/imaging_library.h"

namespace {

constexpr int kBins = 1 << 15;

inline int BinOf(const uint8_t *p) { return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3); }

// Collects up to limit distinct colours; false when there are more.
bool ExactPalette(const uint8_t *data, int32_t width, int32_t height, int32_t stride, int32_t limit,
                  std::vector<uint32_t> &colours) {
    // Open addressing over 24-bit colours; 1024 slots hold 256 easily.
    constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
    uint32_t table[kSlots];
    std::fill(table, table + kSlots, kEmpty);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *p = data + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            uint32_t slot = (c * 2654435761u) >> 22;
            while (table[slot] != kEmpty && table[slot] != c) slot = (slot + 1) & (kSlots - 1);
            if (table[slot] == c) continue;
            if (int32_t(colours.size()) == limit) return false;
            table[slot] = c;
            colours.push_back(c);
        }
    }
    return true;
}

struct Box {
    int lo[3], hi[3];  // inclusive 5-bit bounds
    uint64_t count;
};

void Shrink(Box &b, const std::vector<uint32_t> &hist) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
        for (int g = b.lo[1]; g <= b.hi[1]; ++g)
            for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                const uint32_t n = hist[r << 10 | g << 5 | bl];
                if (n == 0) continue;
                count += n;
                lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
                lo[1] = std::min(lo[1], g), hi[1] = std::max(hi[1], g);
                lo[2] = std::min(lo[2], bl), hi[2] = std::max(hi[2], bl);
            }
    std::memcpy(b.lo, lo, sizeof lo);
    std::memcpy(b.hi, hi, sizeof hi);
    b.count = count;
}

// Splits box b along its longest side at the pixel median; false when it is
// a single bin.
bool Split(Box &b, Box &other, const std::vector<uint32_t> &hist) {
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (b.hi[c] - b.lo[c] > b.hi[axis] - b.lo[axis]) axis = c;
    if (b.hi[axis] == b.lo[axis]) return false;
    std::vector<uint64_t> plane(32, 0);
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
        for (int g = b.lo[1]; g <= b.hi[1]; ++g)
            for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                const int v[3] = {r, g, bl};
                plane[v[axis]] += hist[r << 10 | g << 5 | bl];
            }
    uint64_t acc = 0;
    int cut = b.lo[axis];
    for (int v = b.lo[axis]; v < b.hi[axis]; ++v) {
        acc += plane[v];
        cut = v;
        if (acc * 2 >= b.count) break;
    }
    other = b;
    b.hi[axis] = cut;
    other.lo[axis] = cut + 1;
    Shrink(b, hist);
    Shrink(other, hist);
    return true;
}

}  // namespace

int32_t IS3QuantizeRGBTo8Bit(const uint8_t *data, int32_t width, int32_t height, int32_t stride, uint8_t *index,
                             int32_t indexStride, int32_t colours, uint8_t *palette, int32_t /*method*/,
                             int32_t /*passes*/, int32_t /*flags*/) {
    if (data == nullptr || index == nullptr || palette == nullptr || width <= 0 || height <= 0 || colours < 2 ||
        colours > 256 || int64_t(stride) < int64_t(width) * 3 || indexStride < width)
        return 0;
    std::vector<uint32_t> exact;
    exact.reserve(size_t(colours));
    std::memset(palette, 0, size_t(colours) * 3);
    if (ExactPalette(data, width, height, stride, colours, exact)) {
        for (size_t i = 0; i < exact.size(); ++i) {
            palette[3 * i] = uint8_t(exact[i] >> 16);
            palette[3 * i + 1] = uint8_t(exact[i] >> 8);
            palette[3 * i + 2] = uint8_t(exact[i]);
        }
        // Index lookup through a sorted copy.
        std::vector<std::pair<uint32_t, uint8_t>> sorted;
        for (size_t i = 0; i < exact.size(); ++i) sorted.emplace_back(exact[i], uint8_t(i));
        std::sort(sorted.begin(), sorted.end());
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *p = data + size_t(y) * size_t(stride);
            uint8_t *out = index + size_t(y) * size_t(indexStride);
            for (int32_t x = 0; x < width; ++x, p += 3) {
                const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                out[x] = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(c, uint8_t(0)))->second;
            }
        }
        return 1;
    }
    std::vector<uint32_t> hist(kBins, 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *p = data + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            uint32_t &n = hist[size_t(BinOf(p))];
            if (n != 0xFFFFFFFFu) ++n;
        }
    }
    std::vector<Box> boxes(1, Box{{0, 0, 0}, {31, 31, 31}, 0});
    Shrink(boxes[0], hist);
    while (int32_t(boxes.size()) < colours) {
        // Split the most populous box that can still be split.
        size_t best = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box &b = boxes[i];
            if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
            if (best == boxes.size() || b.count > boxes[best].count) best = i;
        }
        if (best == boxes.size()) break;
        Box other;
        if (!Split(boxes[best], other, hist)) break;
        boxes.push_back(other);
    }
    // Box means, from the bin centres weighted by their pixel counts.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box &b = boxes[i];
        uint64_t sum[3] = {0, 0, 0}, count = 0;
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                    const uint64_t n = hist[r << 10 | g << 5 | bl];
                    sum[0] += n * uint64_t(r * 8 + 4);
                    sum[1] += n * uint64_t(g * 8 + 4);
                    sum[2] += n * uint64_t(bl * 8 + 4);
                    count += n;
                }
        for (int c = 0; c < 3; ++c) palette[3 * i + c] = uint8_t(count ? (sum[c] + count / 2) / count : 0);
    }
    // Nearest entry per 5-bit bin, computed when first needed.
    std::vector<int16_t> nearest(kBins, -1);
    const int entries = int(boxes.size());
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *p = data + size_t(y) * size_t(stride);
        uint8_t *out = index + size_t(y) * size_t(indexStride);
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const int bin = BinOf(p);
            if (nearest[size_t(bin)] < 0) {
                const int c0 = (bin >> 10) * 8 + 4, c1 = ((bin >> 5) & 31) * 8 + 4, c2 = (bin & 31) * 8 + 4;
                int best = 0, bestDist = 1 << 30;
                for (int e = 0; e < entries; ++e) {
                    const int d0 = c0 - palette[3 * e], d1 = c1 - palette[3 * e + 1], d2 = c2 - palette[3 * e + 2];
                    const int dist = d0 * d0 + d1 * d1 + d2 * d2;
                    if (dist < bestDist) bestDist = dist, best = e;
                }
                nearest[size_t(bin)] = int16_t(best);
            }
            out[x] = uint8_t(nearest[size_t(bin)]);
        }
    }
    return 1;
}
