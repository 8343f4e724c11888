// Contract of a tracking mode: one singleton policy object per mode.
#ifndef MANAGER_TRACKING_STATE_BASE_H
#define MANAGER_TRACKING_STATE_BASE_H

#include "vo_tracking.h"

namespace Tracking {

class VoTrackingConfig;

class TrackingStateBase {
public:
    virtual ~TrackingStateBase() = default;
    // Keeps the configuration and takes the trackers the state needs; 0 or -1.
    virtual int Create(VoTrackingConfig *config) = 0;
    // Whether this state takes the frame; may advance the state's own machine.
    virtual bool NeedRun(const TKParamIn &in) = 0;
    // Copies from the frame everything Run needs.
    virtual void Prepare(const TKParamIn &in) = 0;
    virtual void Run(TKParamOut &out) = 0;
    // Forgets the current target and resets counters; the state stays created.
    virtual void ClearUp() = 0;
    // Returns the trackers taken in Create.
    virtual void Destroy() = 0;
};

// Returns a tracker reference a state's Create took with T::GetInstance(). A
// reference that Create could not obtain holds nothing to return.
template <typename T, typename Tracker> void ReturnTracker(Tracker *&tracker)
{
    if (tracker != nullptr) {
        T::DestroyInstance();
    }
    tracker = nullptr;
}

} // namespace Tracking

#endif // MANAGER_TRACKING_STATE_BASE_H
