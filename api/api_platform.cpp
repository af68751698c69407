// Exports: the platform extension calls for Linux hosts and tests.
#include <climits>
#include <cstring>
#include <string>

#include "api/api.h"
#include "platform/font_chooser.h"
#include "platform/messages.h"
#include "tessary_platform.h"

TSY_PLATFORM_API int tessary_platform_message_log(char *buffer, int size) {
    const std::string log = PlatformMessageLog();
    // Copies at most size - 1 bytes and then writes a terminator, but only when buffer is non-null
    // and size is positive: a 10-character log with size 4 yields 3 characters plus NUL.
    if (buffer != nullptr && size > 0) {
        const size_t n = log.size() < static_cast<size_t>(size - 1) ? log.size() : static_cast<size_t>(size - 1);
        std::memcpy(buffer, log.data(), n);
        buffer[n] = '\0';
    }
    // Returns the full log length, capped at INT_MAX, whatever was copied, so a return of size or
    // more signals truncation and a null buffer just measures the log.
    return log.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(log.size());
}

TSY_PLATFORM_API void tessary_platform_clear_message_log(void) { PlatformClearMessageLog(); }

TSY_PLATFORM_API void tessary_platform_set_font_chooser(int (*choose)(void *logfont, void *user), void *user) {
    PlatformSetFontChooser(choose, user);
}
