// Host services: colours, metrics, memory status, the system directory, and
// window placement and composition under a private Xvfb server.
#include "host/host_services.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status).
#include <X11/Xlib.h>

#include <climits>
#include <cstring>

#include "engine_fixture.h"
#include "platform/memory_status.h"
#include "platform/system_info.h"
#include "platform/window.h"
#include "xvfb_display.h"

namespace {

// MiB and GiB are byte counts, used to build memory figures whose mebibyte value is known exactly.
constexpr uint64_t MiB = 1ull << 20;
constexpr uint64_t GiB = 1ull << 30;

// Each test starts with no display. The memory override and the display choice are reset in
// TearDown, so no test leaks them into the next.
class HostServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An empty name means no display; TearDown passes nullptr.
        PlatformUseDisplayForTests("");  // no display unless a test opens one
    }
    void TearDown() override {
        // The override points at a MemoryStatus in the test's own frame, so it is detached before
        // that frame is gone.
        SetMemoryStatusOverride(nullptr);
        PlatformUseDisplayForTests(nullptr);
        EngineTest::TearDown();
    }
};

// With no display these values are fixed constants; the test pins them exactly.
TEST_F(HostServicesTest, ColoursAndMetricsAreTheSystemDefaults) {
    EXPECT_EQ(TSY_GetWindowBackgroundColor(), 0x00F0F0F0);
    EXPECT_EQ(TSY_GetWindowTextColor(), 0);
    EXPECT_EQ(TSY_GetWindowCaptionSize(), 23);
    EXPECT_EQ(TSY_GetWindowSmallCaptionSize(), 23);
    EXPECT_EQ(TSY_GetWindowFixedFrameSize(), 3);
}

TEST_F(HostServicesTest, MemoryStatusIsInWholeMebibytes) {
    MemoryStatus s{};
    // Byte counts are truncated to whole MiB, so the extra MiB - 1 bytes are dropped.
    s.totalPhys = 8 * GiB + MiB - 1;    // 8192 MiB and a little
    s.availPhys = 3 * GiB + 512 * MiB;  // 3584
    s.totalPageFile = 10 * GiB;         // 10240
    s.availPageFile = MiB - 1;          // less than one MiB: 0
    // 2^47 bytes is 2^27 MiB, which still fits in an int.
    s.totalVirtual = 1ull << 47;        // 134217728
    s.availVirtual = (1ull << 47) - 100 * MiB;
    SetMemoryStatusOverride(&s);
    EXPECT_EQ(TSY_GetTotalPhyMemory(), 8192);
    EXPECT_EQ(TSY_GetAvailPhyMemory(), 3584);
    EXPECT_EQ(TSY_GetTotalPgMemory(), 10240);
    EXPECT_EQ(TSY_GetAvailPgMemory(), 0);
    EXPECT_EQ(TSY_GetTotalVirMemory(), 134217728);
    // 100 MiB less than the total gives exactly 100 fewer.
    EXPECT_EQ(TSY_GetAvailVirMemory(), 134217728 - 100);
}

TEST_F(HostServicesTest, CountsBeyondThirtyTwoBitsSaturate) {
    EXPECT_EQ(BytesToMiB(0), 0);
    // INT32_MAX MiB plus just under one more MiB still truncates to INT32_MAX.
    EXPECT_EQ(BytesToMiB((uint64_t{INT32_MAX} << 20) + MiB - 1), INT32_MAX);
    // Twice INT32_MAX MiB and the full uint64_t range are both held at INT32_MAX rather than
    // wrapping.
    EXPECT_EQ(BytesToMiB(uint64_t{INT32_MAX} << 21), INT32_MAX);
    EXPECT_EQ(BytesToMiB(UINT64_MAX), INT32_MAX);
}

// Reads the real machine, so only relations between the figures are checked, plus total physical
// memory against a direct query.
TEST_F(HostServicesTest, TheMachinesMemoryIsRead) {
    MemoryStatus s{};
    ASSERT_TRUE(QueryMemoryStatus(&s));
    const int total = TSY_GetTotalPhyMemory();
    EXPECT_GT(total, 0);
    EXPECT_EQ(total, static_cast<int>(s.totalPhys >> 20));  // fixed until the machine changes
    EXPECT_LE(TSY_GetAvailPhyMemory(), total);
    EXPECT_GE(TSY_GetTotalPgMemory(), total);
}

TEST_F(HostServicesTest, DirInfoStaysReadableInTheStateRecord) {
    const char *text = TSY_GetDirInfo();
    EXPECT_STREQ(text, "/usr/share");
    // The returned pointer is the engine state's own buffer, and a second call returns the same
    // pointer.
    EXPECT_EQ(text, g_engine.host.dirInfo);
    EXPECT_EQ(TSY_GetDirInfo(), text);
    EXPECT_STREQ(text, "/usr/share");
}

TEST_F(HostServicesTest, WithoutADisplayWindowsCannotBePlacedNorComposited) {
    EXPECT_EQ(TSY_IsCompositionEnabled(), 0);
    // A non-null handle does not help when there is no display; placement still reports 0.
    g_engine.hostWindow = reinterpret_cast<void *>(uintptr_t{0x1234});
    EXPECT_EQ(TSY_SetWindowBasePos(100, 50, 900, 650), 0);
    g_engine.hostWindow = nullptr;
    EXPECT_EQ(TSY_SetWindowBasePos(100, 50, 900, 650), 0);
}

// Tests on the private Xvfb server, with a connection of their own for
// creating windows and checking what the engine did.
class HostOnDisplayTest : public HostServicesTest {
protected:
    // Uses its own X connection, separate from the engine's, to create windows and read back what
    // the engine did.
    void SetUp() override {
        HostServicesTest::SetUp();
        name = XvfbDisplay();
        // When no Xvfb is found the test is skipped, but TearDown still runs with own null.
        if (name.empty()) GTEST_SKIP() << "no Xvfb on this machine";
        own = XOpenDisplay(name.c_str());
        ASSERT_NE(own, nullptr);
        PlatformUseDisplayForTests(name.c_str());
    }
    void TearDown() override {
        if (own != nullptr) {
            // Windows are destroyed before their connection closes.
            if (window != 0) XDestroyWindow(own, window);
            if (owner != 0) XDestroyWindow(own, owner);
            XCloseDisplay(own);
        }
        // Clears the X window id from the engine state so no later test sees a window of a closed
        // connection.
        g_engine.hostWindow = nullptr;
        HostServicesTest::TearDown();
    }
    Window MakeWindow(int x, int y, unsigned w, unsigned h) {
        const Window win = XCreateSimpleWindow(own, DefaultRootWindow(own), x, y, w, h, 0, 0, 0);
        XMapWindow(own, win);
        // XSync makes sure the server has the mapped window before the engine's connection looks
        // it up.
        XSync(own, False);
        return win;
    }
    std::string name;
    Display *own = nullptr;
    Window window = 0;
    Window owner = 0;
};

TEST_F(HostOnDisplayTest, BasePosSetsTheNormalRectangleOnePixelInside) {
    window = MakeWindow(10, 20, 300, 200);
    // The X window id is carried in the engine's void pointer handle.
    g_engine.hostWindow = reinterpret_cast<void *>(static_cast<uintptr_t>(window));
    // Right 900 and bottom 650 become 899 and 649: the normal rectangle ends one pixel inside the
    // given edges.
    EXPECT_NE(TSY_SetWindowBasePos(100, 50, 900, 650), 0);
    Window root;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    ASSERT_NE(XGetGeometry(own, window, &root, &x, &y, &w, &h, &border, &depth), 0);
    // The normal rectangle (100, 50, 899, 649).
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(x + static_cast<int>(w), 899);
    EXPECT_EQ(y + static_cast<int>(h), 649);

    WindowPlacement p{};
    // The structure's length is set to its own size before the query.
    p.length = sizeof p;
    ASSERT_NE(GetWindowPlacement(g_engine.hostWindow, &p), 0);
    EXPECT_EQ(p.showCmd, 1u);
    const int32_t expected[4] = {100, 50, 899, 649};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.normalPosition[i], expected[i]) << i;
}

TEST_F(HostOnDisplayTest, ImpossibleRectanglesStillGiveAWindow) {
    window = MakeWindow(10, 20, 300, 200);
    g_engine.hostWindow = reinterpret_cast<void *>(static_cast<uintptr_t>(window));
    struct Case {
        int32_t l, t, r, b;
    } cases[] = {{500, 500, 100, 100}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, INT32_MIN, 0}};
    for (const Case &c : cases) {
        EXPECT_NE(TSY_SetWindowBasePos(c.l, c.t, c.r, c.b), 0);
        XWindowAttributes a;
        ASSERT_NE(XGetWindowAttributes(own, window, &a), 0);
        EXPECT_GE(a.width, 1);
        EXPECT_GE(a.height, 1);
    }
    // None of the calls left error text.
    EXPECT_STREQ(TSY_GetLastError(), "");
}

TEST_F(HostOnDisplayTest, AnUnknownWindowIsNotPlaced) {
    // An id that names no window on the server is not placed.
    g_engine.hostWindow = reinterpret_cast<void *>(uintptr_t{0x7FFFFF01});
    EXPECT_EQ(TSY_SetWindowBasePos(100, 50, 900, 650), 0);
}

TEST_F(HostOnDisplayTest, CompositionFollowsTheManagerSelectionOwner) {
    EXPECT_EQ(TSY_IsCompositionEnabled(), 0);
    owner = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, 0, 0);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(own));
    // Composition counts as enabled while the _NET_WM_CM_S selection of the default screen has an
    // owner.
    XSetSelectionOwner(own, XInternAtom(own, selection.c_str(), False), owner, CurrentTime);
    // Sync so the engine's connection sees the new owner.
    XSync(own, False);
    EXPECT_EQ(TSY_IsCompositionEnabled(), 1);
    XDestroyWindow(own, owner);  // the selection goes with its owner
    owner = 0;
    XSync(own, False);
    EXPECT_EQ(TSY_IsCompositionEnabled(), 0);
}

TEST_F(HostOnDisplayTest, ScreenSizeComesFromTheDisplay) {
    // The server runs one 1280 x 1024 screen.
    EXPECT_EQ(GetSystemMetrics(kSM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(kSM_CYSCREEN), 1024);
}

}  // namespace
