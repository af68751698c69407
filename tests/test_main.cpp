#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/speed.h"

namespace {

// Every test starts from the load values of the speed switches, even when an
// earlier test stopped at a failed assertion with a switch still changed.
class RestoreSpeedSwitches : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { SpeedLoadDefaults(g_engine.speed); }
};

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreSpeedSwitches);
    return RUN_ALL_TESTS();
}
