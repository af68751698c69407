#include "engine_calls_lua.h"

#include "tessary.h"
#include "tessary_platform.h"

namespace tessary_host::engine {

namespace {

std::string MessageLog() {
    const int n = tessary_platform_message_log(nullptr, 0);
    std::string log(static_cast<size_t>(n) + 1, '\0');
    tessary_platform_message_log(log.data(), n + 1);
    log.resize(static_cast<size_t>(n));
    return log;
}

}  // namespace

std::string RunLuaFilter(const std::string &script, const LuaFilterArgs &a) {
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
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    TSY_GetRGBA32Layer(out.data(), width * 4, layer);
    return out;
}

void SetStartDir(const std::string &dir) { TSY_SetStartDir(dir.c_str()); }

}  // namespace tessary_host::engine
