// Content-aware width change by seam carving.
//
// A seam is a path of one pixel per row, each pixel touching the one above
// it or its diagonal neighbours, along which the summed energy is least
// (found by dynamic programming from the top row down; ties go to the
// leftmost column). Energy is the gradient magnitude: the sum over all
// channels of |right - left| + |below - above| (edge pixels repeated),
// plus a protection term where a protection map is given.
//
// Removing: the least-energy seam is cut out, the energy recomputed near the
// cut, and so on until the width is reached. Inserting: the k least-energy
// seams of the original are found by cutting them one after another (so they
// do not overlap), then each is doubled: the seam pixel is followed by the
// rounded mean of it and its right neighbour. More than width - 1 seams are
// inserted in rounds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/library/image_checks.h"
#include "imaging/library/imaging_library.h"

namespace {

struct Carver {
    int32_t width;  // current width
    int32_t height;
    int32_t bpp;
    std::vector<uint8_t> pixels;   // current image, packed rows of the original width
    std::vector<int32_t> origin;   // original column of every current pixel
    std::vector<int64_t> penalty;  // protection energy per original pixel (empty: none)
    std::vector<int32_t> energy;   // per current pixel, rows of the original width
    std::vector<int64_t> cost;     // DP table, one row of the original width per row
    std::vector<int32_t> seam;     // column per row
    int32_t rowPixels;             // original width: the row pitch of every table

    uint8_t *Px(int32_t x, int32_t y) { return &pixels[(size_t(y) * rowPixels + x) * bpp]; }

    int32_t EnergyAt(int32_t x, int32_t y) {
        const int32_t xl = x > 0 ? x - 1 : x, xr = x + 1 < width ? x + 1 : x;
        const int32_t yu = y > 0 ? y - 1 : y, yd = y + 1 < height ? y + 1 : y;
        const uint8_t *l = Px(xl, y), *r = Px(xr, y), *u = Px(x, yu), *d = Px(x, yd);
        int32_t e = 0;
        for (int32_t c = 0; c < bpp; ++c) e += std::abs(r[c] - l[c]) + std::abs(d[c] - u[c]);
        return e;
    }

    int64_t Cost(int32_t x, int32_t y) const {
        const int64_t p = penalty.empty() ? 0 : penalty[size_t(y) * rowPixels + origin[size_t(y) * rowPixels + x]];
        return energy[size_t(y) * rowPixels + x] + p;
    }

    void ComputeEnergy() {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) energy[size_t(y) * rowPixels + x] = EnergyAt(x, y);
    }

    void FindSeam() {
        for (int32_t x = 0; x < width; ++x) cost[x] = Cost(x, 0);
        for (int32_t y = 1; y < height; ++y) {
            const int64_t *up = &cost[size_t(y - 1) * rowPixels];
            int64_t *row = &cost[size_t(y) * rowPixels];
            for (int32_t x = 0; x < width; ++x) {
                int64_t best = up[x];
                if (x > 0 && up[x - 1] < best) best = up[x - 1];
                if (x + 1 < width && up[x + 1] < best) best = up[x + 1];
                row[x] = best + Cost(x, y);
            }
        }
        const int64_t *last = &cost[size_t(height - 1) * rowPixels];
        int32_t bx = 0;
        for (int32_t x = 1; x < width; ++x)
            if (last[x] < last[bx]) bx = x;
        seam[size_t(height - 1)] = bx;
        for (int32_t y = height - 1; y > 0; --y) {
            const int64_t *up = &cost[size_t(y - 1) * rowPixels];
            const int32_t x = seam[size_t(y)];
            int32_t b = x;
            if (x > 0 && up[x - 1] <= up[b]) b = x - 1;
            if (x + 1 < width && up[x + 1] < up[b]) b = x + 1;
            seam[size_t(y - 1)] = b;
        }
    }

    // Cuts the seam out of pixels, origin and energy; the energy next to the
    // cut is recomputed.
    void RemoveSeam() {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t x = seam[size_t(y)];
            const size_t base = size_t(y) * rowPixels;
            const size_t tail = size_t(width - 1 - x);
            std::memmove(Px(x, y), Px(x + 1, y), tail * bpp);
            std::memmove(&origin[base + x], &origin[base + x + 1], tail * sizeof(int32_t));
            std::memmove(&energy[base + x], &energy[base + x + 1], tail * sizeof(int32_t));
        }
        --width;
        for (int32_t y = 0; y < height; ++y) {
            const int32_t x = seam[size_t(y)];
            // Neighbours of the cut in this row and the rows beside it.
            for (int32_t yy = std::max(0, y - 1); yy <= std::min(height - 1, y + 1); ++yy)
                for (int32_t xx = std::max(0, x - 2); xx <= std::min(width - 1, x + 1); ++xx)
                    energy[size_t(yy) * rowPixels + xx] = EnergyAt(xx, yy);
        }
    }
};

bool SetUp(Carver &c, const uint8_t *src, int32_t width, int32_t height, int32_t bpp, int32_t stride,
           const uint16_t *protect, int32_t protectStride, int32_t protectWeight) {
    c.width = c.rowPixels = width;
    c.height = height;
    c.bpp = bpp;
    const size_t n = size_t(width) * size_t(height);
    c.pixels.resize(n * size_t(bpp));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&c.pixels[size_t(y) * width * bpp], src + RowOffset(y, stride), size_t(width) * bpp);
    c.origin.resize(n);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) c.origin[size_t(y) * width + x] = x;
    if (protect != nullptr) {
        // A value of 0 protects fully: it adds protectWeight x 256 to the
        // pixel's energy, far above any gradient (at most 8 x 255 x 2 for
        // four channels) at the default weight 1000.
        c.penalty.resize(n);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                c.penalty[size_t(y) * width + x] =
                    int64_t(65535 - protect[size_t(y) * size_t(protectStride) + x]) * protectWeight / 256;
    }
    c.energy.resize(n);
    c.cost.resize(n);
    c.seam.resize(size_t(height));
    c.ComputeEnergy();
    return true;
}

// Inserts `count` seams (count < width) into a packed image, returning the
// wider image.
std::vector<uint8_t> InsertSeams(const std::vector<uint8_t> &image, int32_t width, int32_t height, int32_t bpp,
                                 const uint16_t *protect, int32_t protectStride, int32_t protectWeight, int32_t count) {
    Carver c;
    SetUp(c, image.data(), width, height, bpp, width * bpp, protect, protectStride, protectWeight);
    // marks[y * width + x]: the original pixel (x, y) lies on a chosen seam.
    std::vector<uint8_t> marks(size_t(width) * height, 0);
    for (int32_t k = 0; k < count; ++k) {
        c.FindSeam();
        for (int32_t y = 0; y < height; ++y)
            marks[size_t(y) * width + c.origin[size_t(y) * width + c.seam[size_t(y)]]] = 1;
        c.RemoveSeam();
    }
    const int32_t newWidth = width + count;
    std::vector<uint8_t> out(size_t(newWidth) * height * bpp);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *in = &image[size_t(y) * width * bpp];
        uint8_t *o = &out[size_t(y) * newWidth * bpp];
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t *p = in + size_t(x) * bpp;
            std::memcpy(o, p, size_t(bpp));
            o += bpp;
            if (!marks[size_t(y) * width + x]) continue;
            const uint8_t *q = x + 1 < width ? p + bpp : p;
            for (int32_t ch = 0; ch < bpp; ++ch) o[ch] = uint8_t((p[ch] + q[ch] + 1) / 2);
            o += bpp;
        }
    }
    return out;
}

}  // namespace

int32_t ISE40_SeamCarve(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        const uint16_t *protect, int32_t protectStride, uint8_t *dst, int32_t dstStride,
                        int32_t widthChange, int32_t protectWeight, int32_t /*flags*/) {
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || !ValidImage(src, width, height, bytesPerPixel, srcStride)) return 0;
    if (protect != nullptr && protectStride < width) return 0;
    const int64_t newWidth = int64_t(width) + widthChange;
    if (newWidth < 1 || newWidth > 0x7FFFFFFF / 4 || dst == nullptr || int64_t(dstStride) < newWidth * bytesPerPixel)
        return 0;
    if (protectWeight < 0) protectWeight = 0;
    try {
        if (widthChange <= 0) {
            Carver c;
            SetUp(c, src, width, height, bytesPerPixel, srcStride, protect, protectStride, protectWeight);
            for (int32_t k = 0; k < -widthChange; ++k) {
                c.FindSeam();
                c.RemoveSeam();
            }
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(dst + RowOffset(y, dstStride), c.Px(0, y), size_t(newWidth) * bytesPerPixel);
            return 1;
        }
        std::vector<uint8_t> image(size_t(width) * height * bytesPerPixel);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&image[size_t(y) * width * bytesPerPixel], src + RowOffset(y, srcStride),
                        size_t(width) * bytesPerPixel);
        // The protection map covers the original columns only; later rounds
        // carve the widened image without it.
        int32_t w = width, left = widthChange;
        const uint16_t *map = protect;
        while (left > 0) {
            const int32_t k = std::min(left, std::max(1, w - 1));
            image = InsertSeams(image, w, height, bytesPerPixel, map, protectStride, protectWeight, k);
            w += k;
            left -= k;
            map = nullptr;
        }
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(dst + RowOffset(y, dstStride), &image[size_t(y) * w * bytesPerPixel],
                        size_t(w) * bytesPerPixel);
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}
