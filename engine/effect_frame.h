// The frame of TSY_IPLImageProcess: arguments, dispatch over the effect
// catalogue, clean-up and the undo dirty rectangle.
#pragma once
#include <cstdint>

// args holds A2 .. A19 (18 values). Returns 0 without doing anything when
// either RGBA32 processing buffer is absent (or smaller than the canvas), 1
// otherwise.
int IPLImageProcess(const char *name, const int32_t *args, const char *path);
