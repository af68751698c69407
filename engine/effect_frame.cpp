// TSY_IPLImageProcess: builds the call's derived values, runs the effect of
// the matching catalogue name, then releases the call's 24-bit buffers and
// marks the whole canvas dirty for undo, also when the effect fails or the
// name is unknown.
#include "engine/effect_frame.h"

#include <cstdint>

#include "core/engine_state.h"
#include "imaging/effect_catalogue.h"
#include "imaging/processing_buffers.h"
#include "undo/undo.h"

namespace {

bool ProcessingBuffersPresent() {
    // A buffer smaller than the canvas (left from another size) is treated
    // as absent rather than overrun.
    return HoldsCanvasImage(g_engine.IPLSrcBuffer32, g_engine.IPLSrcBuffer32Size, 4) &&
           HoldsCanvasImage(g_engine.IPLDstBuffer32, g_engine.IPLDstBuffer32Size, 4);
}

// Clean-up of every call, also when an effect throws: the 24-bit buffers
// are released and the dirty rectangle covers the whole canvas.
struct CallCleanup {
    ~CallCleanup() {
        IPLFreeSrcBuffer24();
        IPLFreeDstBuffer24();
        UndoInvalidateDirtyCanvas();
    }
};

}  // namespace

int IPLImageProcess(const char *name, const int32_t *args, const char *path) {
    if (!ProcessingBuffersPresent()) return 0;
    CallCleanup cleanup;
    EffectCall call{};
    call.name = name;
    for (int n = 2; n <= 19; ++n) call.a[n] = args[n - 2];
    // Each slider once in single precision.
    for (int n = 3; n <= 8; ++n) call.p[n] = static_cast<float>(call.a[n] * 0.1);
    call.path = path;
    // Packed in unsigned arithmetic: out-of-range channels wrap instead of overflowing.
    call.colour = static_cast<int32_t>(static_cast<uint32_t>(call.a[17]) + 256u * static_cast<uint32_t>(call.a[18]) +
                                       65536u * static_cast<uint32_t>(call.a[19]));
    call.W = g_engine.canvasWidth;
    call.H = g_engine.canvasHeight;
    if (call.W <= 0 || call.H <= 0) return 1;
    if (const EffectRow *row = FindEffect(name)) RunEffectRow(*row, call);
    return 1;
}
