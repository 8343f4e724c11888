// Drives a tracking state through frames the way the manager does.
#ifndef TESTS_STATES_STATE_FRAMES_H
#define TESTS_STATES_STATE_FRAMES_H

#include "manager/tracking_state_base.h"
#include "support/host_records.h"

namespace TestSupport {

// One frame: NeedRun, then Prepare and Run when the state takes it; whether it did.
inline bool RunStateFrame(Tracking::TrackingStateBase &state, const TKParamIn &in, TKParamOut &out)
{
    if (!state.NeedRun(in)) {
        return false;
    }
    state.Prepare(in);
    state.Run(out);
    return true;
}

// Runs frames until the state declines, at most limit; the number it took.
inline int FramesUntilDecline(Tracking::TrackingStateBase &state, const TKParamIn &in, int limit)
{
    TKParamOut out = MarkedOutput();
    int frames = 0;
    while (frames < limit && RunStateFrame(state, in, out)) {
        ++frames;
    }
    return frames;
}

} // namespace TestSupport

#endif // TESTS_STATES_STATE_FRAMES_H
