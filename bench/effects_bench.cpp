// Effects on a 2000 x 2000 picture: the whole TSY_IPLImageProcess call
// (layer to 8 bits, the effect's path, load back through the mask) beside
// the library call alone and, when libvips is found, the libvips operation
// on the same picture, single-threaded, in the same run. items_per_second is
// pixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "core/pixel_transfer.h"
#include "imaging/library/imaging_library.h"
#include "tessary.h"

#ifdef TSY_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

// Each picture is 2000 x 2000, so kPixels is 4,000,000: the item count every benchmark reports for
// each iteration.
constexpr int kSide = 2000;
constexpr size_t kPixels = size_t(kSide) * kSide;

// A smooth picture with fine noise and hard edges, like a photograph.
const std::vector<uint8_t> &Picture(int channels) {
    // Pictures are kept by channel count and built once, on first request, for the whole process.
    // Only 3 and 4 are asked for here, and any count must stay below 5.
    static std::vector<uint8_t> pics[5];
    std::vector<uint8_t> &p = pics[channels];
    if (!p.empty()) return p;
    p.resize(kPixels * size_t(channels));
    // The fixed seed gives every run the same noise. The 3- and 4-channel pictures draw the same
    // sequence in the same order, so their colour channels match.
    std::mt19937 rng(7);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t *q = &p[(size_t(y) * kSide + x) * size_t(channels)];
            // Noise in -15..15, added to all three colour channels.
            const int n = int(rng() % 31) - 15;
            // A checkerboard of 100-pixel squares gives the hard edges. For example, x = 150 and y
            // = 20 give 1 + 0, which is odd, so that square adds 60 to red and takes 60 from blue.
            const int block = ((x / 100 + y / 100) & 1) ? 60 : 0;
            // Red ramps across x from 0 up to 127 at x = 1999 (1999 * 255 / 2000 = 254, then / 2 =
            // 127). Adding the block and noise can leave 0..255, so the value is clamped.
            q[0] = uint8_t(std::clamp(x * 255 / kSide / 2 + block + n, 0, 255));
            q[1] = uint8_t(std::clamp(y * 255 / kSide / 2 + 40 + n, 0, 255));
            q[2] = uint8_t(std::clamp(200 - block + n, 0, 255));
            if (channels == 4) q[3] = 255;
        }
    return p;
}

// A canvas whose current layer holds the picture, with both RGBA32 buffers.
void SetupCanvas() {
    // The canvas is made once and shared by every Effect benchmark; later calls return at once.
    static bool ready = false;
    if (ready) return;
    ready = true;
    TSY_CreateImage(nullptr, kSide, kSide, 64, 0);
    TSY_CreateLayer(2, kSide, kSide);
    // Layer 2, the one just created, becomes the current layer. LoadPicture fills this same layer.
    TSY_SetLayer(2);
    TSY_IPLInit(0);
}

void LoadPicture() {
    // Lays the 4-channel picture over the whole of layer 2, with rows 2000 * 4 bytes apart, before
    // both RGBA32 buffers are set up.
    LoadRGBA32Layer(Picture(4).data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
}

void Effect(benchmark::State &state, const char *name, int a3, int a4, int a5, int a6) {
    SetupCanvas();
    LoadPicture();
    // Only the effect call is timed. The reload runs with the timer paused, so each iteration
    // starts from the original picture rather than the last result.
    for (auto _ : state) {
        TSY_IPLImageProcess(0, name, 0, a3, a4, a5, a6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
        state.PauseTiming();
        LoadPicture();  // every run starts from the same picture
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

// The integer arguments pass unchanged into the effect call as its a3..a6 parameters.
void BM_Effect_GaussianBlur(benchmark::State &s) { Effect(s, "Gaussian Blur", 110, 0, 0, 0); }
void BM_Effect_Median(benchmark::State &s) { Effect(s, "Median", 150, 0, 0, 0); }
void BM_Effect_UnsharpMask(benchmark::State &s) { Effect(s, "Unsharp Mask", 0, 1000, 20, 0); }
void BM_Effect_OilPaint(benchmark::State &s) { Effect(s, "Oil Paint", 500, 200, 0, 0); }
void BM_Effect_SurfaceBlur(benchmark::State &s) { Effect(s, "Surface Blur", 250, 400, 0, 0); }
BENCHMARK(BM_Effect_GaussianBlur)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Effect_Median)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Effect_UnsharpMask)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Effect_OilPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Effect_SurfaceBlur)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The library calls alone, as the effects make them.
void BM_Library_GaussianBlur(benchmark::State &state) {
    std::vector<uint8_t> out(kPixels * 4);
    for (auto _ : state)
        is5_GaussianBlurImage(Picture(4).data(), kSide, kSide, 4, kSide * 4, out.data(), kSide * 4, 11 * 0.4 + 0.6,
                              271);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
void BM_Library_Median3(benchmark::State &state) {
    std::vector<uint8_t> out(kPixels * 4);
    for (auto _ : state)
        ISE3MedianCutImage(Picture(4).data(), kSide, kSide, 4, kSide * 4, out.data(), kSide * 4, 3, 15);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
void BM_Library_UnsharpMask(benchmark::State &state) {
    std::vector<uint8_t> out(kPixels * 3);
    for (auto _ : state)
        IS3UnsharpMaskImage(Picture(3).data(), kSide, kSide, 3, kSide * 3, out.data(), kSide * 3, 0, 1.0,
                            2.0 * 0.04 + 0.2, 7);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(BM_Library_GaussianBlur)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Library_Median3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Library_UnsharpMask)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

#ifdef TSY_HAVE_VIPS
// libvips, one thread, no operation cache; the result is written to memory
// so the whole pipeline runs.
VipsImage *VipsInput(int channels) {
    // libvips is set up once per process. With one worker thread and no operation cache, each
    // iteration recomputes everything on a single thread.
    static bool started = false;
    if (!started) {
        started = true;
        VIPS_INIT("tessary_bench");
        vips_concurrency_set(1);
        vips_cache_set_max(0);
    }
    // The image reads the static picture's memory, which lives for the whole process.
    return vips_image_new_from_memory(Picture(channels).data(), kPixels * size_t(channels), kSide, kSide, channels,
                                      VIPS_FORMAT_UCHAR);
}

template <typename Op>
void Vips(benchmark::State &state, int channels, Op op) {
    VipsImage *in = VipsInput(channels);
    for (auto _ : state) {
        VipsImage *out = nullptr;
        // On failure the libvips error text is reported and the loop stops.
        if (op(in, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        size_t size = 0;
        // Writing to memory forces the lazy pipeline to run. DoNotOptimize keeps the buffer from
        // being discarded before it is freed.
        void *mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    }
    g_object_unref(in);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

void BM_Vips_Gaussblur5(benchmark::State &s) {
    Vips(s, 4, [](VipsImage *in, VipsImage **out) { return vips_gaussblur(in, out, 5.0, nullptr); });
}
void BM_Vips_Median3(benchmark::State &s) {
    Vips(s, 4, [](VipsImage *in, VipsImage **out) { return vips_median(in, out, 3, nullptr); });
}
void BM_Vips_Sharpen(benchmark::State &s) {
    Vips(s, 3, [](VipsImage *in, VipsImage **out) {
        VipsImage *srgb = nullptr;
        // Tag the bytes as sRGB so sharpen works on their lightness.
        if (vips_copy(in, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr)) return -1;
        // The tagged copy is released after sharpen, whether or not sharpen succeeded.
        const int r = vips_sharpen(srgb, out, nullptr);
        g_object_unref(srgb);
        return r;
    });
}
BENCHMARK(BM_Vips_Gaussblur5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Vips_Median3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Vips_Sharpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

}  // namespace
