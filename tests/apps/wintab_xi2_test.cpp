// The XInput2 tablet module: its arithmetic, and the module loaded by the
// engine on a private Xvfb server (which has no pen: the tablet stays closed).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>

#include "apps/wintab_xi2/pen_mapping.h"
#include "engine_fixture.h"
#include "platform/window.h"
#include "platform/wintab.h"
#include "xvfb_display.h"

namespace {

TEST(WintabXi2, AxesMapOntoTheContextOutputArea) {
    struct Case {
        const char *name;
        double value, min, max;
        int32_t org, ext;
        bool downward;
        int32_t expected;
    } cases[] = {
        {"x left edge", 0, 0, 1000, 0, 1920, false, 0},
        {"x middle", 500, 0, 1000, 0, 1920, false, 960},
        {"x right edge", 1000, 0, 1000, 0, 1920, false, 1920},
        {"x beyond the axis is clamped", 1500, 0, 1000, 0, 1920, false, 1920},
        {"x mirrored by a negative extent", 250, 0, 1000, 0, -1920, false, 1440},
        {"y downward onto a negative extent grows down the screen", 250, 0, 1000, 0, -1080, true, 270},
        {"y downward onto a positive extent grows up the tablet", 250, 0, 1000, 0, 1080, true, 810},
        {"origin is added", 100, 0, 1000, 50, 1000, false, 150},
        {"empty range", 7, 5, 5, 10, 100, false, 10},
        {"NaN reads as the axis start", NAN, 0, 1000, 0, 1000, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapPenAxis(c.value, c.min, c.max, c.org, c.ext, c.downward), c.expected) << c.name;
}

TEST(WintabXi2, PressureIsRescaledToTheReportedAxis) {
    EXPECT_EQ(MapPenPressure(0, 0, 2047, 0, 1023), 0u);
    EXPECT_EQ(MapPenPressure(2047, 0, 2047, 0, 1023), 1023u);
    EXPECT_EQ(MapPenPressure(1024, 0, 2048, 0, 1023), 512u);  // 511.5 rounds to 512
    EXPECT_EQ(MapPenPressure(5000, 0, 2047, 0, 1023), 1023u);
    EXPECT_EQ(MapPenPressure(10, 10, 10, 0, 1023), 0u);
}

TEST(WintabXi2, EraserToolsAreRecognisedByName) {
    EXPECT_TRUE(PenIsEraser("Wacom Intuos Pro M Pen eraser"));
    EXPECT_TRUE(PenIsEraser("HUION Tablet Pen Eraser (0)"));
    EXPECT_FALSE(PenIsEraser("Wacom Intuos Pro M Pen stylus"));
    EXPECT_FALSE(PenIsEraser("erase"));
    EXPECT_FALSE(PenIsEraser(nullptr));
}

#ifdef TSY_WINTAB_XI2
TEST(WintabXi2, WithoutAPenTheEngineFindsNoTablet) {
    const std::string name = XvfbDisplay();
    if (name.empty()) GTEST_SKIP() << "no Xvfb on this machine";
    const char *previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", name.c_str(), 1);  // the module opens its own connection
    PlatformUseDisplayForTests(name.c_str());
    // Keep the module (and libXi with its extension records) loaded when the
    // loader lets go of it: unloading libXi would strand its records.
    ASSERT_NE(dlopen(TSY_WINTAB_XI2, RTLD_NOW | RTLD_NODELETE), nullptr);
    WintabUseLibraryForTests(TSY_WINTAB_XI2);

    WintabLogContext c{};
    EXPECT_EQ(WTInfoA(kWTI_DEFCONTEXT, 0, &c), sizeof(WintabLogContext));
    EXPECT_EQ(c.lcOutExtX, 1280);
    EXPECT_EQ(c.lcOutExtY, 1024);
    WintabAxis axis{};
    EXPECT_EQ(WTInfoA(kWTI_DEVICES, kDVC_NPRESSURE, &axis), 0u);  // Xvfb has no pen
    EXPECT_EQ(TSY_InitTablet(nullptr), 0);
    EXPECT_EQ(TSY_ReadTabletPackets(), 0);
    EXPECT_EQ(TSY_ReadTabletPressure(0), 100);

    WintabUseLibraryForTests(nullptr);
    PlatformUseDisplayForTests(nullptr);
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
#endif

}  // namespace
