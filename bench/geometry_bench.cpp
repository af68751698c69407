// Whole-canvas geometry and the sweep filters, with libvips beside them when
// it is installed (one thread, no operation cache, output written to
// memory).
//
// - Lanczos3 resize of a 4000 x 3000 layer to half size, a quarter turn and
//   a horizontal flip of a 4000 x 3000 layer: the whole engine operation
//   (16-bit layer to 8 bits, the library call, the new layer loaded back)
//   and the imaging library call alone on the 8-bit image; libvips on the
//   same 8-bit RGBA image and on the 16-bit one (the layer's own depth).
// - Seam carving 10 % of the width of a 1000 x 800 layer (no peer).
// - Each sweep filter over a 2000 x 2000 canvas.
// Times are per operation; libvips runs its work on a pool thread even with a
// concurrency of 1, so the CPU column is the process's CPU time (all threads)
// and is the figure to compare on a loaded machine. items_per_second counts
// source pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "imaging/library/imaging_library.h"
#include "imaging/own_filters.h"
#include "tessary.h"

#ifdef TSY_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

constexpr int kW = 4000, kH = 3000;

std::vector<uint8_t> NoiseImage(int w, int h, int bytesPerPixel, uint32_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * bytesPerPixel);
    std::mt19937 rng(seed);
    // Smooth gradients with noise: something a resampler has to work on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                v[(static_cast<size_t>(y) * w + x) * bytesPerPixel + c] =
                    static_cast<uint8_t>((x * (c + 1) + y * (3 - c % 3)) / 8 + rng() % 32);
    return v;
}

// A canvas of w x h with one used layer (slot 1) holding a noise image.
void EngineCanvas(int w, int h) {
    TSY_DeleteImage();
    TSY_CreateImage(nullptr, w, h, 64, 0);
    TSY_CreateLayer(1, w, h);
    TSY_SetLayerOptions(1, 1, 0, 100, "Normal");
    TSY_SetLayer(1);
    const std::vector<uint8_t> img = NoiseImage(w, h, 4, 7);
    TSY_LoadRGBA32Layer(img.data(), w * 4, 1, 0, 0, w, h, 0);
}

// The engine operation repeated on a fresh layer each time (the layer's
// rebuild is not timed).
template <class Op>
void EngineGeometry(benchmark::State &state, int w, int h, Op op) {
    for (auto _ : state) {
        state.PauseTiming();
        EngineCanvas(w, h);
        state.ResumeTiming();
        op();
        benchmark::DoNotOptimize(g_engine.layers[1].pixels);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
    TSY_DeleteImage();
}

void BM_EngineResizeLanczos3Half(benchmark::State &state) {
    EngineGeometry(state, kW, kH, [] { TSY_IPLResize(kW / 2, kH / 2, "Lanczos3"); });
}
void BM_EngineRotateRight(benchmark::State &state) {
    EngineGeometry(state, kW, kH, [] { TSY_IPLRotateRight(); });
}
void BM_EngineFlipHorizontal(benchmark::State &state) {
    EngineGeometry(state, kW, kH, [] { TSY_IPLFlipHorizontal(); });
}
void BM_EngineSeamCarve10Percent(benchmark::State &state) {
    EngineGeometry(state, 1000, 800, [] { TSY_IPLSeamCarvingRGBA(900, 800, 0); });
}

void BM_LibraryResizeLanczos3Half(benchmark::State &state) {
    const std::vector<uint8_t> src = NoiseImage(kW, kH, 4, 1);
    std::vector<uint8_t> dst(size_t(kW / 2) * (kH / 2) * 4);
    for (auto _ : state) {
        is5_ResizeImage(src.data(), kW, kH, kW * 4, dst.data(), kW / 2, kH / 2, kW * 2, 4, 8, 0);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
void BM_LibraryRotate(benchmark::State &state) {
    const std::vector<uint8_t> src = NoiseImage(kW, kH, 4, 1);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        IS3QuickRotateImage(src.data(), kW, kH, 4, kW * 4, dst.data(), kH * 4, 0);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
void BM_LibraryFlipHorizontal(benchmark::State &state) {
    std::vector<uint8_t> img = NoiseImage(kW, kH, 4, 1);
    for (auto _ : state) {
        IS3HorizontalFlipImage(img.data(), kW, kH, 4, kW * 4);
        benchmark::DoNotOptimize(img.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}
void BM_LibrarySeamCarve10Percent(benchmark::State &state) {
    const std::vector<uint8_t> src = NoiseImage(1000, 800, 4, 1);
    std::vector<uint8_t> dst(size_t(900) * 800 * 4);
    for (auto _ : state) {
        ISE40_SeamCarve(src.data(), 1000, 800, 4, 4000, nullptr, 0, dst.data(), 3600, -100, 1000, 1);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 800);
}

BENCHMARK(BM_EngineResizeLanczos3Half)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryResizeLanczos3Half)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_EngineRotateRight)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryRotate)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_EngineFlipHorizontal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryFlipHorizontal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_EngineSeamCarve10Percent)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_LibrarySeamCarve10Percent)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();

// ---- Sweep filters on 2000 x 2000 ----

void BM_SweepFilter(benchmark::State &state, const char *name) {
    constexpr int kSide = 2000;
    TSY_DeleteImage();
    TSY_CreateImage(nullptr, kSide, kSide, 64, 0);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    const std::vector<uint8_t> img = NoiseImage(kSide, kSide, 4, 3);
    TSY_IPLSetSrcBuffer32(img.data());
    for (auto _ : state) {
        // p1 = 0: the source is copied over the target first, as effects run.
        RunOwnFilter(name, 0, 0, 300, 600, 400, 500, 300, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(g_engine.IPLDstBuffer32);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    TSY_DeleteImage();
}
BENCHMARK_CAPTURE(BM_SweepFilter, ValueBlur, "Value Blur")->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_SweepFilter, NoiseReduction, "Noise Reduction")->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_SweepFilter, NoiseReductionRGB, "Noise Reduction RGB")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_SweepFilter, AntiAlias, "Anti Alias")->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();

#ifdef TSY_HAVE_VIPS
// ---- libvips on the same images, one thread ----

struct VipsSetUp {
    VipsSetUp() {
        VIPS_INIT("tessary_bench");
        vips_concurrency_set(1);
        vips_cache_set_max(0);
    }
};

VipsImage *VipsFromMemory(const std::vector<uint8_t> &pixels, int w, int h, VipsBandFormat format) {
    return vips_image_new_from_memory(pixels.data(), pixels.size(), w, h, 4, format);
}

// Runs `op` (in -> out) and writes the result to memory each iteration.
template <class Op>
void VipsRun(benchmark::State &state, VipsBandFormat format, Op op) {
    static VipsSetUp setUp;
    const int bytes = format == VIPS_FORMAT_USHORT ? 2 : 1;
    const std::vector<uint8_t> pixels = NoiseImage(kW, kH, 4 * bytes, 1);
    for (auto _ : state) {
        VipsImage *in = VipsFromMemory(pixels, kW, kH, format);
        VipsImage *out = nullptr;
        if (op(in, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            g_object_unref(in);
            break;
        }
        size_t size = 0;
        void *mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
        g_object_unref(in);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void BM_VipsResizeLanczos3Half(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_UCHAR, [](VipsImage *in, VipsImage **out) {
        return vips_resize(in, out, 0.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    });
}
void BM_VipsResizeLanczos3Half16(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_USHORT, [](VipsImage *in, VipsImage **out) {
        return vips_resize(in, out, 0.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    });
}
void BM_VipsRotate(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_UCHAR, [](VipsImage *in, VipsImage **out) { return vips_rot(in, out, VIPS_ANGLE_D90, nullptr); });
}
void BM_VipsRotate16(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_USHORT, [](VipsImage *in, VipsImage **out) { return vips_rot(in, out, VIPS_ANGLE_D90, nullptr); });
}
void BM_VipsFlipHorizontal(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_UCHAR,
            [](VipsImage *in, VipsImage **out) { return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr); });
}
void BM_VipsFlipHorizontal16(benchmark::State &state) {
    VipsRun(state, VIPS_FORMAT_USHORT,
            [](VipsImage *in, VipsImage **out) { return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr); });
}
BENCHMARK(BM_VipsResizeLanczos3Half)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_VipsResizeLanczos3Half16)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_VipsRotate)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_VipsRotate16)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_VipsFlipHorizontal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
BENCHMARK(BM_VipsFlipHorizontal16)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime();
#endif

}  // namespace
