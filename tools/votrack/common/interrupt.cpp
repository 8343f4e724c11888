/*
 * Notes SIGINT or SIGTERM in a flag and passes it on to the running workers. The handler shares
 * the flag and the pid table with normal code through a sig_atomic_t and atomics, since it can
 * interrupt that code at any point. A fork belongs between the two ends of a SignalsHeld, with
 * ForkedChild() called in the child.
 */
#include "common/interrupt.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <memory>

namespace votrack {
namespace {

volatile std::sig_atomic_t gSignal = 0;
std::atomic<std::atomic<pid_t> *> gWorkers{nullptr};
std::atomic<size_t> gWorkerSlots{0};
struct sigaction gPreviousInt, gPreviousTerm;

void OnSignal(int signal)
{
    gSignal = signal;
    std::atomic<pid_t> *workers = gWorkers.load();
    const size_t slots = gWorkerSlots.load();
    for (size_t i = 0; workers != nullptr && i < slots; ++i) {
        const pid_t pid = workers[i].load();
        // Free slots hold 0, and kill() with pid 0 would signal the caller's whole process group.
        if (pid > 0) {
            kill(pid, signal);
        }
    }
}

sigset_t CaughtSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::unique_ptr<std::atomic<pid_t>[]> gTable;

} // namespace

std::string SignalName(int signal)
{
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal);
    }
}

InterruptScope::InterruptScope()
{
    // Clears a signal left from an earlier scope before the handler is installed.
    gSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for a worker returns, and the run looks at the signal.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &gPreviousInt);
    sigaction(SIGTERM, &action, &gPreviousTerm);
}

InterruptScope::~InterruptScope()
{
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

int InterruptSignal()
{
    return static_cast<int>(gSignal);
}

WorkerTable::WorkerTable(size_t slots)
{
    gTable = std::make_unique<std::atomic<pid_t>[]>(slots);
    for (size_t i = 0; i < slots; ++i) {
        gTable[i].store(0);
    }
    // The count is 0 while the pointer changes, so a handler running in between visits no slot.
    gWorkerSlots.store(0);
    gWorkers.store(gTable.get());
    gWorkerSlots.store(slots);
}

WorkerTable::~WorkerTable()
{
    // Unpublished first and freed last, so the handler finds no table that is already gone.
    gWorkerSlots.store(0);
    gWorkers.store(nullptr);
    gTable.reset();
}

void WorkerTable::Add(pid_t pid)
{
    const size_t slots = gWorkerSlots.load();
    for (size_t i = 0; i < slots; ++i) {
        pid_t expected = 0;
        // Claims a slot only if it still holds 0. When all slots are taken the pid is not
        // recorded.
        if (gTable[i].compare_exchange_strong(expected, pid)) {
            return;
        }
    }
}

void WorkerTable::Remove(pid_t pid)
{
    const size_t slots = gWorkerSlots.load();
    for (size_t i = 0; i < slots; ++i) {
        pid_t expected = pid;
        if (gTable[i].compare_exchange_strong(expected, 0)) {
            return;
        }
    }
}

SignalsHeld::SignalsHeld()
{
    const sigset_t set = CaughtSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

SignalsHeld::~SignalsHeld()
{
    const sigset_t set = CaughtSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void ForkedChild()
{
    // A worker ends at once on either signal, whatever its parent does with them.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // Unblocked only after the default handling is back, so a signal that was held ends the child.
    const sigset_t set = CaughtSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace votrack
