// Parallel loops beside other programs. A stroke of pick-up dabs with
// blend-buffer mixes runs with the default team and with one thread, on an
// idle machine and beside a process that keeps one core busy ("busy" 1).
// Large single dabs and mixes compare two threads with one on an idle
// machine. Compare the rows of the same size and busy value by their time.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/engine_state.h"
#include "core/worker_pool.h"
#include "tessary.h"

namespace {

constexpr int kCanvas = 1200;
constexpr int kMaxBrush = 600;

// A child process spinning on one core until it is stopped.
struct BusyCore {
    pid_t pid = -1;
    explicit BusyCore(bool on) {
        if (!on) return;
        pid = fork();
        if (pid == 0) {
            volatile unsigned long n = 0;
            for (;;) n = n + 1;
        }
    }
    ~BusyCore() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

void Scene(int n) {
    TSY_CreateImage(nullptr, kCanvas, kCanvas, kMaxBrush, 0);
    TSY_CreateLayer(1, kCanvas, kCanvas);
    TSY_CreateLayer(2, kCanvas, kCanvas);
    uint16_t *px = g_engine.layers[2].pixels;
    for (size_t i = 0; i < static_cast<size_t>(kCanvas) * kCanvas; ++i) {
        px[4 * i] = static_cast<uint16_t>(i * 7);
        px[4 * i + 1] = static_cast<uint16_t>(i * 13);
        px[4 * i + 2] = 20000;
        px[4 * i + 3] = 65535;
    }
    TSY_SetLayer(2);
    ToolState &t = g_engine.tool;
    t.brushSize = t.scaleSize = n;
    for (int i = 0; i < n; ++i) t.scaleMap[i] = i;
    t.alphaPercent = 100;
    t.density = 255;
    t.mixCode = 40;
    t.mixAmount = 256;
    t.mixAmountComplement = 0;
    t.gritCell = 0;
    const float R = n * 0.5f;
    std::fill_n(g_engine.brushShape, kMaxBrush * kMaxBrush, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float dx = i + 0.5f - R, dy = j + 0.5f - R;
            if (std::sqrt(dx * dx + dy * dy) <= R) g_engine.brushShape[j * kMaxBrush + i] = 65535;
        }
}

// threads 0: the default team.
void SetThreads(int threads) {
    static const int defaultTeam = omp_get_max_threads();
    omp_set_num_threads(threads > 0 ? threads : defaultTeam);
}

// One stroke of 40 positions: a blend-buffer mix, then a remixing dab.
void BM_StrokeBesideBusyCore(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bool busy = state.range(2) != 0;
    Scene(n);
    TSY_SetBlendStrength(128);
    TSY_SetBlendRemix(1);
    TSY_CopyBlendBufferSurface(300, 300, 128, 0);
    SetThreads(threads);
    BusyCore spinner(busy);
    for (auto _ : state)
        for (int k = 0; k < 40; ++k) {
            const int x = 300 + 15 * k, y = 300 + 8 * k;
            TSY_MixBlendBufferSurface(x, y, 60);
            TSY_DrawDabGrit(x, y, 0xFF00, 0x8000, 0x2000);
        }
    TSY_DeleteImage();
    SetThreads(0);
}

// "backoff" 0 keeps the helpers in every job: the team's own speed, which
// the back-off gives up only where helpers do not pay.
void BM_LargeDab(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Scene(n);
    SetThreads(static_cast<int>(state.range(1)));
    SetWorkerBackOff(state.range(2) != 0);
    for (auto _ : state) TSY_DrawDabGrit(kCanvas / 2, kCanvas / 2, 0xFF00, 0x8000, 0x2000);
    SetWorkerBackOff(true);
    TSY_DeleteImage();
    SetThreads(0);
}

void BM_LargeMix(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Scene(n);
    TSY_SetBlendStrength(128);
    TSY_CopyBlendBufferSurface(kCanvas / 2, kCanvas / 2, 128, 0);
    SetThreads(static_cast<int>(state.range(1)));
    SetWorkerBackOff(state.range(2) != 0);
    for (auto _ : state) TSY_MixBlendBufferSurface(kCanvas / 2, kCanvas / 2, 60);
    SetWorkerBackOff(true);
    TSY_DeleteImage();
    SetThreads(0);
}

}  // namespace

BENCHMARK(BM_StrokeBesideBusyCore)
    ->ArgNames({"d", "threads", "busy"})
    ->ArgsProduct({{60, 200}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LargeDab)
    ->ArgNames({"d", "threads", "backoff"})
    ->ArgsProduct({{200, 400, 600}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_LargeMix)
    ->ArgNames({"d", "threads", "backoff"})
    ->ArgsProduct({{200, 400, 600}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
