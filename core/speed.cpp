/*
 * Finds the instruction level the processor offers, lets TSY_SIMD lower but never raise it, and
 * fills the speed switches from that level. ProcessSimdLevel computes the level once in a
 * function-local static, so later environment changes have no effect; SpeedLoadDefaults derives
 * both vector levels from it through VectorLevelOf.
 */
#include "core/speed.h"

#include <cstdlib>
#include <cstring>

#include "core/worker_pool.h"

namespace {

int32_t DetectProcessorLevel() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // The vector steps use FMA-era AVX2; AVX-512 needs the byte, double-word
    // and vector-length extensions as well.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    // AVX-512 is reported only together with AVX2 and FMA, so level 3 implies the eight-lane paths
    // also run.
    if (avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        return kSimdAvx512;
    if (avx2) return kSimdAvx2;
    if (__builtin_cpu_supports("sse2")) return kSimdSse2;
#endif
    return kSimdScalar;
}

}  // namespace

int32_t ParseSimdLevel(const char *text) {
    if (text == nullptr) return -1;
    if (std::strcmp(text, "scalar") == 0) return kSimdScalar;
    if (std::strcmp(text, "sse2") == 0) return kSimdSse2;
    if (std::strcmp(text, "avx2") == 0) return kSimdAvx2;
    if (std::strcmp(text, "avx512") == 0) return kSimdAvx512;
    return -1;
}

int32_t ProcessSimdLevel() {
    static const int32_t level = [] {
        const int32_t found = DetectProcessorLevel();
        const int32_t cap = ParseSimdLevel(std::getenv("TSY_SIMD"));
        // An unknown value (-1) or a cap at or above the found level changes nothing: found 2 with
        // TSY_SIMD=avx512 stays 2.
        return cap >= 0 && cap < found ? cap : found;
    }();
    return level;
}

void SpeedLoadDefaults(SpeedGroup &speed) {
    speed.simdLevel = ProcessSimdLevel();
    speed.renderBatched = 1;
    speed.renderLevel = VectorLevelOf(speed.simdLevel);
    speed.mergeFastPaths = 1;
    speed.mergeKernelLevel = VectorLevelOf(speed.simdLevel);
    speed.dabFastPath = 3;  // DabFastPath "best": the widest plain kernel the level allows
    speed.dabParallel = 1;
    speed.parallelWorkFloor = kMinParallelWork;
}
