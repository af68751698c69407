/*
 * Creates and frees the engine's canvas-sized 16-bit mask buffer.
 */
#include "mask/mask_lifecycle.h"

#include "core/alloc.h"
#include "core/engine_state.h"

void MaskInit() {
    const size_t pixels = static_cast<size_t>(g_engine.canvasWidth) * static_cast<size_t>(g_engine.canvasHeight);
    ReleaseBuffer(g_engine.mask);
    g_engine.mask = x_NewShortUndoReduce(pixels);
    // A failed allocation leaves mask null, although maskActive is still set.
    if (g_engine.mask != nullptr)
        for (size_t i = 0; i < pixels; ++i) g_engine.mask[i] = 65535;
    g_engine.maskActive = 1;
}

void MaskRelease() { ReleaseBuffer(g_engine.mask); }
