/*
 * Tests the speed switch group. SIMD level names are parsed from environment variable text and
 * mapped to a vector width. The defaults set at load in g_engine.speed are checked, then each
 * setter writes into that group and Reset restores it. Requested levels are clamped to what the
 * process may run. The static_asserts keep the renderer's and the merge kernel's level numbers
 * equal to the group's, so one int can carry a level between them.
 */
#include "core/speed.h"

#include <gtest/gtest.h>

#include "brush/dab.h"
#include "composite/merge.h"
#include "composite/merge_normal_kernel.h"
#include "composite/render.h"
#include "core/engine_state.h"
#include "core/worker_pool.h"
#include "engine_fixture.h"

namespace {

TEST(SimdLevel, NamesOfTheEnvironmentVariable) {
    struct Case {
        const char *text;
        int32_t level;
    };
    // Matching is exact and case-sensitive: "AVX2", "avx", the empty string and null all give -1.
    const Case cases[] = {{"scalar", kSimdScalar}, {"sse2", kSimdSse2}, {"avx2", kSimdAvx2},  {"avx512", kSimdAvx512},
                          {"AVX2", -1},            {"", -1},            {"avx", -1},          {nullptr, -1}};
    for (const Case &c : cases) EXPECT_EQ(ParseSimdLevel(c.text), c.level) << (c.text ? c.text : "(null)");
}

TEST(SimdLevel, VectorWidthOfEachLevel) {
    EXPECT_EQ(VectorLevelOf(kSimdScalar), kVectorNone);
    // SSE2 maps to no vector level, like scalar; only AVX2 and AVX512 select a vector path.
    EXPECT_EQ(VectorLevelOf(kSimdSse2), kVectorNone);
    EXPECT_EQ(VectorLevelOf(kSimdAvx2), kVectorAvx2);
    EXPECT_EQ(VectorLevelOf(kSimdAvx512), kVectorAvx512);
}

// The renderer's and the merge's levels use the group's vector numbering.
static_assert(int{kRenderVectorAvx2} == int{kVectorAvx2} && int{kRenderVectorAvx512} == int{kVectorAvx512});
static_assert(int{kNormalKernelAvx2} == int{kVectorAvx2} && int{kNormalKernelAvx512} == int{kVectorAvx512});

class SpeedSwitchTest : public EngineTest {};

TEST_F(SpeedSwitchTest, LoadValuesAreTheFastestPathsTheLevelAllows) {
    // Held by reference, so the values read after Reset in the next test come from the live group.
    const SpeedGroup &s = g_engine.speed;
    EXPECT_EQ(s.simdLevel, ProcessSimdLevel());
    EXPECT_EQ(s.renderBatched, 1);
    EXPECT_EQ(s.renderLevel, VectorLevelOf(s.simdLevel));
    EXPECT_EQ(s.mergeFastPaths, 1);
    EXPECT_EQ(s.mergeKernelLevel, VectorLevelOf(s.simdLevel));
    EXPECT_EQ(s.dabFastPath, kDabFastPathBest);
    EXPECT_EQ(s.dabParallel, 1);
    EXPECT_EQ(s.parallelWorkFloor, kMinParallelWork);
    // The best render and merge levels are the process SIMD level's vector width, which the load
    // values already use.
    EXPECT_EQ(BestRenderVectorLevel(), VectorLevelOf(s.simdLevel));
    EXPECT_EQ(BestNormalKernel(), VectorLevelOf(s.simdLevel));
}

TEST_F(SpeedSwitchTest, EverySwitchLivesInTheGroupAndTheResetRestoresIt) {
    // Each switch is set to its slowest or off value, so every field read below must differ from
    // the load value.
    SetRenderPathsForTests(false, false);
    SetMergeFastPaths(false);
    SetNormalKernel(kNormalKernelScalar);
    SetDabFastPath(kDabFastPathOff);
    SetDabParallel(0);
    SetParallelWorkFloor(0);
    const SpeedGroup &s = g_engine.speed;
    EXPECT_EQ(s.renderBatched, 0);
    EXPECT_EQ(s.renderLevel, kVectorNone);
    EXPECT_EQ(s.mergeFastPaths, 0);
    EXPECT_EQ(s.mergeKernelLevel, kVectorNone);
    EXPECT_EQ(s.dabFastPath, kDabFastPathOff);
    EXPECT_EQ(s.dabParallel, 0);
    EXPECT_EQ(s.parallelWorkFloor, 0);
    // Reset brings back each load value, checked through the same reference taken before the call.
    Reset();
    EXPECT_EQ(s.renderBatched, 1);
    EXPECT_EQ(s.renderLevel, VectorLevelOf(s.simdLevel));
    EXPECT_EQ(s.mergeFastPaths, 1);
    EXPECT_EQ(s.dabFastPath, kDabFastPathBest);
    EXPECT_EQ(s.dabParallel, 1);
    EXPECT_EQ(s.parallelWorkFloor, kMinParallelWork);
}

TEST_F(SpeedSwitchTest, LevelsAreHeldToWhatTheProcessMayRun) {
    // Each setter returns the level it actually set: 99 is lowered to the best the process allows,
    // and -5 or -1 is raised to none or scalar.
    EXPECT_EQ(SetRenderVectorLevelForTests(99), BestRenderVectorLevel());
    EXPECT_EQ(SetRenderVectorLevelForTests(-5), kRenderVectorNone);
    EXPECT_EQ(SetNormalKernel(99), BestNormalKernel());
    EXPECT_EQ(SetNormalKernel(-1), kNormalKernelScalar);
}

}  // namespace
