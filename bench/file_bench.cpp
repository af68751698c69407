// Image files. (1) A page save of a 10000 x 10000 canvas with 3 layers to
// PNG and JPEG: time, and the peak memory the save adds beside the canvas's
// own size (counters canvas_MB and save_peak_MB; the peak is the process's
// resident high-water mark, reset just before the save, less the resident
// size before it). (2) PNG and JPEG writes of a 4000 x 3000 RGB picture
// through TSY_WriteToFileRGB24 and the engine's JPEG line writer, beside
// libvips's vips_pngsave / vips_jpegsave on the same picture with one thread
// and the same settings (zlib level 6 with all PNG filters; JPEG quality 97,
// 4:2:0 for the whole-image writer and 4:4:4 for the line writer as page
// files use, no optimised Huffman tables, metadata stripped). CPU times are
// of the whole process, so libvips's worker thread counts too; compare those
// on a busy machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "imaging/library/imaging_library.h"
#include "tessary.h"

#ifdef TSY_BENCH_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

std::string TempPath(const char *name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/tsy_file_bench_" + std::to_string(getpid()) + "_" + name;
}

long StatusKiB(const char *field) {
    FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, field, n) == 0) value = std::atol(line + n + 1);
    std::fclose(f);
    return value;
}

void ResetPeakRss() {
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A photo-like picture: smooth gradients with a little deterministic noise.
std::vector<uint8_t> Photo(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = int((state >> 16) & 15) - 8;
            uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(std::clamp(x * 255 / w + noise, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / h + noise, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) / 7) % 256 / 2 + 64 + noise, 0, 255));
        }
    return rgb;
}

void BM_SavePage10000(benchmark::State &state, const char *ext) {
    constexpr int kSide = 10000;
    TSY_CreateImage(nullptr, kSide, kSide, 64, 0);
    for (int s = 1; s <= 3; ++s) {
        TSY_CreateLayer(s, kSide, kSide);
        TSY_SetLayerOptions(s, 1, 0, s == 3 ? 70 : 100, s == 2 ? "Multiply" : "Normal");
        uint16_t *p = g_engine.layers[s].pixels;
        for (size_t y = 0; y < kSide; ++y)
            for (size_t x = 0; x < kSide; ++x) {
                uint16_t *q = p + (y * kSide + x) * 4;
                q[0] = uint16_t(x * 6 + s * 1000), q[1] = uint16_t(y * 6), q[2] = uint16_t((x + y) * 3);
                q[3] = s == 1 ? 65535 : uint16_t(((x / 100 + y / 100) % 2) ? 65535 : 20000);
            }
    }
    const std::string path = TempPath(ext + 1);
    double canvasMB = 3.0 * kSide * kSide * 8 / 1048576.0;
    long peakKiB = 0;
    for (auto _ : state) {
        const long before = StatusKiB("VmRSS:");
        ResetPeakRss();
        TSY_SavePageToFileRGB24(path.c_str(), ext, 300);
        peakKiB = std::max(peakKiB, StatusKiB("VmHWM:") - before);
    }
    state.counters["canvas_MB"] = canvasMB;
    state.counters["save_peak_MB"] = double(peakKiB) / 1024.0;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        state.counters["file_MB"] = double(std::ftell(f)) / 1048576.0;
        std::fclose(f);
    }
    std::remove(path.c_str());
    TSY_DeleteImage();
}
BENCHMARK_CAPTURE(BM_SavePage10000, png, ".png")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_SavePage10000, jpg, ".jpg")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime();

constexpr int kPhotoW = 4000, kPhotoH = 3000;

const std::vector<uint8_t> &Photo4000() {
    static const std::vector<uint8_t> photo = Photo(kPhotoW, kPhotoH);
    return photo;
}

void SetFileSize(benchmark::State &state, const std::string &path) {
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        state.counters["file_MB"] = double(std::ftell(f)) / 1048576.0;
        std::fclose(f);
    }
    std::remove(path.c_str());
}

void BM_WriteRGB24(benchmark::State &state, const char *ext) {
    const std::vector<uint8_t> &rgb = Photo4000();
    const std::string path = TempPath(ext + 1);
    for (auto _ : state) TSY_WriteToFileRGB24(rgb.data(), kPhotoW, kPhotoH, path.c_str(), ext, 300);
    SetFileSize(state, path);
}
BENCHMARK_CAPTURE(BM_WriteRGB24, png, ".png")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_WriteRGB24, jpg_420, ".jpg")->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

// The page writers' JPEG: the line writer with full chroma sampling.
void BM_WriteJpegLines444(benchmark::State &state) {
    const std::vector<uint8_t> &rgb = Photo4000();
    const std::string path = TempPath("lines.jpg");
    const int32_t full[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const ISResolution res{300.0, 300.0, 1};
    for (auto _ : state) {
        IS40_SetJPGDCT(3);
        IS40_SetJPGSmoothingFactor(0);
        IS40_SetJPGDownsampleFactors(full, full);
        HISDEST d = IS40_OpenFileDest(path.c_str(), 0);
        HISLINES w = IS40_InitWriteJPGLines(d, kPhotoW, kPhotoH, 97, 24, &res, 0);
        for (int y = 0; y < kPhotoH; ++y) IS40_WriteNextJPGLine(w, &rgb[size_t(y) * kPhotoW * 3]);
        IS40_DestroyWriteJPGLines(w);
        IS40_CloseDest(d);
    }
    SetFileSize(state, path);
}
BENCHMARK(BM_WriteJpegLines444)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

#ifdef TSY_BENCH_HAVE_VIPS
VipsImage *VipsPhoto() {
    static bool started = false;
    if (!started) {
        if (VIPS_INIT("tessary_bench") != 0) return nullptr;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        started = true;
    }
    const std::vector<uint8_t> &rgb = Photo4000();
    return vips_image_new_from_memory(rgb.data(), rgb.size(), kPhotoW, kPhotoH, 3, VIPS_FORMAT_UCHAR);
}

void BM_VipsPngSave(benchmark::State &state) {
    VipsImage *img = VipsPhoto();
    const std::string path = TempPath("vips.png");
    for (auto _ : state)
        vips_pngsave(img, path.c_str(), "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, "strip", TRUE,
                     nullptr);
    g_object_unref(img);
    SetFileSize(state, path);
}
BENCHMARK(BM_VipsPngSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);

void BM_VipsJpegSave(benchmark::State &state, VipsForeignSubsample mode) {
    VipsImage *img = VipsPhoto();
    const std::string path = TempPath("vips.jpg");
    for (auto _ : state)
        vips_jpegsave(img, path.c_str(), "Q", 97, "subsample_mode", mode, "optimize_coding", FALSE, "strip", TRUE,
                      nullptr);
    g_object_unref(img);
    SetFileSize(state, path);
}
BENCHMARK_CAPTURE(BM_VipsJpegSave, jpg_420, VIPS_FOREIGN_SUBSAMPLE_ON)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_VipsJpegSave, jpg_444, VIPS_FOREIGN_SUBSAMPLE_OFF)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinTime(2.0);
#endif

}  // namespace
