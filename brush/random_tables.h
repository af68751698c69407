// Random byte tables drawn from the engine generator.
#pragma once
#include "brush/tool_types.h"

// Builds the table with n bytes, byte i = (draw % modulus) as its low 8 bits,
// after seeding the generator with randomSeed. When the table already holds
// n bytes of that modulus built from the current seed it is kept, and only
// the calling thread's generator is set to the state a build leaves (the
// seed advanced by n draws), so later draws never depend on the cache.
void BuildRandByteTable(RandByteTable &table, int modulus, int length);
void ReleaseRandByteTable(RandByteTable &table);
