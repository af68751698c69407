// The worker pool: every unit runs exactly once, in ranges that cover the
// loop, for any team size, and the pool is reused across many jobs.
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

struct Counting {
    std::vector<std::atomic<int>> hits;
    explicit Counting(int n) : hits(n) {}
};

void CountUnits(void *ctx, int begin, int end) {
    auto &c = *static_cast<Counting *>(ctx);
    ASSERT_LT(begin, end);
    for (int u = begin; u < end; ++u) c.hits[u].fetch_add(1);
}

TEST(WorkerPool, EveryUnitRunsOnceForAnyTeam) {
    for (int team : {1, 2, 3, 7, 64, 100})
        for (int units : {0, 1, 2, 5, 36, 37, 1000}) {
            Counting c(units);
            RunOnWorkers(units, team, CountUnits, &c);
            for (int u = 0; u < units; ++u)
                ASSERT_EQ(c.hits[u].load(), 1) << "team " << team << ", units " << units << ", unit " << u;
        }
}

TEST(WorkerPool, ManyJobsInARow) {
    for (int job = 0; job < 2000; ++job) {
        Counting c(40);
        RunOnWorkers(40, 3, CountUnits, &c);
        for (int u = 0; u < 40; ++u) ASSERT_EQ(c.hits[u].load(), 1) << "job " << job;
    }
}

TEST(WorkerPool, SmallWorkStaysOnOneThread) {
    EXPECT_EQ(TeamForWork(kMinParallelWork - 1), 1);
    SetParallelWorkFloor(0);
    EXPECT_EQ(TeamForWork(0), WorkerTeamSize());
    SetParallelWorkFloor(-1);
    EXPECT_EQ(TeamForWork(100), 1);
}

}  // namespace
