/*
 * Hands out engine buffers, retrying after each shortage once the reclaim hook installed by the
 * undo history has freed memory. The loop returns null when that hook frees nothing. Every attempt
 * first asks the test shortage hook, and a true answer counts as a failed attempt.
 * TryNewShortBuffer tries once without reclaiming.
 */
#include "core/alloc.h"

#include <cstdlib>
#include <new>

#include "core/errors.h"

namespace {

AllocShortageHook g_shortageHook = nullptr;
HistoryReclaimHook g_reclaimHook = nullptr;

bool SimulatedShortage(size_t bytes) { return g_shortageHook != nullptr && g_shortageHook(bytes); }

// Asks the history to give back `kib` KiB; false ends the retry loop.
bool ReclaimHistory(size_t kib) { return g_reclaimHook != nullptr && g_reclaimHook(kib); }

template <class T>
T *NewUndoReduce(size_t count) {
    const size_t bytes = count * sizeof(T);
    for (;;) {
        T *p = nullptr;
        if (!SimulatedShortage(bytes)) {
            try {
                p = new T[count];
            } catch (const std::bad_alloc &) {
                p = nullptr;
            }
        }
        if (p != nullptr) return p;
        // Requested KiB round down: 5000 bytes asks for 4, and a request under 1024 bytes asks for
        // 0.
        if (!ReclaimHistory(bytes >> 10)) return nullptr;
    }
}

}  // namespace

void SetAllocShortageHook(AllocShortageHook hook) { g_shortageHook = hook; }

void SetHistoryReclaimHook(HistoryReclaimHook hook) { g_reclaimHook = hook; }

uint8_t *x_NewCharUndoReduce(size_t count) {
    uint8_t *result = nullptr;
    // The guard catches any throw other than bad_alloc, or an injected failure, records the text
    // and leaves the result null.
    TSY_GUARD("x_NewCharUndoReduce Excpt", result = NewUndoReduce<uint8_t>(count));
    return result;
}

uint16_t *x_NewShortUndoReduce(size_t count) {
    uint16_t *result = nullptr;
    TSY_GUARD("x_NewShortUndoReduce Excpt", result = NewUndoReduce<uint16_t>(count));
    return result;
}

uint16_t *TryNewShortBuffer(size_t count) {
    if (SimulatedShortage(count * sizeof(uint16_t))) return nullptr;
    return new (std::nothrow) uint16_t[count];
}

void *AllocUndoReduce(int32_t size) {
    // A negative size returns null without consulting either hook.
    if (size < 0) return nullptr;
    const size_t bytes = static_cast<size_t>(size);
    for (;;) {
        // A zero-byte request asks malloc for 1 byte, so a null that malloc may return for size 0
        // is not taken as shortage.
        void *p = SimulatedShortage(bytes) ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
        if (p != nullptr) return p;
        if (!ReclaimHistory(bytes / 1024)) return nullptr;
    }
}
