// CreateVoTrackingAlgo with a watchdog, for tests that put a FIFO where the
// library reads a file: creation that waits on the FIFO is reported instead
// of hanging the test. Header-only and dependent on the public header alone,
// so host tests can use it too.
#ifndef TESTS_SUPPORT_CREATE_WATCHDOG_H
#define TESTS_SUPPORT_CREATE_WATCHDOG_H

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "vo_tracking.h"

namespace CreateWatchdog {
inline char g_fifo[4096];
inline volatile sig_atomic_t g_fired = 0;

// Opening and closing a writer lets a reader blocked in open() on the FIFO go
// on; without SA_RESTART the interrupted call then fails with EINTR.
inline void OnAlarm(int)
{
    g_fired = 1;
    if (g_fifo[0] != '\0') {
        const int writer = open(g_fifo, O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            close(writer);
        }
    }
}
} // namespace CreateWatchdog

// The result of CreateVoTrackingAlgo; returned says whether it came back
// within ten seconds. If it did not, a writer that opens and closes the FIFO
// at fifoPath (may be empty) lets the waiting reader see the end.
// An alarm, not a second thread: under qemu-user (the aarch64 suite) a
// thread's start or a timed wait on a future never comes back.
inline int CreateWithWatchdog(const std::string &fifoPath, bool &returned)
{
    std::strncpy(CreateWatchdog::g_fifo, fifoPath.c_str(), sizeof CreateWatchdog::g_fifo - 1);
    CreateWatchdog::g_fired = 0;
    struct sigaction action {};
    action.sa_handler = CreateWatchdog::OnAlarm;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGALRM, &action, &previous);
    alarm(10);
    const int result = CreateVoTrackingAlgo();
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    returned = CreateWatchdog::g_fired == 0;
    return result;
}

#endif // TESTS_SUPPORT_CREATE_WATCHDOG_H
