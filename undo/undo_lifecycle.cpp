#include "undo/undo_lifecycle.h"

#include "core/alloc.h"
#include "core/engine_state.h"
#include "undo/undo.h"

namespace {

// Asks the history to give back `kib` KiB for the allocation routines.
// Returns false when nothing is left to reclaim or the history could not
// release anything, which ends their retry loop (a request below 1 KiB asks
// for one step rather than for 0 KiB, which would free nothing and spin).
bool ReclaimHistory(size_t kib) {
    if (!(UndoCanUndo() || UndoRedoCount() != 0)) return false;
    int ask = kib > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(kib);
    if (ask < 1) ask = 1;
    return UndoReduceSteps(ask) > 0;
}

}  // namespace

void UndoInit() {
    const size_t pixels = static_cast<size_t>(g_engine.canvasWidth) * static_cast<size_t>(g_engine.canvasHeight);
    SetHistoryReclaimHook(ReclaimHistory);
    ReleaseBuffer(g_engine.undoWorkCanvas);
    g_engine.undoWorkCanvas = x_NewShortUndoReduce(pixels * 4);
    ReleaseBuffer(g_engine.undoMaskCopy);
    g_engine.undoMaskCopy = x_NewShortUndoReduce(pixels);

    UndoClearHistory();
    g_engine.undoMemoryKiB = static_cast<int32_t>(static_cast<int64_t>(pixels) * 10 / 1024);
}

void UndoRelease() {
    ReleaseBuffer(g_engine.undoWorkCanvas);
    ReleaseBuffer(g_engine.undoMaskCopy);
    UndoResetRecords();
    UndoClearHistory();
    g_engine.undoMemoryKiB = 0;
    SetHistoryReclaimHook(nullptr);
}
