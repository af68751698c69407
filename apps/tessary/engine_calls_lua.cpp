/*
 * Wraps the engine's Lua filter and image-processing entry points. Each run allocates the engine's
 * processing buffers just before the call and frees them right after it, so no buffer outlives a
 * single filter or effect. RunLuaFilter also clears the platform message log first and returns
 * what collected in it during the run. ImageProcess starts the imaging library on its first use
 * only.
 */
#include "engine_calls_lua.h"

#include "tessary.h"
#include "tessary_platform.h"

namespace tessary_host::engine {

namespace {

std::string MessageLog() {
    // The log is read in two passes. A null buffer of size 0 gives the length n; a buffer of n + 1
    // then receives the text and its terminator, and the resize trims the terminator off.
    const int n = tessary_platform_message_log(nullptr, 0);
    std::string log(static_cast<size_t>(n) + 1, '\0');
    tessary_platform_message_log(log.data(), n + 1);
    log.resize(static_cast<size_t>(n));
    return log;
}

}  // namespace

std::string RunLuaFilter(const std::string &script, const LuaFilterArgs &a) {
    // Clearing the log first keeps messages from earlier runs out of the returned text.
    tessary_platform_clear_message_log();
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_LuaFilterRun(script.c_str(), a.variant, a.slider[0], a.slider[1], a.slider[2], a.slider[3], a.slider[4],
                     a.slider[5], a.style[0], a.style[1], a.flag[0], a.flag[1], a.flag[2], a.flag[3], a.flag[4],
                     a.flag[5]);
    TSY_IPLFreeSrcBuffer32();
    TSY_IPLFreeDstBuffer32();
    return MessageLog();
}

std::vector<uint8_t> GetLayerRgba32(int layer, int width, int height) {
    // Four bytes per pixel, with the row stride passed as width x 4.
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    TSY_GetRGBA32Layer(out.data(), width * 4, layer);
    return out;
}

void SetStartDir(const std::string &dir) { TSY_SetStartDir(dir.c_str()); }

namespace {

// The imaging library is started once, before the first effect.
void StartImaging() {
    // A function-local static, so the library is started once per process.
    static bool started = false;
    if (started) return;
    TSY_IPLInit(0);
    started = true;
}

}  // namespace

bool ImageProcess(const std::string &name, const int32_t a[18], const std::string &path) {
    StartImaging();
    TSY_IPLAllocSrcBuffer32();
    TSY_IPLAllocDstBuffer32();
    TSY_IPLAllocSrcBuffer24();
    TSY_IPLAllocDstBuffer24();
    const int32_t ran = TSY_IPLImageProcess(0, name.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9],
                                            a[10], a[11], a[12], a[13], a[14], a[15], a[16], a[17], path.c_str());
    TSY_IPLFreeSrcBuffer32();
    TSY_IPLFreeDstBuffer32();
    TSY_IPLFreeSrcBuffer24();
    TSY_IPLFreeDstBuffer24();
    // An engine result of zero means the effect did not run.
    return ran != 0;
}

void FlipHorizontal() { TSY_IPLFlipHorizontal(); }
void FlipVertical() { TSY_IPLFlipVertical(); }

}  // namespace tessary_host::engine
