// Motion state: passes on the moving-object box the host computed.
#ifndef STATES_MD_TRACKING_STATE_H
#define STATES_MD_TRACKING_STATE_H

#include <cstdint>

#include "manager/tracking_state_base.h"
#include "tracker/tracker_common.h"

namespace Tracking {

class MdTrackingState : public TrackingStateBase {
public:
    MdTrackingState();
    ~MdTrackingState() override;

    static MdTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;

private:
    VoTrackingConfig *mConfig = nullptr;
    TrackerBase *mTracker = nullptr; // held so the shared tracker outlives motion spells; never called
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    TKRect mMotionRect = {0, 0, 0, 0};
    int32_t mTrackerState = 0;
    int32_t mTrackCnt = 0;
};

} // namespace Tracking

#endif // STATES_MD_TRACKING_STATE_H
