// The font dialog: a chooser hook standing in for the system's font
// dialog. The default chooser answers "cancelled" and leaves the record alone.
#pragma once
#include <cstdint>

// What the engine hands the dialog: its own size, the owner window, the font
// record to show and edit (60 bytes), the colour and the flags (1: screen
// fonts; 64: start from the record's font).
struct PlatformFontDialog {
    uint32_t size;
    void *owner;
    uint8_t *font;
    uint32_t colour;
    uint32_t flags;
};

// Shows the dialog. On a choice the chooser's font is written into
// dialog.font and the result is non-zero; 0 means no font was chosen (see
// PlatformFontDialogError). When flag 64 is clear the chooser starts from a
// zeroed record.
int32_t PlatformChooseFont(PlatformFontDialog &dialog);
// The extended error code of the last dialog that returned 0: 0 when the
// user cancelled.
uint32_t PlatformFontDialogError();

// The chooser: fills the 60-byte record and returns non-zero, or returns 0
// for "cancelled". A null function restores the default.
using PlatformFontChooser = int (*)(void *logfont, void *user);
void PlatformSetFontChooser(PlatformFontChooser choose, void *user);
// Tests: makes the next dialogs fail with the given extended error code
// (0 for none) before the chooser is asked.
void PlatformSetFontDialogFailureForTests(uint32_t code);
