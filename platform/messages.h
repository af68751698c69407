// Message boxes, debugger output and the Escape key, standing in for the
// system's modal message box, debugger channel and asynchronous key state.
// There is no UI: a message box writes "caption: text" to standard error and
// appends the same line to an in-process log that tests and hosts can read.
#pragma once
#include <string>

// Shows a message box with an OK button and no owner window. A null text or
// caption counts as empty.
void PlatformMessageBox(const char *text, const char *caption);

// Sends the text to the debugger channel (standard error). Null sends nothing.
void PlatformDebugOutput(const char *text);

// True when the Escape key is down (X11 key map of the open display); never
// pressed without a display.
bool PlatformEscapePressed();

// The log: one "caption: text" line (ended by '\n') per message box.
std::string PlatformMessageLog();
void PlatformClearMessageLog();
