// Shared by the Lua filter and paint-script tests: a canvas with a current
// layer and both processing buffers, scripts written to temporary files, and
// the message-box log.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/pixel_transfer.h"
#include "engine_fixture.h"
#include "tessary_platform.h"

class LuaFilterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        tessary_platform_clear_message_log();
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char &c : name)
            if (c == '/') c = '_';
        dir_ = testing::TempDir() + "tsy_lua_" + std::to_string(getpid()) + "_" + name + "/";
        mkdir(dir_.c_str(), 0700);
    }

    // A w x h canvas, layer 2 current and filled with `fill` (RGBA64), and
    // both processing buffers, the source holding the layer.
    void Canvas(int w, int h, std::vector<uint16_t> fill = {0x1200, 0x3400, 0x5600, 0xFF00}) {
        NewCanvas(w, h);
        ASSERT_EQ(TSY_CreateLayer(2, w, h), 1);
        TSY_SetLayer(2);
        LayerSlot &s = g_engine.layers[2];
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < 4; ++c) s.pixels[4 * i + c] = fill[c];
        TSY_IPLAllocSrcBuffer32();
        TSY_IPLAllocDstBuffer32();
        ASSERT_NE(g_engine.IPLSrcBuffer32, nullptr);
        ASSERT_NE(g_engine.IPLDstBuffer32, nullptr);
    }

    std::string Write(const std::string &name, const std::string &text) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs a script given as text with the given sliders, styles and flags.
    void Run(const std::string &script, std::vector<int32_t> a = std::vector<int32_t>(15, 0)) {
        const std::string path = Write("filter.lua", script);
        a.resize(15, 0);
        TSY_LuaFilterRun(path.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                         a[13], a[14]);
    }

    static std::string Log() {
        const int n = tessary_platform_message_log(nullptr, 0);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        tessary_platform_message_log(s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }

    static std::vector<uint16_t> Layer(int x, int y) {
        const LayerSlot &s = g_engine.layers[2];
        const uint16_t *p = s.pixels + static_cast<size_t>(y) * s.stride + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    static std::vector<int> Dst(int x, int y) {
        const uint8_t *p = g_engine.IPLDstBuffer32 + 4 * (y * g_engine.canvasWidth + x);
        return {p[0], p[1], p[2], p[3]};
    }
    static std::vector<int> Src(int x, int y) {
        const uint8_t *p = g_engine.IPLSrcBuffer32 + 4 * (y * g_engine.canvasWidth + x);
        return {p[0], p[1], p[2], p[3]};
    }
    static void SetSrc(int x, int y, std::vector<int> v) {
        uint8_t *p = g_engine.IPLSrcBuffer32 + 4 * (y * g_engine.canvasWidth + x);
        for (int c = 0; c < 4; ++c) p[c] = static_cast<uint8_t>(v[c]);
    }

    std::string dir_;
};
