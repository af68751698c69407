/*
 * Answers the host's queries with platform values: window colours and metrics, the host window's
 * normal rectangle, the system directory text and the composition state. Each memory figure comes
 * from a fresh status reading per call and is turned into whole MiB. DirInfo writes into the state
 * record's buffer, so its pointer stays valid until the next call overwrites it.
 */
#include "host/host_services.h"

#include <cstring>

#include "core/engine_state.h"
#include "platform/memory_status.h"
#include "platform/system_info.h"
#include "platform/window.h"

int32_t WindowBackgroundColor() { return static_cast<int32_t>(GetSysColor(kCOLOR_BTNFACE)); }
int32_t WindowTextColor() { return static_cast<int32_t>(GetSysColor(kCOLOR_BTNTEXT)); }
int32_t WindowCaptionSize() { return GetSystemMetrics(kSM_CYCAPTION); }
int32_t WindowSmallCaptionSize() { return GetSystemMetrics(kSM_CYSMCAPTION); }
int32_t WindowFixedFrameSize() { return GetSystemMetrics(kSM_CYDLGFRAME); }

int32_t BytesToMiB(uint64_t bytes) {
    const uint64_t mib = bytes >> 20;
    // Example: 3 GiB is 3072 MiB; counts above INT32_MAX MiB are held at INT32_MAX.
    return mib > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(mib);
}

namespace {
// A fresh reading per call; a failed one is all zeros.
MemoryStatus ReadStatus() {
    MemoryStatus s{};
    QueryMemoryStatus(&s);
    return s;
}
}  // namespace

int32_t TotalPhyMemory() { return BytesToMiB(ReadStatus().totalPhys); }
int32_t AvailPhyMemory() { return BytesToMiB(ReadStatus().availPhys); }
int32_t TotalPgMemory() { return BytesToMiB(ReadStatus().totalPageFile); }
int32_t AvailPgMemory() { return BytesToMiB(ReadStatus().availPageFile); }
int32_t TotalVirMemory() { return BytesToMiB(ReadStatus().totalVirtual); }
int32_t AvailVirMemory() { return BytesToMiB(ReadStatus().availVirtual); }

int32_t SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    WindowPlacement placement{};
    placement.length = sizeof placement;
    // The current placement is read first, so only the normal rectangle changes; the result is 0
    // when the placement cannot be read.
    if (GetWindowPlacement(g_engine.hostWindow, &placement) == 0) return 0;
    // The right and bottom edges are stored one pixel inside, as hosts expect.
    placement.normalPosition[0] = left;
    placement.normalPosition[1] = top;
    // Subtracting in unsigned arithmetic keeps right = INT32_MIN from overflowing; it wraps to
    // INT32_MAX instead.
    placement.normalPosition[2] = static_cast<int32_t>(static_cast<uint32_t>(right) - 1u);
    placement.normalPosition[3] = static_cast<int32_t>(static_cast<uint32_t>(bottom) - 1u);
    return SetWindowPlacement(g_engine.hostWindow, &placement);
}

const char *DirInfo() {
    char *text = g_engine.host.dirInfo;
    std::memset(text, 0, kDirInfoSize);
    // GetWindowsDirectoryA returns the length written, or the size needed when the buffer is too
    // small. A return of 0 on failure leaves the cleared, empty text.
    const uint32_t n = GetWindowsDirectoryA(text, kDirInfoSize);
    if (n >= static_cast<uint32_t>(kDirInfoSize)) text[0] = 0;  // did not fit: an empty text
    return text;
}

int32_t IsCompositionEnabled() { return PlatformCompositionEnabled(); }
