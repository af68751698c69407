/*
 * Keeps each thread's generator state, seeds and draws from it, and composes the affine step of
 * many draws so a state can jump ahead without drawing.
 */
#include "core/random.h"

namespace {
thread_local uint32_t t_randState = 1;
}

uint32_t &EngineRandState() { return t_randState; }

void EngineSeed(uint32_t seed) { t_randState = seed; }

int EngineRand() { return EngineRandFrom(t_randState); }

RandJump MakeRandJump(uint64_t draws) {
    RandJump total;                         // identity
    RandJump step{214013u, 2531011u};       // one draw, then doubled
    while (draws != 0) {
        // A set bit appends step's draws after those already in total; for draws 3, one draw then
        // two compose to three.
        if (draws & 1u) total = RandJump{total.mul * step.mul, total.add * step.mul + step.add};
        step = RandJump{step.mul * step.mul, step.add * step.mul + step.add};
        draws >>= 1;
    }
    return total;
}
