// CreateVoTrackingAlgo with a watchdog, for tests that put a FIFO where the
// library reads a file: creation that waits on the FIFO is reported instead
// of hanging the test. Header-only and dependent on the public header alone,
// so host tests can use it too.
//
// The watched creation runs in a forked child rather than on a second thread:
// under qemu-user a thread the test starts can spin for ever, and the
// aarch64 suite runs there.
#ifndef TESTS_SUPPORT_CREATE_WATCHDOG_H
#define TESTS_SUPPORT_CREATE_WATCHDOG_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "vo_tracking.h"

// returned says whether a creation in a child process came back within ten
// seconds. If it did, the creation is done again here and its result returned
// (the caller's log captures and later calls see this one); if not, the child
// is killed and -1 returned. fifoPath is kept for the callers' sake: a child
// that hangs on it is killed, so no writer is needed.
inline int CreateWithWatchdog(const std::string &fifoPath, bool &returned)
{
    (void)fifoPath;
    returned = false;
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const int result = CreateVoTrackingAlgo();
        DestroyVoTrackingAlgo();
        _exit(result == 0 ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            returned = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!returned) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return CreateVoTrackingAlgo();
}

#endif // TESTS_SUPPORT_CREATE_WATCHDOG_H
