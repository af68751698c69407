// The instruction level of this process and the load values of the speed
// switches (the "Speed switches" group of the state record).
#pragma once
#include "core/speed_types.h"

// The level the processor offers, capped by TSY_SIMD. Found on first use (at
// load) and kept: the environment is read once.
int32_t ProcessSimdLevel();

// Parses a TSY_SIMD value ("scalar", "sse2", "avx2", "avx512"); -1 for
// anything else (which caps nothing).
int32_t ParseSimdLevel(const char *text);

// Every switch at its load value: the fastest path the level allows.
void SpeedLoadDefaults(SpeedGroup &speed);
