// The engine's worker pool for the parallel row loops (dabs, blend-buffer
// mixes). Built to share the machine with other programs:
// - workers sleep on a condition variable between jobs and never spin;
// - rows are handed out in small chunks from a shared counter, and the
//   calling thread works through them too, so a worker that is not scheduled
//   in time (its core busy elsewhere) simply takes no chunk and the caller
//   finishes alone; the caller waits only for chunks a worker has started;
// - work too small to repay waking a worker runs on the calling thread.
// Which thread runs a unit never changes what the unit computes, so the
// result equals the one-thread result for any number of threads.
#pragma once
#include <cstdint>

// The team size in force: the OpenMP runtime's setting
// (omp_set_num_threads, OMP_NUM_THREADS), at least 1.
int WorkerTeamSize();

// Below this many pixel operations a loop stays on the calling thread:
// waking a worker costs about as much as the pixels it would take over.
constexpr int64_t kMinParallelWork = 24 * 1024;

// The team for a loop of `work` pixel operations: WorkerTeamSize() when the
// work reaches the floor, else 1. Tests lower the floor to run small scenes
// in parallel, which also turns the back-off off so every job uses its team
// (SetParallelWorkFloor(-1) restores the default).
int TeamForWork(int64_t work);
void SetParallelWorkFloor(int64_t floor);

// Turns the back-off on (the default) or off; benchmarks measure the team's
// own speed with it off.
void SetWorkerBackOff(bool on);

// Runs body(ctx, begin, end) over consecutive ranges covering [0, units),
// on the calling thread and on up to team - 1 workers. Returns when every
// unit has run. With team <= 1 or units <= 1 everything runs on the caller
// in one range.
using WorkerBody = void (*)(void *ctx, int begin, int end);
void RunOnWorkers(int units, int team, WorkerBody body, void *ctx);
