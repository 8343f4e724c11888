// The time of one call, by the wall clock and by the calling thread's CPU
// clock. With more workers than cores, or other work on the machine, the
// wall-clock time counts the time the thread waited for a core; the CPU
// time counts only the time it ran, so it stays comparable between runs.
#ifndef VOTRACK_CALL_TIMER_H
#define VOTRACK_CALL_TIMER_H

#include <time.h>

#include <chrono>

namespace votrack {

struct CallTime {
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

class CallTimer {
public:
    CallTimer() : mWall(std::chrono::steady_clock::now()), mCpu(ThreadCpuMs()) {}

    CallTime Elapsed() const
    {
        const double cpu = ThreadCpuMs();
        return CallTime{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mWall).count(),
                        cpu - mCpu};
    }

private:
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
    }

    std::chrono::steady_clock::time_point mWall;
    double mCpu;
};

} // namespace votrack

#endif // VOTRACK_CALL_TIMER_H
