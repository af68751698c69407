// The hidden internal window and window services, standing in for the system
// window manager. A non-null window handle is taken as an X11 window id when
// an X display can be opened; without a display the window calls fail
// (result 0) as a system call on an invalid window would.
#pragma once
#include <cstdint>

constexpr const char *kInternalWindowClass = "Quillwise DLL window";
constexpr const char *kInternalWindowTitle = "QW Internal WND";

// The record behind internalWindow: what was registered and created at load.
struct InternalWindow {
    const char *className;
    const char *title;
    uint32_t classStyle;  // horizontal and vertical redraw
};

// What library load finds: the library's own module handle and the hidden
// internal window (an InternalWindow record).
struct PlatformLoadInfo {
    void *moduleInstance;
    void *internalWindow;
};

// Runs once when the library is loaded (called by the engine's load routine).
PlatformLoadInfo PlatformAttach();

// Reads pending display-change notifications (X11 RandR screen changes) and
// returns how many arrived (changes raised by the test hook included); 0
// without a display.
int PlatformPollDisplayChanges();

// Test hook: the next poll reports one display change.
void PlatformRaiseDisplayChange();

int PlatformSetWindowRedraw(void *window, int on);
int PlatformRedrawWindow(void *window);

// The X display shared by the window services, or null when none can be opened.
struct _XDisplay;
_XDisplay *PlatformDisplay();

// Test hook: closes the shared display and opens `name` instead (null: the
// DISPLAY variable) the next time one is needed.
void PlatformUseDisplayForTests(const char *name);

// The placement record of a window (WINDOWPLACEMENT, 44 bytes): the normal
// rectangle is left, top, right, bottom in screen coordinates.
struct WindowPlacement {
    uint32_t length;
    uint32_t flags;
    uint32_t showCmd;
    int32_t minPosition[2];
    int32_t maxPosition[2];
    int32_t normalPosition[4];
};
static_assert(sizeof(WindowPlacement) == 44, "the placement record is 44 bytes");

// Reads the placement of an X11 window: the normal rectangle is its outer
// position on the screen and that position plus its size; show state 1 when
// mapped (0 otherwise); the minimised and maximised positions are (-1, -1).
// Returns 0 without a display, for a null or unknown window, or when
// placement->length is not 44.
int GetWindowPlacement(void *window, WindowPlacement *placement);

// Moves and resizes the window to the normal rectangle (sizes below 1 become
// 1, coordinates are limited to what X11 can hold). Returns 0 on the same
// failures as GetWindowPlacement, else non-zero.
int SetWindowPlacement(void *window, const WindowPlacement *placement);

// Converts a point of the window's client area to screen coordinates. Returns
// 0 (leaving the point) without a display or for an unknown window.
int ClientToScreen(void *window, int32_t *x, int32_t *y);
