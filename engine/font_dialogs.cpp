// The font dialogs.
#include "engine/font_dialogs.h"

#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "platform/font_chooser.h"

namespace {

constexpr uint32_t kScreenFonts = 1;
constexpr uint32_t kStartFromRecord = 64;

// Zeroing the whole platform record first leaves every field not set here at zero; the result is
// whatever the platform chooser returns for it.
int32_t ShowDialog(uint8_t *font, uint32_t colour, uint32_t flags) {
    PlatformFontDialog dialog;
    std::memset(&dialog, 0, sizeof dialog);
    dialog.size = kFontRecordSize;
    dialog.owner = g_engine.hostWindow;
    dialog.font = font;
    dialog.colour = colour;
    dialog.flags = flags;
    return PlatformChooseFont(dialog);
}

// The first attempt starts from the existing record; only a zero result with a non-zero extended
// code counts as failure, and the retry's result is returned unchecked, so a second failure
// returns 0 with the first failure's text still set.
int32_t ChooseInto(uint8_t *font, uint32_t colour) {
    const int32_t result = ShowDialog(font, colour, kScreenFonts | kStartFromRecord);
    if (result != 0) return result;
    const uint32_t code = PlatformFontDialogError();
    if (code == 0) return 0;  // cancelled
    SetLastErrorText(FontDialogErrorText(code));
    std::memset(font, 0, kFontRecordSize);
    return ShowDialog(font, colour, kScreenFonts);
}

}  // namespace

// Any code not listed, such as 3, gives the Other Error text.
const char *FontDialogErrorText(uint32_t code) {
    switch (code) {
        case 2: return "Font Err: CDERR_INITIALIZATION";
        case 5: return "Font Err: CDERR_LOADSTRFAILURE";
        case 6: return "Font Err: CDERR_FINDRESFAILURE";
        case 7: return "Font Err: CDERR_LOADRESFAILURE";
        case 8: return "Font Err: CDERR_LOCKRESFAILURE";
        case 9: return "Font Err: CDERR_MEMALLOCFAILURE";
        case 10: return "Font Err: CDERR_MEMLOCKFAILURE";
        case 0x2001: return "Font Err: CFERR_NOFONTS";
        case 0x2002: return "Font Err: CFERR_MAXLESSTHANMIN";
        case 0xFFFF: return "Font Err: CDERR_DIALOGFAILURE";
        default: return "Font Err: Other Error";
    }
}

// Both choosers differ only in which record and colour they pass.
int32_t ChooseTextFont() { return ChooseInto(g_engine.fonts.textFont, g_engine.fonts.textFontColour); }

int32_t ChooseTextBrushFont() {
    return ChooseInto(g_engine.fonts.textBrushFont, g_engine.fonts.textBrushFontColour);
}
