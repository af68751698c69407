// The font-chooser hook.
#include "platform/font_chooser.h"

#include <cstring>

namespace {

PlatformFontChooser g_chooser = nullptr;
void *g_user = nullptr;
// Set by the test hook; while non-zero, every well-formed dialog fails with this code before the
// chooser is asked.
uint32_t g_failure = 0;
uint32_t g_lastError = 0;

constexpr uint32_t kStartFromRecord = 64;
constexpr int kRecordSize = 60;

}  // namespace

int32_t PlatformChooseFont(PlatformFontDialog &dialog) {
    g_lastError = 0;
    // A null record or a size other than 60 fails with code 2.
    if (dialog.font == nullptr || dialog.size != kRecordSize) {
        g_lastError = 2;  // an initialisation failure of the dialog
        return 0;
    }
    if (g_failure != 0) {
        g_lastError = g_failure;
        return 0;
    }
    // With no chooser the result is 0 and the error 0, which reads as a cancel.
    if (g_chooser == nullptr) return 0;  // the default: cancelled
    uint8_t record[kRecordSize];
    if ((dialog.flags & kStartFromRecord) != 0)
        std::memcpy(record, dialog.font, kRecordSize);
    else
        std::memset(record, 0, kRecordSize);
    // The chooser edits a local copy, so a cancel leaves dialog.font as it was.
    if (g_chooser(record, g_user) == 0) return 0;
    std::memcpy(dialog.font, record, kRecordSize);
    return 1;
}

uint32_t PlatformFontDialogError() { return g_lastError; }

void PlatformSetFontChooser(PlatformFontChooser choose, void *user) {
    g_chooser = choose;
    // The user pointer is dropped with the chooser.
    g_user = choose != nullptr ? user : nullptr;
}

void PlatformSetFontDialogFailureForTests(uint32_t code) { g_failure = code; }
