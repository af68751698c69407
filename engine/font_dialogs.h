// The font dialogs of the text tool and the text brush: the chosen font is
// written into the engine's font record.
#pragma once
#include <cstdint>

// Return the dialog's result: non-zero when a font was chosen, 0 when the user
// cancelled. When the dialog fails, the last error names the failure, the
// record is zeroed and the dialog is shown once more without starting from it.
int32_t ChooseTextFont();
int32_t ChooseTextBrushFont();

// The last-error text for a font dialog's extended error code.
const char *FontDialogErrorText(uint32_t code);
