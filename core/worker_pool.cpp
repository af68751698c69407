#include "core/worker_pool.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/engine_state.h"

namespace {

constexpr int kMaxWorkers = 63;

struct Job {
    WorkerBody body;
    void *ctx;
    int units;
    int chunk;
    std::atomic<int> next{0};  // first unit not yet handed out
    int joined = 0;            // workers inside the job (under the pool lock)
};

struct Pool {
    std::mutex lock;
    std::condition_variable wake;  // workers wait here for a job
    std::condition_variable left;  // the caller waits here for workers to leave
    Job *job = nullptr;            // the open job, null between jobs
    uint64_t generation = 0;
    int workers = 0;
};

// Never destroyed: workers sleep in it until the process ends.
Pool &ThePool() {
    static Pool *pool = new Pool;
    return *pool;
}

// Runs chunks until none is left; returns the number of units it ran.
int RunChunks(Job &job) {
    int ran = 0;
    for (;;) {
        const int begin = job.next.fetch_add(job.chunk, std::memory_order_relaxed);
        if (begin >= job.units) return ran;
        const int end = std::min(job.units, begin + job.chunk);
        job.body(job.ctx, begin, end);
        ran += end - begin;
    }
}

// Back-off when helping does not pay: on a machine whose cores are taken, a
// worker may be woken late or stopped in the middle of its chunk, and the
// caller then does the job alone or waits longer than it would take alone.
// After such a job the next ones run on the calling thread, twice as many
// each time it happens again (up to 256; a job that paid halves the count),
// then helpers are tried again.
// Only the host's thread starts jobs, so plain fields suffice.
struct BackOff {
    int skip = 0;     // jobs still to run alone
    int penalty = 0;  // length of the next back-off
};
BackOff g_backOff;

using Clock = std::chrono::steady_clock;

void WorkerLoop() {
    Pool &pool = ThePool();
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.wake.wait(hold, [&] { return pool.generation != seen && pool.job != nullptr; });
        seen = pool.generation;
        Job &job = *pool.job;
        ++job.joined;
        hold.unlock();
        RunChunks(job);
        hold.lock();
        if (--job.joined == 0 && pool.job != &job) pool.left.notify_all();
    }
}

}  // namespace

int WorkerTeamSize() { return std::max(1, omp_get_max_threads()); }

int TeamForWork(int64_t work) { return work >= g_engine.speed.parallelWorkFloor ? WorkerTeamSize() : 1; }

void SetParallelWorkFloor(int64_t floor) { g_engine.speed.parallelWorkFloor = floor < 0 ? kMinParallelWork : floor; }

namespace {
bool g_backOffOn = true;
}

void SetWorkerBackOff(bool on) {
    g_backOffOn = on;
    g_backOff = BackOff{};
}

void RunOnWorkers(int units, int team, WorkerBody body, void *ctx) {
    if (units <= 0) return;
    team = std::min(team, kMaxWorkers + 1);
    const bool backOff = g_backOffOn && g_engine.speed.parallelWorkFloor == kMinParallelWork;  // off while tests lower the floor
    if (team > 1 && backOff && g_backOff.skip > 0) {
        --g_backOff.skip;
        team = 1;
    }
    if (team <= 1 || units <= 1) {
        body(ctx, 0, units);
        return;
    }
    // About four chunks per thread: small enough that a late or slow thread
    // holds up little, large enough that handing out costs nothing.
    Job job;
    job.body = body;
    job.ctx = ctx;
    job.units = units;
    job.chunk = std::max(1, units / (4 * team));
    const int helpers = std::min(team - 1, (units + job.chunk - 1) / job.chunk - 1);
    Pool &pool = ThePool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        while (pool.workers < helpers) {
            std::thread(WorkerLoop).detach();
            ++pool.workers;
        }
        pool.job = &job;
        ++pool.generation;
    }
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < helpers; ++i) pool.wake.notify_one();
    const int ranHere = RunChunks(job);
    const Clock::time_point ownDone = Clock::now();
    // Close the job: a worker waking from now on finds nothing to do; wait
    // for those inside to finish the chunks they took.
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.job = nullptr;
        pool.left.wait(hold, [&] { return job.joined == 0; });
    }
    // Estimate the one-thread time from the caller's own pace; helpers that
    // did not save a tenth of it (late, preempted, or not there at all) did
    // not pay for waking them.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double own = std::chrono::duration<double>(ownDone - start).count();
    if (ranHere == 0) return;  // the helpers did it all: nothing to compare with
    const double alone = own * units / ranHere;
    if (!backOff) return;
    if (elapsed > 0.9 * alone) {
        g_backOff.penalty = g_backOff.penalty == 0 ? 4 : std::min(256, 2 * g_backOff.penalty);
        g_backOff.skip = g_backOff.penalty;
    } else {
        g_backOff.penalty /= 2;
    }
}
