// The Lua 5.1 C interface (PUC Lua or LuaJIT, chosen at build time).
#pragma once
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
