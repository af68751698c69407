// The Lua commands of the tessary program:
//   tessary filter IN.png OUT.png --script FILE.lua [--slider N=V ...]
//   tessary paint IN.png OUT.png --script FILE.lua [...]
// filter runs a Lua filter over a picture; paint runs a Lua filter that
// records a paint script from the picture, then replays the script on a
// blank canvas.
#pragma once

#include <cstdio>

namespace tessary_host {

int FilterCommand(int argc, const char *const *argv, FILE *err);
int PaintCommand(int argc, const char *const *argv, FILE *err);

// The help text of both commands, for the program's usage text.
extern const char kLuaCommandsUsage[];

}  // namespace tessary_host
