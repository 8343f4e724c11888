// CreateVoTrackingAlgo with a watchdog, for tests that put a FIFO where the
// library reads a file: creation that waits on the FIFO is reported instead
// of hanging the test. Header-only and dependent on the public header alone,
// so host tests can use it too.
#ifndef TESTS_SUPPORT_CREATE_WATCHDOG_H
#define TESTS_SUPPORT_CREATE_WATCHDOG_H

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "vo_tracking.h"

// The result of CreateVoTrackingAlgo; returned says whether it came back
// within ten seconds. If it did not, a writer that opens and closes the FIFO
// at fifoPath (may be empty) lets the waiting reader see the end.
inline int CreateWithWatchdog(const std::string &fifoPath, bool &returned)
{
    auto created = std::async(std::launch::async, [] { return CreateVoTrackingAlgo(); });
    returned = created.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned && !fifoPath.empty()) {
        const int writer = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            close(writer);
        }
    }
    return created.get();
}

#endif // TESTS_SUPPORT_CREATE_WATCHDOG_H
