// Worker processes of an evaluation. The library holds one instance per
// process, so sequences are run in parallel by processes, not threads: each
// task runs in a child of its own (also with one worker, so a serial run and
// a parallel one run every task the same way and write the same files).
#ifndef VOTRACK_EVAL_WORKERS_H
#define VOTRACK_EVAL_WORKERS_H

#include <cstddef>
#include <functional>
#include <string>

namespace votrack {

// The number of cores, at least 1.
int CoreCount();

// Keeps OpenCV's work on the calling thread for the rest of the process. A
// process that forks must hold no thread pool: fork copies the pool's locks
// as they stand, and a child whose copy was taken by a pool thread at that
// moment waits for it forever (a worker hung in the allocator, at full CPU).
// The parallelism of an evaluation is its workers'. Call it before any OpenCV
// work of a process that will call RunInWorkers.
void KeepOpenCvOnThisThread();

// Runs task(i) for i = 0 .. count-1, each in a forked child, at most
// `workers` at a time, and onDone(i) here as each one ends. A task reports
// failure by throwing; the first failure stops new tasks from starting and,
// once the running ones have ended, is thrown here as Error with the task's
// message, or, for a child that died without one, how it ended and the
// task's name(i). Within an InterruptScope a caught signal also stops new
// tasks (the running ones got it too) and is thrown as Interrupted once they
// have ended.
void RunInWorkers(size_t count, int workers, const std::function<void(size_t)> &task,
                  const std::function<void(size_t)> &onDone, const std::function<std::string(size_t)> &name);

} // namespace votrack

#endif // VOTRACK_EVAL_WORKERS_H
