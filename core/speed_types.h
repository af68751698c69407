// The speed-switch group: the instruction level found at load and every
// fast-path switch of the engine in one place, so each path can be measured
// and tested on one machine. No switch changes a result, only how it is
// computed.
#pragma once
#include <cstdint>

// Instruction levels, lowest first. TSY_SIMD=scalar|sse2|avx2|avx512 in the
// environment, read once at load, caps the level the processor offers.
enum SimdLevel : int32_t { kSimdScalar = 0, kSimdSse2 = 1, kSimdAvx2 = 2, kSimdAvx512 = 3 };

// Vector widths of the row loops and the renderer's batched steps: none, eight
// lanes (AVX2 with FMA), sixteen lanes (AVX-512).
enum VectorLevel : int32_t { kVectorNone = 0, kVectorAvx2 = 1, kVectorAvx512 = 2 };

struct SpeedGroup {
    int32_t simdLevel;         // SimdLevel this process may use: the processor's, capped by TSY_SIMD
    int32_t renderBatched;     // renderer: 1 composites 64 positions per chunk; 0 one by one (reference)
    int32_t renderLevel;       // renderer: VectorLevel of the batched steps, at most VectorLevelOf(simdLevel)
    int32_t mergeFastPaths;    // merge: 1 runs the row loops and the alpha-mode rows; 0 pixel by pixel
    int32_t mergeKernelLevel;  // merge: VectorLevel of the row loops, at most VectorLevelOf(simdLevel)
    int32_t dabFastPath;       // plain dab kernel: DabFastPath setting (off, scalar, sse2, best)
    int32_t dabParallel;       // dab: 1 spreads the rows of a large dab over threads
    int64_t parallelWorkFloor; // worker pool: pixel operations a loop needs before it wakes workers
};

// The vector width an instruction level allows.
constexpr int32_t VectorLevelOf(int32_t simdLevel) {
    return simdLevel >= kSimdAvx512 ? kVectorAvx512 : (simdLevel >= kSimdAvx2 ? kVectorAvx2 : kVectorNone);
}
