/*
 * Answers the engine's system queries without a desktop. Colours come from a fixed table that is
 * searched on each call. Metrics come partly from the X display shared with the window services
 * and are partly fixed, and the directory is a constant path. PlatformDisplay opens that display
 * lazily, so a screen-size or composition query may be the call that opens it. Without a display
 * the screen reads as 1024 x 768 and composition reads as off.
 */
#include "platform/system_info.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "platform/window.h"

namespace {

constexpr const char *kSystemDirectory = "/usr/share";

struct ColourEntry {
    int index;
    uint32_t colour;
};
// The system's default scheme for the elements hosts ask about.
constexpr ColourEntry kDefaultColours[] = {
    {kCOLOR_WINDOW, 0x00FFFFFFu},        {kCOLOR_WINDOWTEXT, 0x00000000u}, {kCOLOR_HIGHLIGHT, 0x00D77800u},
    {kCOLOR_HIGHLIGHTTEXT, 0x00FFFFFFu}, {kCOLOR_BTNFACE, 0x00F0F0F0u},    {kCOLOR_GRAYTEXT, 0x006D6D6Du},
    {kCOLOR_BTNTEXT, 0x00000000u},
};

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;
constexpr int kCaptionHeight = 23;
constexpr int kSmallCaptionHeight = 23;
constexpr int kDialogFrameHeight = 3;

}  // namespace

uint32_t GetSysColor(int index) {
    // Linear search over the table; any index not listed falls through to 0.
    for (const ColourEntry &e : kDefaultColours)
        if (e.index == index) return e.colour;
    return 0;
}

int32_t GetSystemMetrics(int index) {
    Display *d = PlatformDisplay();
    switch (index) {
        // The size is read from the display on every call, so it follows screen changes that Xlib
        // has recorded.
        case kSM_CXSCREEN:
            return d != nullptr ? DisplayWidth(d, DefaultScreen(d)) : kDefaultScreenWidth;
        case kSM_CYSCREEN:
            return d != nullptr ? DisplayHeight(d, DefaultScreen(d)) : kDefaultScreenHeight;
        case kSM_CYCAPTION:
            return kCaptionHeight;
        case kSM_CYSMCAPTION:
            return kSmallCaptionHeight;
        case kSM_CYDLGFRAME:
            return kDialogFrameHeight;
        default:
            return 0;
    }
}

uint32_t GetWindowsDirectoryA(char *buffer, uint32_t size) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(kSystemDirectory));
    // Example: the path has 10 characters, so size 10 returns 11 and copies nothing, while size 11
    // copies all 11 bytes and returns 10.
    if (buffer == nullptr || size <= length) return length + 1;
    std::memcpy(buffer, kSystemDirectory, length + 1);
    return length;
}

int PlatformCompositionEnabled() {
    Display *d = PlatformDisplay();
    if (d == nullptr) return 0;
    char name[32];
    // Screen 0 gives "_NET_WM_CM_S0"; a running compositing manager owns that selection, and an
    // unowned one gives 0.
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(d));
    const Atom selection = XInternAtom(d, name, False);
    return selection != None && XGetSelectionOwner(d, selection) != None ? 1 : 0;
}
