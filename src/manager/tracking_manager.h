// Picks one tracking state per frame by priority and runs it.
#ifndef MANAGER_TRACKING_MANAGER_H
#define MANAGER_TRACKING_MANAGER_H

#include "manager/state_table.h"
#include "manager/tracking_state_base.h"
#include "utils/failure_run.h"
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
    void NoteObjectCount(const TKParamIn &in);
    void RefuseUnusableResult(const TKParamIn &in, TKParamOut &out);

    VoTrackingConfig *mConfig;
    TrackingStateBase *mCurrentState;
    // Failures that repeat on every frame are logged once per run.
    FailureRun mMissingState[kTrackingStateNum];
    FailureRun mObjectCountRun;
    FailureRun mResultRun;
};

} // namespace Tracking

#endif // MANAGER_TRACKING_MANAGER_H
