// CreateVoTrackingAlgo with a watchdog, for tests that put a FIFO where the
// library reads a file: creation that waits on the FIFO is reported instead
// of hanging the test. Header-only and dependent on the public header alone,
// so host tests can use it too.
//
// The watchdog is an alarm on the calling thread, not a second thread or a
// forked child: under the qemu-user that runs the aarch64 suite, neither a
// thread nor a child of the test gets to run. The alarm's handler is
// installed without SA_RESTART, so an open that blocks on the FIFO returns
// EINTR and the creation comes back.
#ifndef TESTS_SUPPORT_CREATE_WATCHDOG_H
#define TESTS_SUPPORT_CREATE_WATCHDOG_H

#include <signal.h>
#include <unistd.h>

#include "vo_tracking.h"

namespace create_watchdog {
inline volatile sig_atomic_t g_fired = 0;
inline void OnAlarm(int)
{
    g_fired = 1;
}
} // namespace create_watchdog

// The result of CreateVoTrackingAlgo; returned says whether it came back
// within ten seconds without the alarm's help. The alarm needs no writer of
// the FIFO to end a wait on it.
inline int CreateWithWatchdog(bool &returned)
{
    struct sigaction alarmAction {};
    alarmAction.sa_handler = create_watchdog::OnAlarm;
    sigemptyset(&alarmAction.sa_mask);
    alarmAction.sa_flags = 0;
    struct sigaction previous {};
    sigaction(SIGALRM, &alarmAction, &previous);
    create_watchdog::g_fired = 0;
    alarm(10);
    const int result = CreateVoTrackingAlgo();
    alarm(0);
    sigaction(SIGALRM, &previous, nullptr);
    returned = create_watchdog::g_fired == 0;
    return result;
}

#endif // TESTS_SUPPORT_CREATE_WATCHDOG_H
