/*
 * Opens one X display lazily and shares it across the window services. A window handle carries an
 * X window id in its pointer bits and is checked live with XGetWindowAttributes before use.
 * Together with the display, a handler that ignores X errors is installed, so a stale id yields a
 * failed call instead of Xlib's default exit. Display changes are counted from RandR screen
 * notifications plus a test counter. The test hook drops the display state so the next call
 * reopens by name.
 */
#include "platform/window.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

InternalWindow g_internalWindow = {kInternalWindowClass, kInternalWindowTitle, 0x0002u | 0x0001u};

Display *g_display = nullptr;
// Set before the open attempt, so a failed open is not retried until PlatformUseDisplayForTests
// clears it.
bool g_displayTried = false;
bool g_displayNamed = false;
std::string g_displayName;
// RandR's event base once input is selected; -1 when the extension is missing, so no event type
// can match it.
int g_randrEventBase = 0;
bool g_randrSelected = false;
// Changes raised by the test hook since the last poll.
int g_raisedChanges = 0;

int IgnoreXErrors(Display *, XErrorEvent *) { return 0; }

bool ValidWindow(Display *d, Window w) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(d, w, &attrs) != 0;
}

}  // namespace

_XDisplay *PlatformDisplay() {
    if (!g_displayTried) {
        g_displayTried = true;
        const char *name = g_displayNamed ? g_displayName.c_str() : std::getenv("DISPLAY");
        if (name != nullptr && name[0] != 0) {
            g_display = XOpenDisplay(name);
            if (g_display != nullptr) XSetErrorHandler(IgnoreXErrors);
        }
    }
    return g_display;
}

PlatformLoadInfo PlatformAttach() {
    PlatformLoadInfo load{nullptr, &g_internalWindow};
    Dl_info info;
    // dladdr on a function of this library reports the base address of the shared object holding
    // it; on failure the module handle stays null.
    if (dladdr(reinterpret_cast<void *>(&PlatformAttach), &info) != 0) load.moduleInstance = info.dli_fbase;
    return load;
}

int PlatformPollDisplayChanges() {
    // Raised changes are taken and cleared first, so they are reported even when no display opens.
    int changes = g_raisedChanges;
    g_raisedChanges = 0;
    Display *d = PlatformDisplay();
    if (d == nullptr) return changes;
    if (!g_randrSelected) {
        g_randrSelected = true;
        int errorBase = 0;
        if (XRRQueryExtension(d, &g_randrEventBase, &errorBase))
            XRRSelectInput(d, DefaultRootWindow(d), RRScreenChangeNotifyMask);
        else
            g_randrEventBase = -1;
        // XSync makes the server apply the selection before the first drain.
        XSync(d, False);
    }
    // Drains every pending event; events other than screen changes are dropped here.
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (g_randrEventBase >= 0 && ev.type == g_randrEventBase + RRScreenChangeNotify) {
            // Updates Xlib's cached screen size, which GetSystemMetrics reads through DisplayWidth
            // and DisplayHeight.
            XRRUpdateConfiguration(&ev);
            ++changes;
        }
    }
    return changes;
}

void PlatformRaiseDisplayChange() { ++g_raisedChanges; }

int PlatformSetWindowRedraw(void *window, int on) {
    // The redraw switch has no X11 counterpart; the message result is 0.
    (void)on;
    (void)window;
    return 0;
}

int PlatformRedrawWindow(void *window) {
    Display *d = PlatformDisplay();
    if (d == nullptr || window == nullptr) return 0;
    const Window w = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    if (!ValidWindow(d, w)) return 0;
    // Expose the window and every child so each repaints, frame included.
    XClearArea(d, w, 0, 0, 0, 0, True);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) XClearArea(d, children[i], 0, 0, 0, 0, True);
        if (children != nullptr) XFree(children);
    }
    XFlush(d);
    return 1;
}

void PlatformUseDisplayForTests(const char *name) {
    if (g_display != nullptr) XCloseDisplay(g_display);
    g_display = nullptr;
    g_displayTried = false;
    // Cleared so the next poll selects RandR input on the newly opened display.
    g_randrSelected = false;
    g_displayNamed = name != nullptr;
    g_displayName = name != nullptr ? name : "";
}

namespace {

// The window behind a handle, or 0 without a display or for an unknown window.
Window LiveWindow(Display *d, void *window) {
    if (d == nullptr || window == nullptr) return 0;
    const Window w = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    return ValidWindow(d, w) ? w : 0;
}

// X11 protocol coordinates are 16-bit signed: 40000 becomes 32767 and -40000 becomes -32768.
int32_t ClampCoordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

int GetWindowPlacement(void *window, WindowPlacement *placement) {
    Display *d = PlatformDisplay();
    const Window w = LiveWindow(d, window);
    if (w == 0 || placement == nullptr || placement->length != sizeof(WindowPlacement)) return 0;
    XWindowAttributes attrs;
    if (XGetWindowAttributes(d, w, &attrs) == 0) return 0;
    // The outer corner on the screen: the interior origin less the border.
    int rootX = 0, rootY = 0;
    Window child;
    // Example: interior origin (110, 60) with border 2 gives left 108 and top 58; a 300 x 200
    // window then gets right 408 and bottom 258.
    if (!XTranslateCoordinates(d, w, attrs.root, 0, 0, &rootX, &rootY, &child)) return 0;
    rootX -= attrs.border_width;
    rootY -= attrs.border_width;
    placement->flags = 0;
    placement->showCmd = attrs.map_state == IsViewable ? 1u : 0u;
    placement->minPosition[0] = placement->minPosition[1] = -1;
    placement->maxPosition[0] = placement->maxPosition[1] = -1;
    placement->normalPosition[0] = rootX;
    placement->normalPosition[1] = rootY;
    placement->normalPosition[2] = rootX + attrs.width;
    placement->normalPosition[3] = rootY + attrs.height;
    return 1;
}

int SetWindowPlacement(void *window, const WindowPlacement *placement) {
    Display *d = PlatformDisplay();
    const Window w = LiveWindow(d, window);
    if (w == 0 || placement == nullptr || placement->length != sizeof(WindowPlacement)) return 0;
    const int64_t left = placement->normalPosition[0], top = placement->normalPosition[1];
    // Sizes are computed in 64 bits so right minus left cannot overflow; left 100 with right 50
    // gives -50, which becomes width 1.
    const int64_t width = std::clamp<int64_t>(int64_t{placement->normalPosition[2]} - left, 1, 32767);
    const int64_t height = std::clamp<int64_t>(int64_t{placement->normalPosition[3]} - top, 1, 32767);
    XMoveResizeWindow(d, w, ClampCoordinate(left), ClampCoordinate(top), static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // XSync sends the request and waits for the server before the call returns.
    XSync(d, False);
    return 1;
}

int ClientToScreen(void *window, int32_t *x, int32_t *y) {
    Display *d = PlatformDisplay();
    const Window w = LiveWindow(d, window);
    if (w == 0 || x == nullptr || y == nullptr) return 0;
    int rootX = 0, rootY = 0;
    Window child;
    // The incoming point is clamped to the 16-bit range, and x and y are written only when the
    // translation succeeds.
    if (!XTranslateCoordinates(d, w, DefaultRootWindow(d), ClampCoordinate(*x), ClampCoordinate(*y), &rootX, &rootY,
                               &child))
        return 0;
    *x = rootX;
    *y = rootY;
    return 1;
}
