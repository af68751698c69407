// Host services: window colours and metrics, the machine's memory status,
// the placement of the host's main window, the system directory text and the
// desktop composition state. None touches the canvas.
#pragma once
#include <cstdint>

int32_t WindowBackgroundColor();
int32_t WindowTextColor();
int32_t WindowCaptionSize();
int32_t WindowSmallCaptionSize();
int32_t WindowFixedFrameSize();

// Memory status in whole MiB (bytes >> 20); 0 when the status cannot be read.
int32_t TotalPhyMemory();
int32_t AvailPhyMemory();
int32_t TotalPgMemory();
int32_t AvailPgMemory();
int32_t TotalVirMemory();
int32_t AvailVirMemory();

// Gives hostWindow the normal rectangle (left, top, right - 1, bottom - 1).
int32_t SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The system directory text, kept in the state record until the next call.
const char *DirInfo();

int32_t IsCompositionEnabled();

// bytes >> 20 as a 32-bit count, saturated at INT32_MAX.
int32_t BytesToMiB(uint64_t bytes);
