// Picks one tracking state per frame by priority and runs it.
#ifndef MANAGER_TRACKING_MANAGER_H
#define MANAGER_TRACKING_MANAGER_H

#include "manager/tracking_state_base.h"
#include "vo_tracking.h"

namespace Tracking {

class VoTrackingConfig;

class TrackingManager {
public:
    TrackingManager();
    ~TrackingManager();
    TrackingManager(const TrackingManager &) = delete;
    TrackingManager &operator=(const TrackingManager &) = delete;

    int Create();
    void Process(const TKParamIn &in, TKParamOut &out);
    void ClearUp();
    void Destroy();

    const VoTrackingConfig *Config() const { return mConfig; }
    const TrackingStateBase *CurrentState() const { return mCurrentState; }

private:
    VoTrackingConfig *mConfig;
    TrackingStateBase *mCurrentState;
};

} // namespace Tracking

#endif // MANAGER_TRACKING_MANAGER_H
