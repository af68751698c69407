#include "engine/image_files.h"

#include <cstring>

#include "core/engine_state.h"
#include "core/pixel_formats.h"
#include "core/pixel_transfer.h"
#include "imaging/library/global_memory.h"
#include "io/image_files.h"

namespace {

// Replaces the scratch image by a decoded block; RGB24 blocks become opaque.
int32_t FillScratch(uint8_t *block, int32_t w, int32_t h, bool rgb24) {
    if (block == nullptr) return 0;
    int32_t filled = 0;
    if (CreateNewRGBA(w, h)) {
        if (rgb24) {
            RGBToRGBA(g_engine.scratchImage, w, h, block);
            // The colour copy leaves alpha alone; a fresh scratch image has none yet.
            SetAlphaRGBA32(g_engine.scratchImage, w, h, 255);
        } else {
            std::memcpy(g_engine.scratchImage, block, size_t(w) * size_t(h) * 4);
        }
        filled = 1;
    }
    GlobalFree(block);
    return filled;
}

}  // namespace

int32_t ReadFromFile(const char *path) {
    int32_t w = 0, h = 0;
    bool rgb24 = false;
    uint8_t *block = ReadImageFile(path, &w, &h, &rgb24);
    return FillScratch(block, w, h, rgb24);
}

int32_t ReadFromFileRAW(const char *path) {
    int32_t w = 0, h = 0;
    uint8_t *block = ReadRawFile(path, &w, &h);
    return FillScratch(block, w, h, true);
}
