// The engine random generator: the C runtime's linear congruential generator,
// one state per thread (state * 214013 + 2531011, result (state >> 16) & 0x7FFF).
// A thread that never seeded starts from state 1. The random byte tables, and
// with them the grain of every stroke, follow from it, so it must not change.
#pragma once
#include <cstdint>

void EngineSeed(uint32_t seed);
int EngineRand();  // 0..32767

// The calling thread's state; the parallel loops hand each worker its own.
uint32_t &EngineRandState();

inline int EngineRandFrom(uint32_t &state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// The generator's state after n draws from `state`, in O(log n) steps: n
// draws compose to state * M + C, and the pair (M, C) of 2k draws is that of
// k draws applied twice. Parallel loops start each row from the state the
// rows before it leave, so any number of threads draws exactly what one does.
struct RandJump {
    uint32_t mul = 1, add = 0;
    uint32_t Apply(uint32_t state) const { return state * mul + add; }
};
RandJump MakeRandJump(uint64_t draws);
