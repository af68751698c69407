// Window filters: arithmetic, geometric and harmonic means, midpoint,
// maximum, minimum and median; despeckle, dust and scratches, deinterlace.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "imaging/library/filter_common.h"
#include "imaging/library/imaging_library.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize")
#endif
// (Not under ThreadSanitizer: its runtime is not ready when the clones'
// resolver runs at load.)
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_THREAD__)
#define TSY_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TSY_ROW_CLONES
#endif

namespace islib {
namespace {

// A size x size window covers offsets lo .. hi around its pixel.
struct Window {
    int lo, hi;
    // Example: size 3 gives -1 .. 1. Size 4 gives -1 .. 2, so an even window reaches one pixel
    // further right and down. Size 1 gives 0 .. 0.
    explicit Window(int size) : lo(-(size - 1) / 2), hi(size / 2) {}
};

template <typename Fn>
int32_t Guarded(Fn fn) {
    try {
        fn();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

// Sorts the three values at each position j into lo, mid and hi. Example: 5, 9 and 7 give 5, 7 and
// 9.
TSY_ROW_CLONES void Sort3(const uint8_t *__restrict a, const uint8_t *__restrict b, const uint8_t *__restrict c,
                          uint8_t *__restrict lo, uint8_t *__restrict mid, uint8_t *__restrict hi, size_t n) {
    for (size_t j = 0; j < n; ++j) {
        const uint8_t x = a[j], y = b[j], z = c[j];
        const uint8_t mn = std::min(x, y), mx = std::max(x, y);
        lo[j] = std::min(mn, z);
        hi[j] = std::max(mx, z);
        // The middle value is the larger of the smaller pair value and the smaller of (larger pair
        // value, z).
        mid[j] = std::max(mn, std::min(mx, z));
    }
}

// Median of nine from the column-sorted triples: med3(max of lows, med3 of
// mids, min of highs), taps `tap` bytes apart.
TSY_ROW_CLONES void Median9(const uint8_t *__restrict lo, const uint8_t *__restrict mid, const uint8_t *__restrict hi,
                            uint8_t *__restrict out, size_t n, size_t tap) {
    // Output byte j reads positions j, j + tap and j + 2 * tap: the left, centre and right
    // neighbours in a row padded by one pixel. The inputs must therefore extend 2 * tap bytes past
    // n.
    for (size_t j = 0; j < n; ++j) {
        const uint8_t a = std::max(std::max(lo[j], lo[j + tap]), lo[j + 2 * tap]);
        const uint8_t c = std::min(std::min(hi[j], hi[j + tap]), hi[j + 2 * tap]);
        const uint8_t m0 = mid[j], m1 = mid[j + tap], m2 = mid[j + 2 * tap];
        // b is the median of the three middle values.
        const uint8_t b = std::max(std::min(m0, m1), std::min(std::max(m0, m1), m2));
        // The final median of three (a, b, c) is the median of all nine values.
        out[j] = std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
}

// 3 x 3 median of every byte channel (edges repeated) by sorting networks on
// whole rows, streaming from src to dst. The three source rows are kept as
// padded copies in a ring, each copied before its row is written, so src and
// dst may be the same image. Channels off in mask keep the source.
void Median3Image(const uint8_t *src, int32_t srcStride, uint8_t *dst, int32_t dstStride, int w, int h, int bpp,
                  int mask) {
    // Each padded row carries one extra pixel at each end, so Median9 can reach past the first and
    // last columns.
    const size_t tap = size_t(bpp), n = size_t(w) * tap, padded = n + 2 * tap;
    const int all = (1 << bpp) - 1;
    std::vector<uint8_t> ring(3 * padded), lo(padded), mid(padded), hi(padded), out(n);
    // Row y goes into ring slot y % 3, with its first pixel repeated before it and its last pixel
    // repeated after it.
    auto fill = [&](int y) {
        uint8_t *r = &ring[size_t(y % 3) * padded];
        const uint8_t *s = src + RowOffset(y, srcStride);
        std::memcpy(r, s, tap);
        std::memcpy(r + tap, s, n);
        std::memcpy(r + tap + n, s + n - tap, tap);
    };
    // Rows 0 and 1 are loaded in advance; a one-row image loads only row 0.
    fill(0);
    if (h > 1) fill(1);
    for (int y = 0; y < h; ++y) {
        // Row y + 1 overwrites the slot of row y - 2, which is no longer needed. The copy is taken
        // before dst row y is written, so an in-place call still reads original rows. Row 1 is
        // already loaded, hence y >= 1.
        if (y + 1 < h && y >= 1) fill(y + 1);
        // At the top and bottom, the edge row stands in for the missing neighbour.
        const uint8_t *up = &ring[size_t(std::max(y - 1, 0) % 3) * padded];
        const uint8_t *cur = &ring[size_t(y % 3) * padded];
        const uint8_t *down = &ring[size_t(std::min(y + 1, h - 1) % 3) * padded];
        Sort3(up, cur, down, lo.data(), mid.data(), hi.data(), padded);
        uint8_t *o = dst + RowOffset(y, dstStride);
        // With every channel on, the result goes straight into dst. Otherwise it goes through out
        // and is mixed byte by byte with cur, the original row shifted past its padding.
        if ((mask & all) == all) {
            Median9(lo.data(), mid.data(), hi.data(), o, n, tap);
        } else {
            Median9(lo.data(), mid.data(), hi.data(), out.data(), n, tap);
            for (size_t j = 0; j < n; ++j) o[j] = ChannelOn(mask, int(j % tap)) ? out[j] : cur[tap + j];
        }
    }
}

void Median3(const Packed &in, Packed &out) {
    // The copy gives out the size and layout of in before the median overwrites its pixels.
    out = in;
    Median3Image(in.px.data(), int32_t(in.stride()), out.px.data(), int32_t(out.stride()), in.w, in.h, in.bpp,
                 (1 << in.bpp) - 1);
}

// The k-th smallest (0-based) of each window, per channel, with a sliding
// 256-bin histogram along each row.
void RankFilter(const Packed &in, Packed &out, const Window &win, int rank) {
    // For each channel and row, the histogram of the first window is built in full. It then slides
    // right by dropping column x + lo and adding column x + 1 + hi.
    out = in;
    const int bpp = in.bpp;
    uint32_t hist[256];
    for (int c = 0; c < bpp; ++c)
        for (int y = 0; y < in.h; ++y) {
            std::fill(hist, hist + 256, 0u);
            for (int dy = win.lo; dy <= win.hi; ++dy)
                for (int dx = win.lo; dx <= win.hi; ++dx) ++hist[in.clampAt(dx, y + dy, c)];
            for (int x = 0; x < in.w; ++x) {
                int v = 0;
                // Walks the histogram until more than rank values are counted. Example: window
                // {1,1,2,3,5,5,5,8,9} with rank 4 stops at 5, the fifth smallest.
                for (uint32_t seen = 0;; ++v) {
                    seen += hist[v];
                    if (seen > uint32_t(rank)) break;
                }
                out.px[size_t(y) * out.stride() + size_t(x) * bpp + c] = uint8_t(v);
                // The slide is skipped after the last column, since there is no next window to
                // build.
                if (x + 1 == in.w) break;
                for (int dy = win.lo; dy <= win.hi; ++dy) {
                    --hist[in.clampAt(x + win.lo, y + dy, c)];
                    ++hist[in.clampAt(x + 1 + win.hi, y + dy, c)];
                }
            }
        }
}

// Minimum or maximum over the window, separably (rows, then columns).
void MinMaxFilter(const Packed &in, Packed &out, const Window &win, bool isMax) {
    // The minimum or maximum of a rectangle equals that of its row results. So rows are filtered
    // into tmp, and tmp's columns into out.
    Packed tmp = in;
    const int bpp = in.bpp;
    auto pick = [isMax](uint8_t a, uint8_t b) { return isMax ? std::max(a, b) : std::min(a, b); };
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int c = 0; c < bpp; ++c) {
                uint8_t v = in.clampAt(x + win.lo, y, c);
                for (int d = win.lo + 1; d <= win.hi; ++d) v = pick(v, in.clampAt(x + d, y, c));
                tmp.px[size_t(y) * tmp.stride() + size_t(x) * bpp + c] = v;
            }
    out = tmp;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int c = 0; c < bpp; ++c) {
                uint8_t v = tmp.clampAt(x, y + win.lo, c);
                for (int d = win.lo + 1; d <= win.hi; ++d) v = pick(v, tmp.clampAt(x, y + d, c));
                out.px[size_t(y) * out.stride() + size_t(x) * bpp + c] = v;
            }
}

// Separable window sums of f(value) in double precision (f from a table).
std::vector<double> WindowSums(const Packed &in, const Window &win, const double *table) {
    // Sums the table values horizontally into rowSum. Those sums are then summed vertically, with
    // rows clamped at the top and bottom edges.
    const int bpp = in.bpp;
    const size_t n = in.stride();
    std::vector<double> rowSum(size_t(in.h) * n), sums(size_t(in.h) * n);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            for (int c = 0; c < bpp; ++c) {
                double s = 0.0;
                for (int d = win.lo; d <= win.hi; ++d) s += table[in.clampAt(x + d, y, c)];
                rowSum[size_t(y) * n + size_t(x) * bpp + c] = s;
            }
    for (int y = 0; y < in.h; ++y)
        for (size_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (int d = win.lo; d <= win.hi; ++d) s += rowSum[size_t(std::clamp(y + d, 0, in.h - 1)) * n + j];
            sums[size_t(y) * n + j] = s;
        }
    return sums;
}

// True when two images share bytes without being the same image.
bool PartlyOverlapping(const uint8_t *src, int32_t srcStride, const uint8_t *dst, int32_t dstStride, int w, int h,
                       int bpp) {
    // The same start with the same stride is the in-place case, which the streaming median
    // handles.
    if (src == dst && srcStride == dstStride) return false;
    const uint8_t *srcEnd = src + RowOffset(h - 1, srcStride) + size_t(w) * bpp;
    const uint8_t *dstEnd = dst + RowOffset(h - 1, dstStride) + size_t(w) * bpp;
    // Compares the byte spans from each first byte to the end of each last row. Example: dst = src
    // + srcStride, one row lower, counts as overlapping.
    return dst < srcEnd && src < dstEnd;
}

void StoreMasked(const Packed &orig, const Packed &res, uint8_t *dst, int32_t dstStride, int mask) {
    // With every channel on, the result is written whole. Otherwise each byte comes from res or
    // orig according to its channel j % bpp.
    const int all = (1 << orig.bpp) - 1;
    if ((mask & all) == all) {
        UnpackImage(res, dst, dstStride);
        return;
    }
    for (int y = 0; y < orig.h; ++y) {
        uint8_t *o = dst + RowOffset(y, dstStride);
        const uint8_t *a = orig.row(y), *b = res.row(y);
        for (size_t j = 0; j < orig.stride(); ++j) o[j] = ChannelOn(mask, int(j % size_t(orig.bpp))) ? b[j] : a[j];
    }
}

enum class WindowKind { Arithmetic, Geometric, Harmonic, Midpoint, Maximum, Minimum, Median };

// Common driver for the window filters, with size limited to 0 .. 255. Apart from the streaming 3
// x 3 median, src is first packed into its own buffer, so the filters read a separate copy while
// dst is written.
int32_t WindowFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bpp, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, int32_t size, int32_t mask, WindowKind kind) {
    if (!Valid8(src, width, height, bpp, srcStride) || !Valid8(dst, width, height, bpp, dstStride) || size < 0 ||
        size > 255)
        return 0;
    return Guarded([&] {
        // The 3 x 3 median streams directly, unless the two images partly overlap.
        if (kind == WindowKind::Median && size == 3 &&
            !PartlyOverlapping(src, srcStride, dst, dstStride, width, height, bpp)) {
            Median3Image(src, srcStride, dst, dstStride, width, height, bpp, mask);
            return;
        }
        const Packed in = PackImage(src, width, height, bpp, srcStride);
        // Size 0 or 1 copies the image unchanged.
        if (size <= 1) {
            UnpackImage(in, dst, dstStride);
            return;
        }
        const Window win(size);
        // count is the number of samples in the window, size squared.
        const double count = double(size) * size;
        Packed out = in;
        switch (kind) {
            case WindowKind::Arithmetic: {
                double ident[256];
                for (int v = 0; v < 256; ++v) ident[v] = v;
                const std::vector<double> s = WindowSums(in, win, ident);
                for (size_t i = 0; i < s.size(); ++i) out.px[i] = ClampByteD(s[i] / count);
                break;
            }
            case WindowKind::Geometric: {
                // exp of the mean logarithm; a window holding a 0 gives 0.
                double logs[256], zeros[256];
                for (int v = 0; v < 256; ++v) {
                    // Logarithm of 0 has no value, so 0 contributes 0 here and is counted
                    // separately in zeros.
                    logs[v] = v ? std::log(double(v)) : 0.0;
                    zeros[v] = v ? 0.0 : 1.0;
                }
                const std::vector<double> s = WindowSums(in, win, logs), z = WindowSums(in, win, zeros);
                // Example: a window of nine 4s sums to 9 ln 4, and exp(9 ln 4 / 9) = 4.
                for (size_t i = 0; i < s.size(); ++i) out.px[i] = z[i] > 0.0 ? 0 : ClampByteD(std::exp(s[i] / count));
                break;
            }
            case WindowKind::Harmonic: {
                // count / sum of reciprocals; a window holding a 0 gives 0.
                double inv[256], zeros[256];
                for (int v = 0; v < 256; ++v) {
                    inv[v] = v ? 1.0 / v : 0.0;
                    zeros[v] = v ? 0.0 : 1.0;
                }
                const std::vector<double> s = WindowSums(in, win, inv), z = WindowSums(in, win, zeros);
                // Example: nine 3s give 9 / (9 / 3) = 3.
                for (size_t i = 0; i < s.size(); ++i) out.px[i] = z[i] > 0.0 ? 0 : ClampByteD(count / s[i]);
                break;
            }
            case WindowKind::Midpoint: {
                Packed mx, mn;
                MinMaxFilter(in, mx, win, true);
                MinMaxFilter(in, mn, win, false);
                // Example: a maximum of 9 and a minimum of 4 give (13 + 1) / 2 = 7.
                for (size_t i = 0; i < out.px.size(); ++i) out.px[i] = uint8_t((mx.px[i] + mn.px[i] + 1) / 2);
                break;
            }
            case WindowKind::Maximum:
                MinMaxFilter(in, out, win, true);
                break;
            case WindowKind::Minimum:
                MinMaxFilter(in, out, win, false);
                break;
            case WindowKind::Median:
                // Size 3 reaches this point only when the streaming path was skipped. For other
                // sizes the rank is size² / 2, so an even window takes the upper of its two middle
                // values: rank 8 of 16 for size 4.
                if (size == 3)
                    Median3(in, out);
                else
                    RankFilter(in, out, win, (size * size) / 2);
                break;
        }
        // Channels that are off in mask keep their source bytes.
        StoreMasked(in, out, dst, dstStride, mask);
    });
}

}  // namespace
}  // namespace islib

using namespace islib;

int32_t ISE3ArithmeticMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                 int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size,
                                 int32_t channelMask) {
    // Each byte becomes the rounded window mean.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Arithmetic);
}
int32_t ISE3GeometricMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Each byte becomes the geometric mean of its window.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Geometric);
}
int32_t ISE3HarmonicMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                               int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Each byte becomes the harmonic mean of its window.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Harmonic);
}
int32_t ISE3MidpointFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                           uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Each byte becomes the average of the window's maximum and minimum.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Midpoint);
}
int32_t ISE3MaximumFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                          uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Each byte becomes the window maximum.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Maximum);
}
int32_t ISE3MinimumFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                          uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Each byte becomes the window minimum.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Minimum);
}
int32_t ISE3MedianCutImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                           uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask) {
    // Runs the median window filter.
    return WindowFilter(src, width, height, bytesPerPixel, srcStride, dst, dstStride, size, channelMask,
                        WindowKind::Median);
}

// Works in place. A channel value is replaced by its 3 x 3 median only when it is strictly above
// all of its neighbours, or strictly below all of them.
int32_t IS3DespeckleImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t channelMask) {
    if (!Valid8(image, width, height, bytesPerPixel, stride)) return 0;
    return Guarded([&] {
        // Comparisons read this packed copy, so values replaced earlier do not affect later
        // pixels.
        const Packed in = PackImage(image, width, height, bytesPerPixel, stride);
        Packed med;
        Median3(in, med);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < bytesPerPixel; ++c) {
                    if (!ChannelOn(channelMask, c)) continue;
                    const int v = in.at(x, y, c);
                    bool above = true, below = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (!dx && !dy) continue;
                            const int nx = std::clamp(x + dx, 0, width - 1), ny = std::clamp(y + dy, 0, height - 1);
                            if (nx == x && ny == y) continue;  // beyond the edge: no neighbour there
                            const int n = in.at(nx, ny, c);
                            above = above && v > n;
                            below = below && v < n;
                        }
                    // Edge pixels compare only against neighbours inside the image. A 1 x 1 image
                    // has none, so it takes its own median, which is its own value.
                    if (above || below) image[RowOffset(y, stride) + size_t(x) * bytesPerPixel + c] = med.at(x, y, c);
                }
    });
}

int32_t ISE3DustAndScratches(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t radius, int32_t threshold,
                             double amount, int32_t channelMask) {
    // The radius must be 1 .. 100. amount must be non-negative and not NaN.
    if (!Valid8(src, width, height, bytesPerPixel, srcStride) ||
        !Valid8(dst, width, height, bytesPerPixel, dstStride) || radius < 1 || radius > 100 || !(amount >= 0.0))
        return 0;
    return Guarded([&] {
        const Packed in = PackImage(src, width, height, bytesPerPixel, srcStride);
        Packed med;
        const int size = 2 * radius + 1;
        // The median is taken over a (2r + 1)² window.
        RankFilter(in, med, Window(size), (size * size) / 2);
        // Amounts above 1 act as 1.
        const double a = std::min(amount, 1.0);
        Packed out = in;
        for (size_t i = 0; i < in.px.size(); ++i) {
            const int v = in.px[i], m = med.px[i];
            // Only bytes further than threshold from the median move toward it. Example: v = 200,
            // m = 100, threshold 50, a = 0.5 gives 150.
            if (std::abs(v - m) > threshold) out.px[i] = ClampByteD(v + (m - v) * a);
        }
        StoreMasked(in, out, dst, dstStride, channelMask);
    });
}

// Rewrites one field in place. Each of its rows is copied from the row above, or, with bit 2 of
// mode set, averaged from the rows above and below.
int32_t IS3Deinterlace(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       int32_t mode) {
    if (!Valid8(image, width, height, bytesPerPixel, stride)) return 0;
    const int first = (mode & 1) ? 1 : 0;  // the field that is replaced: odd rows with bit 0
    const bool interpolate = (mode & 4) != 0;
    const size_t n = size_t(width) * size_t(bytesPerPixel);
    for (int y = first; y < height; y += 2) {
        uint8_t *row = image + RowOffset(y, stride);
        // Row 0 borrows the row below it, and the last row uses the row above for both neighbours.
        // Both neighbours belong to the other field, which the loop never changes.
        const int up = y - 1 >= 0 ? y - 1 : y + 1, down = y + 1 < height ? y + 1 : y - 1;
        if (up < 0 || up >= height) continue;  // a single row has no other field
        const uint8_t *a = image + RowOffset(up, stride);
        if (!interpolate || down < 0 || down >= height) {
            std::memcpy(row, a, n);
            continue;
        }
        const uint8_t *b = image + RowOffset(down, stride);
        // The average is rounded up when the sum is odd. Example: 10 and 13 give 12.
        for (size_t j = 0; j < n; ++j) row[j] = uint8_t((a[j] + b[j] + 1) / 2);
    }
    return 1;
}
