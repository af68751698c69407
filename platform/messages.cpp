#include "platform/messages.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <mutex>

#include "platform/window.h"

namespace {

std::mutex g_logLock;
std::string g_log;

// The log keeps at most this many bytes; older lines make room for new ones,
// so a script that shows boxes in a loop cannot grow it without bound.
constexpr size_t kLogLimit = 1u << 20;

}  // namespace

void PlatformMessageBox(const char *text, const char *caption) {
    const std::string line = std::string(caption != nullptr ? caption : "") + ": " + (text != nullptr ? text : "");
    std::fprintf(stderr, "%s\n", line.c_str());
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log += line;
    g_log += '\n';
    if (g_log.size() > kLogLimit) {
        const size_t cut = g_log.find('\n', g_log.size() - kLogLimit);
        g_log.erase(0, cut == std::string::npos ? g_log.size() : cut + 1);
    }
}

void PlatformDebugOutput(const char *text) {
    if (text == nullptr) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

bool PlatformEscapePressed() {
    Display *d = PlatformDisplay();
    if (d == nullptr) return false;
    char keys[32];
    XQueryKeymap(d, keys);
    const KeyCode code = XKeysymToKeycode(d, XK_Escape);
    if (code == 0) return false;
    return (keys[code >> 3] & (1 << (code & 7))) != 0;
}

std::string PlatformMessageLog() {
    std::lock_guard<std::mutex> hold(g_logLock);
    return g_log;
}

void PlatformClearMessageLog() {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.clear();
}
