// Keeps a failure that repeats frame after frame to one log line: the first
// frame of a run of identical failures is told, the repeats only counted, and
// the count is told when the run ends.
#ifndef UTILS_FAILURE_RUN_H
#define UTILS_FAILURE_RUN_H

#include <cstdint>

namespace Tracking {

class FailureRun {
public:
    // A failure of this kind now: true when it starts a run and is to be logged.
    bool Failed(int kind)
    {
        const bool starts = mCount == 0 || kind != mKind;
        mKind = kind;
        ++mCount;
        return starts;
    }

    // No failure now: the failures since the last success, of whatever kind;
    // 0 when there were none.
    int64_t Cleared()
    {
        const int64_t ended = mCount;
        mCount = 0;
        return ended;
    }

private:
    int mKind = 0;
    int64_t mCount = 0;
};

// A FailureRun for failures that can come many times within a frame: the run
// ends with the first frame that has none.
class FrameFailureRun {
public:
    // A failure of this kind now: true when it starts a run and is to be logged.
    bool Failed(int kind)
    {
        mFailedThisFrame = true;
        return mRun.Failed(kind);
    }

    // At the end of a frame: the failures of the run this frame ended, 0 while
    // the run goes on or when there was none.
    int64_t EndFrame()
    {
        if (mFailedThisFrame) {
            mFailedThisFrame = false;
            return 0;
        }
        return mRun.Cleared();
    }

private:
    FailureRun mRun;
    bool mFailedThisFrame = false;
};

} // namespace Tracking

#endif // UTILS_FAILURE_RUN_H
