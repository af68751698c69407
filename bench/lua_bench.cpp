// A per-pixel Lua filter over a 1000 x 1000 canvas: get_rgb then set_rgb on
// every pixel, the whole TSY_LuaFilterRun included (state creation, the copy
// of the source into the destination and the final load into the layer).
// items_per_second is pixels per second. The empty script measures the run's
// fixed cost. Build with -DTSY_LUAJIT=ON to measure LuaJIT instead of Lua 5.1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tessary.h"

namespace {

constexpr int kSide = 1000;

std::string ScriptFile(const char *name, const char *text) {
    const std::string path = "/tmp/tsy_lua_bench_" + std::to_string(getpid()) + "_" + name + ".lua";
    std::ofstream(path) << text;
    return path;
}

void Canvas() {
    TSY_CreateImage(nullptr, kSide, kSide, 64, 0);
    TSY_CreateLayer(2, kSide, kSide);
    TSY_SetLayer(2);
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
}

void RunScript(benchmark::State &state, const char *name, const char *text) {
    Canvas();
    const std::string path = ScriptFile(name, text);
    for (auto _ : state) TSY_LuaFilterRun(path.c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide);
    std::remove(path.c_str());
    TSY_DeleteImage();
}

void BM_LuaGetSetRgbPerPixel(benchmark::State &state) {
    RunScript(state, "rgb",
              "for y = 0, height - 1 do\n"
              "  for x = 0, width - 1 do\n"
              "    local r, g, b = get_rgb(x, y)\n"
              "    set_rgb(x, y, 1 - r, g, b)\n"
              "  end\n"
              "end\n");
}
BENCHMARK(BM_LuaGetSetRgbPerPixel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LuaEmptyScript(benchmark::State &state) { RunScript(state, "empty", "-- nothing\n"); }
BENCHMARK(BM_LuaEmptyScript)->Unit(benchmark::kMillisecond);

}  // namespace
