// The command line of the tessary program, callable from tests.
#pragma once

#include <cstdio>

namespace tessary_host {

// Exit statuses.
enum ExitStatus {
    kExitOk = 0,
    kExitFailure = 1,  // painting or writing the picture failed (the output place is checked first)
    kExitUsage = 2,    // bad command line (also: a bad option value, an output format this build cannot write)
    kExitScript = 3,   // the script or the preset file is malformed (the message names the line)
    kExitInput = 4,    // an input file (script, preset file, background image) cannot be read
};

// Runs the program with its arguments; messages go to `err`, help and
// listings to `out`, and with "-o -" the picture goes to `out` too.
int RunCli(int argc, const char *const *argv, FILE *out, FILE *err);

}  // namespace tessary_host
