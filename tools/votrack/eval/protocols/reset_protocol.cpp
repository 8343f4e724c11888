/*
 * Decides frame by frame whether a tracker starts, steps or sits out, with Next setting the
 * current frame and Scored judging it.
 */
#include "eval/protocols/reset_protocol.h"

namespace votrack {

ResetRun::Action ResetRun::Next(int frameNumber, bool truthUsable)
{
    mFrame = frameNumber;
    if (mRunning) {
        return Action::Step;
    }
    if (frameNumber >= mRestartAt && truthUsable) {
        mRunning = true;
        return Action::Start;
    }
    return Action::Skip;
}

void ResetRun::Scored(double overlap, bool tracking, bool present)
{
    if (!mRunning || !present) {
        return;
    }
    // Written as a negation so a NaN overlap also fails. A failure on frame 10 allows a restart
    // from 15.
    if (!(overlap > 0.0) || !tracking) {
        ++mFailures;
        mRunning = false;
        mRestartAt = mFrame + kRestartDelay;
        return;
    }
    ++mTrackedFrames;
    mOverlapSum += overlap;
}

} // namespace votrack
