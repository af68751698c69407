// The memory-status stand-in: /proc/meminfo parsing and the control-group caps.
#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Readings from /proc/meminfo are in kB, and parsed values are in bytes, so each expected value is
// the kB figure times KiB.
constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;

// Each kB figure is scaled by 1024, for example MemTotal 24683676 kB becomes 24683676 * 1024
// bytes. MemAvailable is present here, so it is taken as given rather than derived from MemFree
// and Buffers.
TEST(MemoryStatus, ParsesMeminfoInBytes) {
    const char *text =
        "MemTotal:       24683676 kB\n"
        "MemFree:        24304224 kB\n"
        "MemAvailable:   24300140 kB\n"
        "Buffers:            2536 kB\n"
        "SwapTotal:       2097148 kB\n"
        "SwapFree:        2000000 kB\n";
    MemorySources s{};
    ASSERT_TRUE(ParseMemInfo(text, &s));
    EXPECT_EQ(s.memTotal, 24683676 * KiB);
    EXPECT_EQ(s.memAvailable, 24300140 * KiB);
    EXPECT_EQ(s.swapTotal, 2097148 * KiB);
    EXPECT_EQ(s.swapFree, 2000000 * KiB);
}

// With no MemAvailable line, the expected value is MemFree + Buffers + Cached = 100 + 20 + 30 =
// 150 kB. The last line has no trailing newline and must still be read.
TEST(MemoryStatus, MissingAvailableFallsBackToFreeBuffersAndCache) {
    MemorySources s{};
    ASSERT_TRUE(ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB", &s));
    EXPECT_EQ(s.memAvailable, 150 * KiB);
}

// MemTotal is required. Text without it, empty text and a null pointer all report failure.
TEST(MemoryStatus, TextWithoutTotalIsRejected) {
    MemorySources s{};
    EXPECT_FALSE(ParseMemInfo("MemFree: 100 kB\n", &s));
    EXPECT_FALSE(ParseMemInfo("", &s));
    EXPECT_FALSE(ParseMemInfo(nullptr, &s));
}

// Case 1: paging file total is 8192 + 2048 = 10240 MiB and free is 6000 + 1000 = 7000 MiB. Free
// address space is the size less the 100 MiB in use. Case 2: 2048 - 1536 = 512 MiB are free, and
// 5000 MiB used of 4096 leaves 0 rather than wrapping. Case 4: the 3072 MiB memory-plus-swap limit
// replaces 2048 + 4096 as the paging total, leaving 3072 - 1024 = 2048 MiB free.
TEST(MemoryStatus, ComposesPhysicalPagingAndAddressSpace) {
    struct Case {
        const char *name;
        MemorySources src;
        MemoryStatus expected;
    } cases[] = {
        {"no group limit: paging file is memory plus swap",
         {8192 * MiB, 6000 * MiB, 2048 * MiB, 1000 * MiB, false, 0, 0, false, 0, 0, 1ull << 47, 100 * MiB},
         {8192 * MiB, 6000 * MiB, 10240 * MiB, 7000 * MiB, 1ull << 47, (1ull << 47) - 100 * MiB}},
        {"group limit caps physical memory and what is left of it",
         {8192 * MiB, 6000 * MiB, 0, 0, true, 2048 * MiB, 1536 * MiB, false, 0, 0, 4096 * MiB, 5000 * MiB},
         {2048 * MiB, 512 * MiB, 2048 * MiB, 512 * MiB, 4096 * MiB, 0}},
        {"group usage above its limit leaves nothing",
         {8192 * MiB, 6000 * MiB, 0, 0, true, 1024 * MiB, 1100 * MiB, false, 0, 0, 1ull << 47, 0},
         {1024 * MiB, 0, 1024 * MiB, 0, 1ull << 47, 1ull << 47}},
        {"memory plus swap limit caps the paging file",
         {8192 * MiB, 6000 * MiB, 4096 * MiB, 4096 * MiB, true, 2048 * MiB, 1024 * MiB, true, 3072 * MiB, 1024 * MiB,
          1ull << 47, 0},
         {2048 * MiB, 1024 * MiB, 3072 * MiB, 2048 * MiB, 1ull << 47, 1ull << 47}},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE labels each failure with the case name, because all the cases share one set
        // of expectations.
        SCOPED_TRACE(c.name);
        const MemoryStatus s = ComposeMemoryStatus(c.src);
        EXPECT_EQ(s.totalPhys, c.expected.totalPhys);
        EXPECT_EQ(s.availPhys, c.expected.availPhys);
        EXPECT_EQ(s.totalPageFile, c.expected.totalPageFile);
        EXPECT_EQ(s.availPageFile, c.expected.availPageFile);
        EXPECT_EQ(s.totalVirtual, c.expected.totalVirtual);
        EXPECT_EQ(s.availVirtual, c.expected.availVirtual);
    }
}

// Reads the real host, so only relations are checked: free memory within total, a paging total at
// least the physical size, and some address space in use. A null output fails.
TEST(MemoryStatus, ReadsThisMachine) {
    MemoryStatus s{};
    ASSERT_TRUE(QueryMemoryStatus(&s));
    EXPECT_GT(s.totalPhys, 0u);
    EXPECT_GT(s.availPhys, 0u);
    EXPECT_LE(s.availPhys, s.totalPhys);
    EXPECT_GE(s.totalPageFile, s.totalPhys);
    EXPECT_GT(s.totalVirtual, s.availVirtual);
    EXPECT_FALSE(QueryMemoryStatus(nullptr));
}

// While an override is set, a query returns its fields. After clearing, the system's figure
// returns, and that figure is expected to differ from 123 bytes.
TEST(MemoryStatus, OverrideReplacesTheSystemValues) {
    MemoryStatus fake{};
    fake.availPhys = 123;
    SetMemoryStatusOverride(&fake);
    MemoryStatus s{};
    ASSERT_TRUE(QueryMemoryStatus(&s));
    EXPECT_EQ(s.availPhys, 123u);
    SetMemoryStatusOverride(nullptr);
    ASSERT_TRUE(QueryMemoryStatus(&s));
    EXPECT_NE(s.availPhys, 123u);
}

// Compares all six fields one by one, because the test uses no equality operator for MemoryStatus.
bool SameStatus(const MemoryStatus &a, const MemoryStatus &b) {
    return a.totalPhys == b.totalPhys && a.availPhys == b.availPhys && a.totalPageFile == b.totalPageFile &&
           a.availPageFile == b.availPageFile && a.totalVirtual == b.totalVirtual && a.availVirtual == b.availVirtual;
}

TEST(MemoryStatus, RecentReadingIsReusedUntilItAgesOrIsForgotten) {
    // Drops any reading cached by earlier tests, so the first call reads the system.
    ForgetMemoryStatus();
    MemoryStatus first{}, again{};
    ASSERT_TRUE(QueryMemoryStatusRecent(&first, 3600.0));
    EXPECT_GT(first.totalPhys, 0u);
    // Within the age the very same reading comes back, whatever the system does.
    std::vector<char> churn(1 << 22, 1);
    // The 4 MiB vector just above is filled and so touched, which changes the system's figures.
    // Within an age of 3600.0 the cached reading must still be returned unchanged.
    ASSERT_TRUE(QueryMemoryStatusRecent(&again, 3600.0));
    EXPECT_TRUE(SameStatus(first, again));
    // An override is always seen at once; forgetting or age 0 reads afresh.
    MemoryStatus fake{};
    fake.availPhys = 77;
    SetMemoryStatusOverride(&fake);
    // The override takes effect through the cache at once, without waiting for the cached reading
    // to age.
    ASSERT_TRUE(QueryMemoryStatusRecent(&again, 3600.0));
    EXPECT_EQ(again.availPhys, 77u);
    SetMemoryStatusOverride(nullptr);
    ForgetMemoryStatus();
    ASSERT_TRUE(QueryMemoryStatusRecent(&again, 3600.0));
    EXPECT_GT(again.totalPhys, 0u);
    // An age of 0 forces a fresh read. The machine's total memory is the same as in the first
    // reading.
    ASSERT_TRUE(QueryMemoryStatusRecent(&again, 0.0));
    EXPECT_EQ(again.totalPhys, first.totalPhys);
    // A null output pointer fails even when a reading is cached.
    EXPECT_FALSE(QueryMemoryStatusRecent(nullptr, 1.0));
}

}  // namespace
