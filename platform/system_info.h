// System colours, metrics, the system directory and desktop composition,
// standing in for the system's queries of the same names. Colours and frame
// metrics are the system's fixed default values; the screen size comes from
// the X display when one is open.
#pragma once
#include <cstdint>

// Colour indices (0x00BBGGRR values) and metric indices the engine asks for.
constexpr int kCOLOR_WINDOW = 5;
constexpr int kCOLOR_WINDOWTEXT = 8;
constexpr int kCOLOR_HIGHLIGHT = 13;
constexpr int kCOLOR_HIGHLIGHTTEXT = 14;
constexpr int kCOLOR_BTNFACE = 15;
constexpr int kCOLOR_GRAYTEXT = 17;
constexpr int kCOLOR_BTNTEXT = 18;
constexpr int kSM_CXSCREEN = 0;
constexpr int kSM_CYSCREEN = 1;
constexpr int kSM_CYCAPTION = 4;
constexpr int kSM_CYDLGFRAME = 8;
constexpr int kSM_CYSMCAPTION = 51;

// The default colour of a display element; 0 for an unknown index.
uint32_t GetSysColor(int index);

// A system metric: the screen size from the X display (1024 x 768 without
// one), fixed default frame and caption sizes; 0 for an unknown index.
int32_t GetSystemMetrics(int index);

// Copies the system directory text ("/usr/share") into buffer when it fits
// with its terminator and returns its length; when it does not fit (or buffer
// is null) returns the size needed, terminator included, and copies nothing.
uint32_t GetWindowsDirectoryA(char *buffer, uint32_t size);

// 1 when a compositing manager owns _NET_WM_CM_S<screen> on the X display,
// else 0 (and 0 without a display).
int PlatformCompositionEnabled();
