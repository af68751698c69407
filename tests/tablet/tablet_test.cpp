// Tablet input driven by the scripted module (tests/tablet/fake_wintab_module.cpp).
#include "tablet/tablet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status).
#include <X11/Xlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/window.h"
#include "platform/wintab.h"
#include "xvfb_display.h"

namespace {

// Function pointers into the scripted module. dlopen on the path the engine was given returns the
// module the engine uses, so setting and reading the fake's state reaches the same globals.
struct FakeControls {
    void *handle = nullptr;
    void (*reset)(int, int32_t, int32_t, uint32_t) = nullptr;
    void (*queue)(uint32_t, int32_t, int32_t, uint32_t) = nullptr;
    int (*queued)() = nullptr;
    void (*received)(WintabLogContext *, void **, int32_t *, int32_t *, int32_t *) = nullptr;

    bool Load(const char *path) {
        // RTLD_NOW resolves every symbol at open, so a broken build fails here rather than at the
        // first call.
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        reset = reinterpret_cast<decltype(reset)>(dlsym(handle, "fake_wintab_reset"));
        queue = reinterpret_cast<decltype(queue)>(dlsym(handle, "fake_wintab_queue"));
        queued = reinterpret_cast<decltype(queued)>(dlsym(handle, "fake_wintab_queued"));
        received = reinterpret_cast<decltype(received)>(dlsym(handle, "fake_wintab_received"));
        // Load fails unless all four control entries resolve, so the tests never call through a
        // null pointer.
        return reset && queue && queued && received;
    }
    // Can be called when nothing is loaded; it always leaves handle null.
    void Unload() {
        if (handle != nullptr) dlclose(handle);
        handle = nullptr;
    }
};

// A fixed non-null pointer value. The engine passes it through to WTOpenA, and the fake stores it
// without dereferencing it.
void *const kWindow = reinterpret_cast<void *>(uintptr_t{0x4242});

class TabletTest : public EngineTest {
protected:
    // The empty display name is set before the module is chosen, so every test opens against the
    // 1024 x 768 screen.
    void SetUp() override {
        EngineTest::SetUp();
        PlatformUseDisplayForTests("");  // no display: a 1024 x 768 screen, no window to translate
        Use(TSY_FAKE_WINTAB);
    }
    void TearDown() override {
        // The tablet is closed while the fake is still loaded, so the engine's WTClose reaches a
        // live module. Only then are the controls and the library override dropped.
        TSY_CloseTablet();
        fake.Unload();
        WintabUseLibraryForTests(nullptr);
        PlatformUseDisplayForTests(nullptr);
        EngineTest::TearDown();
    }
    // Points the engine at the module, loads the controls from the same path and restores the
    // defaults: a pressure axis of 0..1023 and handle 7.
    void Use(const char *path) {
        fake.Unload();
        WintabUseLibraryForTests(path);
        ASSERT_TRUE(fake.Load(path)) << dlerror();
        fake.reset(1, 0, 1023, 7);
    }
    // Opens a context and reads the packets queued so far.
    void OpenAndRead(const std::vector<WintabPacket> &packets) {
        // The packets are queued before the context opens, so they are already waiting when the
        // first read runs.
        for (const WintabPacket &p : packets) fake.queue(p.status, p.x, p.y, p.normalPressure);
        ASSERT_NE(TSY_InitTablet(kWindow), 0);
        // This holds only for at most 256 packets, the most one read takes.
        ASSERT_EQ(TSY_ReadTabletPackets(), static_cast<int>(packets.size()));
    }
    FakeControls fake;
};

TEST_F(TabletTest, OpensTheDefaultContextReshapedForScreenPackets) {
    // The queue size set is 256, the same limit as the packet buffer of one read. The output
    // height is the negated screen height, 768 here, and the button-up mask is replaced by the
    // default's button-down mask 0x1F.
    EXPECT_EQ(TSY_InitTablet(kWindow), 1);  // the queue-size result
    WintabLogContext c{};
    void *window = nullptr;
    int32_t enable = 0, queueSize = 0, closes = 0;
    fake.received(&c, &window, &enable, &queueSize, &closes);
    EXPECT_EQ(window, kWindow);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(queueSize, 256);
    EXPECT_STREQ(c.lcName, "tessary tablet context");
    EXPECT_EQ(c.lcOptions, 1u);
    EXPECT_EQ(c.lcPktData, 1410u);
    EXPECT_EQ(c.lcPktMode, 0u);
    EXPECT_EQ(c.lcMoveMask, 1410u);
    EXPECT_EQ(c.lcBtnUpMask, 0x1Fu);  // the default button-down mask
    EXPECT_EQ(c.lcOutOrgX, 0);
    EXPECT_EQ(c.lcOutOrgY, 0);
    EXPECT_EQ(c.lcOutExtX, 1024);
    EXPECT_EQ(c.lcOutExtY, -768);
    // Every other field keeps the default.
    EXPECT_EQ(c.lcStatus, 1u);
    EXPECT_EQ(c.lcDevice, 3u);
    EXPECT_EQ(c.lcPktRate, 100u);
    EXPECT_EQ(c.lcBtnDnMask, 0x1Fu);
    EXPECT_EQ(c.lcInExtX, 15200);
    EXPECT_EQ(c.lcInExtY, 9500);
    EXPECT_EQ(c.lcSysExtX, 1920);
    EXPECT_EQ(c.lcSysExtY, 1080);

    // 7 is the handle the fake's WTOpenA returned. The pressure range is max - min = 1023, and the
    // scale is 100 / 1023 computed in double and then stored as float.
    EXPECT_EQ(g_engine.tablet.tabletContext, 7u);
    EXPECT_EQ(g_engine.tablet.tabletWindow, kWindow);
    EXPECT_EQ(g_engine.tablet.pressureMin, 0);
    EXPECT_EQ(g_engine.tablet.pressureMax, 1023);
    EXPECT_EQ(g_engine.tablet.pressureRange, 1023);
    EXPECT_EQ(g_engine.tablet.pressureScale, static_cast<float>(100.0 / 1023.0));
}

// The module is loaded and its entries are looked up only when a tablet call first needs them. The
// list links the newest entry first, so it runs in the reverse order of first use, and each name
// must carry the ordinal shown.
TEST_F(TabletTest, EntriesAreBoundOnFirstUseAndKeepTheirOrdinals) {
    EXPECT_FALSE(WintabModuleLoaded());
    EXPECT_EQ(WintabBoundEntries(), nullptr);
    TSY_InitTablet(kWindow);
    TSY_ReadTabletPackets();
    TSY_CloseTablet();
    // Bound in the order info, open, queue size, packets, close; newest first.
    const std::vector<std::pair<std::string, int>> expected = {
        {"WTClose", 22}, {"WTPacketsGet", 23}, {"WTQueueSizeSet", 85}, {"WTOpenA", 21}, {"WTInfoA", 20}};
    std::vector<std::pair<std::string, int>> bound;
    for (const WintabEntry *e = WintabBoundEntries(); e != nullptr; e = e->next) {
        EXPECT_NE(e->address, nullptr);
        bound.emplace_back(e->name, e->ordinal);
    }
    EXPECT_EQ(bound, expected);
}

// Without a pressure axis the engine stops before opening, so receivedEnable keeps its initial -1
// and no context is stored.
TEST_F(TabletTest, WithoutPressureAxisNothingOpens) {
    fake.reset(0, 0, 1023, 7);
    EXPECT_EQ(TSY_InitTablet(kWindow), 0);
    EXPECT_EQ(g_engine.tablet.tabletContext, 0u);
    WintabLogContext c{};
    void *window = nullptr;
    int32_t enable = -1, queueSize = 0, closes = 0;
    fake.received(&c, &window, &enable, &queueSize, &closes);
    EXPECT_EQ(enable, -1);  // WTOpenA never ran
}

// Handle 0 makes the fake's open fail. The test expects the axis record size as the result and no
// context, and reading then yields 0 packets.
TEST_F(TabletTest, AFailedOpenReturnsTheAxisRecordSize) {
    fake.reset(1, 0, 1023, 0);
    EXPECT_EQ(TSY_InitTablet(kWindow), static_cast<int>(sizeof(WintabAxis)));
    EXPECT_EQ(g_engine.tablet.tabletContext, 0u);
    EXPECT_EQ(TSY_ReadTabletPackets(), 0);
}

// Without WTQueueSizeSet the result is 0, yet the context is open and packets still flow: 512 *
// (100 / 1023) = 50.05, which truncates to 50.
TEST_F(TabletTest, AModuleWithoutQueueSizeOpensButReportsZero) {
    Use(TSY_FAKE_WINTAB_NO_QUEUE_SIZE);
    EXPECT_EQ(TSY_InitTablet(kWindow), 0);
    EXPECT_EQ(g_engine.tablet.tabletContext, 7u);
    fake.queue(0, 1, 2, 512);
    EXPECT_EQ(TSY_ReadTabletPackets(), 1);
    EXPECT_EQ(TSY_ReadTabletPressure(0), 50);
}

// Pressure is trunc(raw * scale) with no clamp at 100, so 2046 gives 200. Only
// TSY_ReadTabletPressure raises 0 to 1. For example, raw 5 gives 0.489, which truncates to 0 and
// is raised to 1, while the raw read stays 0.
TEST_F(TabletTest, PressureScalesToOneHundredWithoutSubtractingTheMinimum) {
    struct Case {
        const char *name;
        uint32_t raw;
        int pressure;  // trunc(raw * (float)(100 / 1023)), 0 raised to 1
        int rawRead;   // trunc(raw * (float)(100 / 1023))
    } cases[] = {
        {"full", 1023, 100, 100}, {"half", 512, 50, 50},  // 50.05
        {"light", 5, 1, 0},                               // 0.489 truncates to 0, raised to 1
        {"none", 0, 1, 0},        {"past the axis", 2046, 200, 200},
    };
    std::vector<WintabPacket> packets;
    // One packet per case with status and position zero, so packet i belongs to case i.
    for (const Case &c : cases) packets.push_back({0, 0, 0, c.raw});
    OpenAndRead(packets);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(TSY_ReadTabletPressure(static_cast<uint32_t>(i)), cases[i].pressure) << cases[i].name;
        // Every pressure read also stores its result in lastPressure.
        EXPECT_EQ(g_engine.tablet.lastPressure, static_cast<uint32_t>(cases[i].pressure)) << cases[i].name;
        EXPECT_EQ(TSY_ReadRawTabletPressure(static_cast<int32_t>(i)), cases[i].rawRead) << cases[i].name;
    }
}

// The reset sets lastPressure to 10, and a raw read does not change it even when the packet says
// 100.
TEST_F(TabletTest, RawPressureLeavesTheLastPressureAlone) {
    OpenAndRead({{0, 0, 0, 1023}});
    TSY_ResetTabletPressure();
    EXPECT_EQ(TSY_ReadRawTabletPressure(0), 100);
    EXPECT_EQ(g_engine.tablet.lastPressure, 10u);
}

// Index 1 is past the single packet. Each such read returns the stored value and then raises it by
// 25, capped at 100: 10, 35, 60, 85, then 110 capped to 100.
TEST_F(TabletTest, WithoutPacketsPressureRampsAfterAReset) {
    OpenAndRead({{0, 0, 0, 512}});
    TSY_ResetTabletPressure();
    const int expected[] = {10, 35, 60, 85, 100, 100};
    for (int e : expected) EXPECT_EQ(TSY_ReadTabletPressure(1), e);  // index 1 == the packet count
}

// The ramp starts from the 50 that the packet read stored. An index past the count, UINT32_MAX
// included, takes the ramp path.
TEST_F(TabletTest, TheRampContinuesFromTheLastPacketPressure) {
    OpenAndRead({{0, 0, 0, 512}});
    EXPECT_EQ(TSY_ReadTabletPressure(0), 50);
    EXPECT_EQ(TSY_ReadTabletPressure(1), 50);  // previous value; stored one becomes 75
    EXPECT_EQ(TSY_ReadTabletPressure(1), 75);
    EXPECT_EQ(TSY_ReadTabletPressure(1), 100);
    EXPECT_EQ(TSY_ReadTabletPressure(UINT32_MAX), 100);
}

// Only packet 1, with status 0x11, reads as inverted; 0x01 and 0x20 do not. Negative coordinates
// pass through unchanged. Indexes at the count (3), past the buffer (300) and UINT32_MAX give zero
// for every field.
TEST_F(TabletTest, PacketsGiveStatusEraserAndPosition) {
    OpenAndRead({{0x01, 120, 340, 700}, {0x10 | 0x01, -5, 7, 300}, {0x20, 2000, 1500, 0}});
    struct Case {
        uint32_t index;
        int status, invert, x, y;
    } cases[] = {
        {0, 0x01, 0, 120, 340},   {1, 0x11, 1, -5, 7}, {2, 0x20, 0, 2000, 1500}, {3, 0, 0, 0, 0},  // the packet count
        {300, 0, 0, 0, 0},  // beyond the 256-packet buffer
        {UINT32_MAX, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSY_PacketStatus(c.index), c.status) << c.index;
        EXPECT_EQ(TSY_IsPacketInvert(c.index), c.invert) << c.index;
        EXPECT_EQ(TSY_ReadTabletX(c.index), c.x) << c.index;
        EXPECT_EQ(TSY_ReadTabletY(c.index), c.y) << c.index;
    }
}

// Each position is the packet value minus the origin: 130 - 100 = 30 and 90 - 40 = 50.
TEST_F(TabletTest, PositionsAreRelativeToTheOrigin) {
    OpenAndRead({{0, 130, 90, 0}});
    g_engine.tablet.tabletOrigin[0] = 100;
    g_engine.tablet.tabletOrigin[1] = 40;
    EXPECT_EQ(TSY_ReadTabletX(0), 30);
    EXPECT_EQ(TSY_ReadTabletY(0), 50);
    // Extreme values wrap as 32-bit differences instead of overflowing.
    g_engine.tablet.tabletOrigin[0] = INT32_MIN;
    // 130 - INT32_MIN is taken modulo 2^32, giving INT32_MIN + 130.
    EXPECT_EQ(TSY_ReadTabletX(0), static_cast<int32_t>(130u + 0x80000000u));
}

// 300 packets take two reads: 256 packets (x 0..255), then the remaining 44, which start at x =
// 256. Index 44 then lies past the new count and reads 0. A third read empties the buffer, so
// index 0 reads 0 as well.
TEST_F(TabletTest, OneReadTakesAtMost256Packets) {
    for (int i = 0; i < 300; ++i) fake.queue(0, i, 0, 1023);
    ASSERT_NE(TSY_InitTablet(kWindow), 0);
    EXPECT_EQ(TSY_ReadTabletPackets(), 256);
    EXPECT_EQ(TSY_ReadTabletX(255), 255);
    EXPECT_EQ(TSY_ReadTabletPackets(), 44);
    EXPECT_EQ(g_engine.tablet.tabletPacketCount, 44u);
    EXPECT_EQ(TSY_ReadTabletX(0), 256);
    EXPECT_EQ(TSY_ReadTabletX(44), 0);
    EXPECT_EQ(TSY_ReadTabletPackets(), 0);
    EXPECT_EQ(TSY_ReadTabletX(0), 0);
}

// Negative indexes and indexes of 256 or more read 0 rather than reaching past the 256-packet
// buffer.
TEST_F(TabletTest, RawPressureStaysInsideThePacketBuffer) {
    OpenAndRead({{0, 0, 0, 1023}});
    for (int32_t index : {-1, 256, 300, INT32_MAX, INT32_MIN}) EXPECT_EQ(TSY_ReadRawTabletPressure(index), 0) << index;
}

// The reset drains the module's queue and returns the number of packets it dropped, here 5. It
// also sets lastPressure to 10, so the next read finds nothing.
TEST_F(TabletTest, ResetDiscardsQueuedPackets) {
    ASSERT_NE(TSY_InitTablet(kWindow), 0);
    for (int i = 0; i < 5; ++i) fake.queue(0, i, 0, 1023);
    EXPECT_EQ(TSY_ResetTabletPressure(), 5);
    EXPECT_EQ(fake.queued(), 0);
    EXPECT_EQ(g_engine.tablet.lastPressure, 10u);
    EXPECT_EQ(TSY_ReadTabletPackets(), 0);
}

// The first close returns 1 and clears the context; a second close returns 0. Afterwards the
// packet reads give 0, while pressure keeps the 100 that the packet of 1023 produced.
TEST_F(TabletTest, CloseEndsTheContext) {
    OpenAndRead({{0x10, 1, 2, 1023}});
    EXPECT_EQ(TSY_CloseTablet(), 1);
    EXPECT_EQ(g_engine.tablet.tabletContext, 0u);
    EXPECT_EQ(TSY_CloseTablet(), 0);
    EXPECT_EQ(TSY_ReadTabletX(0), 0);
    EXPECT_EQ(TSY_IsPacketInvert(0), 0);
    EXPECT_EQ(TSY_ReadRawTabletPressure(0), 0);
    EXPECT_EQ(TSY_ReadTabletPressure(0), 100);  // lastPressure as it was
}

// The range is taken as the unsigned difference max - min. INT32_MIN..INT32_MAX gives 0xFFFFFFFF,
// and the inverted 10..0 gives a value just below it, so raw 0xFFFFFFFF scales to about 100 in
// both cases. A range of 0 has no scale, so the result 0 is raised to 1. A range of 1 gives
// 0xFFFFFFFF * 100, which saturates at INT32_MAX.
TEST_F(TabletTest, ExtremeAxesScaleWithoutOverflow) {
    struct Case {
        const char *name;
        int32_t axMin, axMax;
        uint32_t raw;
        int pressure;
    } cases[] = {
        {"whole 32-bit range", INT32_MIN, INT32_MAX, 0xFFFFFFFFu, 100},
        {"zero range has no scale", 50, 50, 1000, 1},
        {"range of one saturates", 0, 1, 0xFFFFFFFFu, INT32_MAX},
        {"inverted axis reads as a huge unsigned range", 10, 0, 0xFFFFFFFFu, 100},
    };
    for (const Case &c : cases) {
        // Each case rescripts the axis and queues its packet before opening again, so every case
        // reads its own single packet.
        fake.reset(1, c.axMin, c.axMax, 7);
        fake.queue(0, 0, 0, c.raw);
        ASSERT_NE(TSY_InitTablet(kWindow), 0) << c.name;
        ASSERT_EQ(TSY_ReadTabletPackets(), 1) << c.name;
        EXPECT_EQ(TSY_ReadTabletPressure(0), c.pressure) << c.name;
    }
}

// With no display there is no window to translate, so setting the origin returns 0 and leaves (0,
// 0).
TEST_F(TabletTest, OriginWithoutADisplayStaysAtZero) {
    ASSERT_NE(TSY_InitTablet(kWindow), 0);
    EXPECT_EQ(TSY_SetTabletOrigin(), 0);
    EXPECT_EQ(g_engine.tablet.tabletOrigin[0], 0);
    EXPECT_EQ(g_engine.tablet.tabletOrigin[1], 0);
}

TEST_F(TabletTest, APenAtTheClientOriginReadsZeroAfterSettingTheOrigin) {
    const std::string name = XvfbDisplay();
    if (name.empty()) GTEST_SKIP() << "no Xvfb on this machine";
    Display *own = XOpenDisplay(name.c_str());
    ASSERT_NE(own, nullptr);
    PlatformUseDisplayForTests(name.c_str());
    // A top-level window with a 2-pixel border: its client area starts at (32, 42).
    const Window w = XCreateSimpleWindow(own, DefaultRootWindow(own), 30, 40, 200, 100, 2, 0, 0);
    XMapWindow(own, w);
    // XSync makes sure the window exists and is mapped on the server before the engine is given
    // its id.
    XSync(own, False);
    void *window = reinterpret_cast<void *>(static_cast<uintptr_t>(w));
    fake.queue(0, 32, 42, 512);
    fake.queue(0, 132, 52, 512);
    // The packets are queued before the open. The two pen positions are the client-area corner and
    // a point 100 right and 10 down from it, so after the origin is set they read (0, 0) and (100,
    // 10).
    ASSERT_EQ(TSY_InitTablet(window), 1);
    WintabLogContext c{};
    void *received = nullptr;
    int32_t enable = 0, queueSize = 0, closes = 0;
    fake.received(&c, &received, &enable, &queueSize, &closes);
    // On a real display the output extent follows the default screen's size, with the height
    // negated as in the 1024 x 768 case.
    EXPECT_EQ(c.lcOutExtX, DisplayWidth(own, DefaultScreen(own)));
    EXPECT_EQ(c.lcOutExtY, -DisplayHeight(own, DefaultScreen(own)));
    EXPECT_NE(TSY_SetTabletOrigin(), 0);
    ASSERT_EQ(TSY_ReadTabletPackets(), 2);
    EXPECT_EQ(TSY_ReadTabletX(0), 0);
    EXPECT_EQ(TSY_ReadTabletY(0), 0);
    EXPECT_EQ(TSY_ReadTabletX(1), 100);
    EXPECT_EQ(TSY_ReadTabletY(1), 10);
    XDestroyWindow(own, w);
    XCloseDisplay(own);
}

// Points the engine at libwintab32.so.1 inside an empty directory named after the process id, so
// no module loads; a test can copy a module in later.
class TabletWithoutModuleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("tsy-wintab-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "libwintab32.so.1").string();
        WintabUseLibraryForTests(path.c_str());
    }
    void TearDown() override {
        TSY_CloseTablet();
        WintabUseLibraryForTests(nullptr);
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    std::filesystem::path dir;
    std::string path;
};

// When no module loads, every call returns 0 and leaves the error text empty.
TEST_F(TabletWithoutModuleTest, EveryCallIsNeutral) {
    EXPECT_EQ(TSY_InitTablet(kWindow), 0);
    EXPECT_EQ(TSY_CloseTablet(), 0);
    EXPECT_EQ(TSY_SetTabletOrigin(), 0);
    EXPECT_EQ(TSY_ReadTabletPackets(), 0);
    EXPECT_EQ(TSY_ReadTabletX(0), 0);
    EXPECT_EQ(TSY_ReadTabletY(0), 0);
    EXPECT_EQ(TSY_PacketStatus(0), 0);
    EXPECT_EQ(TSY_IsPacketInvert(0), 0);
    EXPECT_EQ(TSY_ReadRawTabletPressure(0), 0);
    EXPECT_FALSE(WintabModuleLoaded());
    EXPECT_STREQ(TSY_GetLastError(), "");
}

// Without a module, pressure reads 100 until a reset. After the reset returns 0, every read gives
// 10, because the ramp to 100 does not run here.
TEST_F(TabletWithoutModuleTest, PressureIsFullUntilAResetThenTenWithoutRamp) {
    EXPECT_EQ(TSY_ReadTabletPressure(0), 100);
    EXPECT_EQ(TSY_ReadTabletPressure(0), 100);
    EXPECT_EQ(TSY_ResetTabletPressure(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TSY_ReadTabletPressure(0), 10);
}

// A failed load is not remembered. Once the module file exists, the next init loads it and returns
// the queue-size result, 1.
TEST_F(TabletWithoutModuleTest, AFailedLoadIsRetriedOnTheNextCall) {
    EXPECT_EQ(TSY_InitTablet(kWindow), 0);
    EXPECT_FALSE(WintabModuleLoaded());
    std::filesystem::copy_file(TSY_FAKE_WINTAB, path);
    EXPECT_EQ(TSY_InitTablet(kWindow), 1);
    EXPECT_TRUE(WintabModuleLoaded());
}

}  // namespace
