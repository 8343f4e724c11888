// SIGINT and SIGTERM while an evaluation runs. Instead of ending the process
// at once (which left its worker processes running and its partial results
// unnamed), a signal is noted and handed on to every worker process; the
// run stops starting new work, waits for its workers and reports where its
// partial results are.
#ifndef VOTRACK_INTERRUPT_H
#define VOTRACK_INTERRUPT_H

#include "common/error.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace votrack {

// The run was stopped by `Signal()`; main() exits with 128 + that signal.
class Interrupted : public Error {
public:
    Interrupted(int signal, const std::string &message) : Error(message), mSignal(signal) {}
    int Signal() const { return mSignal; }

private:
    int mSignal;
};

// "SIGINT", "SIGTERM".
std::string SignalName(int signal);

// While it lives, SIGINT and SIGTERM are caught; the previous handling comes
// back when it goes. One at a time.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope &) = delete;
    InterruptScope &operator=(const InterruptScope &) = delete;
};

// The signal caught in the current scope, 0 for none.
int InterruptSignal();

// The worker processes a caught signal is handed on to: `slots` at most at
// once (the table is made before the first fork, so the handler never
// allocates). A slot holds 0 when free.
class WorkerTable {
public:
    explicit WorkerTable(size_t slots);
    ~WorkerTable();
    WorkerTable(const WorkerTable &) = delete;
    WorkerTable &operator=(const WorkerTable &) = delete;

    void Add(pid_t pid);
    void Remove(pid_t pid);
};

// Around fork(): the caught signals wait while the child is set up and the
// parent notes its pid; ForkedChild() gives the child the default handling
// back, so a signal ends a worker at once.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;
};
void ForkedChild();

} // namespace votrack

#endif // VOTRACK_INTERRUPT_H
