// The engine generator's jump ahead against drawing one value at a time.
#include "core/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandJump, EqualsDrawingOneAtATime) {
    for (const uint32_t start : {1u, 0u, 7u, 0xFFFFFFFFu, 123456789u}) {
        uint32_t state = start;
        for (uint64_t n = 0; n <= 2000; ++n) {
            ASSERT_EQ(MakeRandJump(n).Apply(start), state) << "start " << start << ", " << n << " draws";
            EngineRandFrom(state);
        }
    }
}

TEST(RandJump, LongJumpAndComposition) {
    uint32_t state = 1;
    for (int i = 0; i < 1000000; ++i) EngineRandFrom(state);
    EXPECT_EQ(MakeRandJump(1000000).Apply(1), state);
    EXPECT_EQ(MakeRandJump(400000).Apply(MakeRandJump(600000).Apply(1)), state);
    // The generator has period 2^32: a jump by 2^32 is the identity.
    EXPECT_EQ(MakeRandJump(uint64_t{1} << 32).Apply(12345), 12345u);
}

}  // namespace
