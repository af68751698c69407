#include "engine/process.h"

#include <cstdio>
#include <cstring>

#include "brush/brush_lifecycle.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/random.h"
#include "platform/window.h"
#include "undo/undo_api.h"

namespace {

// Library load, the engine's counterpart of process attach: the module handle
// and the internal window the platform registered go into the record, and any
// fade in progress ends.
__attribute__((constructor)) void TessaryLibraryLoad() {
    const PlatformLoadInfo load = PlatformAttach();
    g_engine.moduleInstance = load.moduleInstance;
    g_engine.internalWindow = load.internalWindow;
    EndFade();
}

}  // namespace

void SetStartDir(const char *path) {
    if (path == nullptr) return;
    const size_t n = std::strlen(path);
    if (n < static_cast<size_t>(kStartDirSize)) std::memcpy(g_engine.startDir, path, n + 1);
}

void SetRandomSeed(int seed) {
    g_engine.randomSeed = seed;
    EngineSeed(static_cast<uint32_t>(seed));
}

int IsDisplayChanged() {
    if (PlatformPollDisplayChanges() > 0) g_engine.displayChanged = 1;
    if (g_engine.displayChanged) {
        g_engine.displayChanged = 0;
        return 1;
    }
    return 0;
}

int RenameFile(const char *oldPath, const char *newPath) {
    if (oldPath == nullptr || newPath == nullptr) return 0;
    return std::rename(oldPath, newPath) == 0 ? 1 : 0;
}

void MemcpyChecked(void *dest, const void *src, uint32_t count) {
    if (dest != nullptr && src != nullptr && count > 0) std::memmove(dest, src, count);
}

void EngineStateResetForTests() {
    // The random byte tables live as long as the process; release them here
    // since the record is about to forget them.
    RandomTablesRelease();
    // So do the two Tool working buffers, which outlive every canvas.
    ReleaseBuffer(g_engine.ToolSrcBuffer32);
    ReleaseBuffer(g_engine.ToolDstBuffer32);
    EngineStateClear();
}
