/*
 * Checks the blend mode table against fixed id ranges: which modes leave a transparent destination
 * alone, which skip transparent sources, which are alpha modes, which keep the normal formula, how
 * names and ids map both ways, and which modes reuse another mode's row loop.
 */
#include "core/blend_mode_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(BlendModeTable, ModesThatLeaveATransparentDestinationAlone) {
    const std::set<int> expected = {17, 18, 24, 25, 26};  // Color, Hard Color, the three Texturize modes
    // The loop runs two ids past each end, so out-of-range ids must also report false.
    for (int id = -2; id < kBlendModeCount + 2; ++id)
        EXPECT_EQ(ClearsTransparentDest(id), expected.count(id) == 1) << id;
}

TEST(BlendModeTable, TransparentSourcesAreSkippedBelowTheAlphaModes) {
    // Ids 0 to 27 skip transparent sources; 28 to 49 do not and are the alpha modes, with 27 and
    // 50 just outside that range.
    for (int id = 0; id <= 27; ++id) EXPECT_TRUE(SkipsTransparentSource(id)) << id;
    for (int id = 28; id <= 49; ++id) {
        EXPECT_FALSE(SkipsTransparentSource(id)) << id;
        EXPECT_TRUE(IsAlphaMode(id)) << id;
    }
    EXPECT_FALSE(IsAlphaMode(27));
    EXPECT_FALSE(IsAlphaMode(50));
}

TEST(BlendModeTable, FormulasOtherThanOneToTwelveAndFifteenToTwentySixAreNormal) {
    for (int id = -1; id <= 51; ++id) {
        // Ids 0, 13, 14, 27 and the out-of-range -1 and 51 all fall outside these two runs and so
        // take the normal formula.
        const bool own = (id >= 1 && id <= 12) || (id >= 15 && id <= 26);
        EXPECT_EQ(UsesNormalFormula(id), !own) << id;
    }
}

TEST(BlendModeTable, NamesAndIdsRoundTrip) {
    EXPECT_EQ(BlendModeFromName("Hard Light"), kModeHardLight);
    EXPECT_EQ(kModeHardLight, 9);
    EXPECT_EQ(BlendModeFromName("Layer Mask"), 47);
    EXPECT_EQ(BlendModeFromName("Luminance Alpha Invert"), 49);
    // The lookup is case-sensitive, and an unknown or null name falls back to Normal.
    EXPECT_EQ(BlendModeFromName("layer mask"), kModeNormal);
    EXPECT_EQ(BlendModeFromName(nullptr), kModeNormal);
    // Ids 27 and 50 have no name, so the round-trip loop below skips null names.
    EXPECT_EQ(BlendModeName(27), nullptr);
    EXPECT_EQ(BlendModeName(50), nullptr);
    for (int id = 0; id < kBlendModeCount; ++id) {
        if (BlendModeName(id) != nullptr) {
            EXPECT_EQ(BlendModeFromName(BlendModeName(id)), id);
        }
    }
}

TEST(BlendModeTable, ModesSharingARowLoopShareAFormula) {
    EXPECT_EQ(kBlendModes[kModeExclusion].rowLoop, kModeNegation);
    EXPECT_EQ(kBlendModes[kModeGlow].rowLoop, kModeReflect);
    EXPECT_EQ(kBlendModes[kModeUnnamed27].rowLoop, kModeReflect);
    // Colorize through HSL Color each loop over their own rows, while every alpha mode has no row
    // loop and stores -1.
    for (int id = kModeColorize; id <= kModeHslColor; ++id) EXPECT_EQ(kBlendModes[id].rowLoop, id);
    for (int id = kFirstAlphaMode; id <= kLastAlphaMode; ++id) EXPECT_EQ(kBlendModes[id].rowLoop, -1);
}

}  // namespace
