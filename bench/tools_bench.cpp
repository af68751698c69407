// The fill and selection tools on a 4000 x 3000 layer of one colour (one
// connected region): bucket fill ("Paint Connected"), the magic wand
// ("Connected") and a two-stop linear gradient, each the whole engine
// operation (8-bit copy of the layer, the library work, the merge or load
// back, the mask build). No peer library offers these operations as such.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tessary.h"

namespace {

constexpr int kW = 4000, kH = 3000;

void OneColourCanvas() {
    TSY_DeleteImage();
    TSY_CreateImage(nullptr, kW, kH, 64, 0);
    TSY_CreateLayer(2, kW, kH);
    TSY_SetLayerOptions(2, 1, 0, 100, "Normal");
    std::vector<uint8_t> img(static_cast<size_t>(kW) * kH * 4);
    for (size_t i = 0; i < img.size(); i += 4) {
        img[i] = 120;
        img[i + 1] = 80;
        img[i + 2] = 40;
        img[i + 3] = 255;
    }
    TSY_LoadRGBA32Layer(img.data(), kW * 4, 2, 0, 0, kW, kH, 0);
    TSY_SetLayer(2);
}

void BM_BucketFillConnected(benchmark::State &state) {
    OneColourCanvas();
    int k = 0;
    for (auto _ : state) {
        // Alternate colours so every run fills the whole region.
        const int c = (k++ & 1) ? 120 : 10;
        TSY_IPLFloodFill(c, 80, 40, kW / 2, kH / 2, 0, "Paint Connected");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
    TSY_DeleteImage();
}
BENCHMARK(BM_BucketFillConnected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MagicWandConnected(benchmark::State &state) {
    OneColourCanvas();
    for (auto _ : state) TSY_IPLMaskWand(kW / 2, kH / 2, 0, 100, "Connected");
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
    TSY_DeleteImage();
}
BENCHMARK(BM_MagicWandConnected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GradientLinearTwoStops(benchmark::State &state) {
    OneColourCanvas();
    for (auto _ : state)
        TSY_IPLGradient(0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 2, 0, 0, kW, kH, "Linear");
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
    TSY_DeleteImage();
}
BENCHMARK(BM_GradientLinearTwoStops)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
