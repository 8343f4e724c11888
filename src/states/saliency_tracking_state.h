// Saliency state: follows the salient region (label 25) the host's detector
// reports, with the saliency tracker, re-targeting when the detector reports
// one elsewhere.
#ifndef STATES_SALIENCY_TRACKING_STATE_H
#define STATES_SALIENCY_TRACKING_STATE_H

#include <cstdint>

#include "manager/tracking_state_base.h"
#include "tracker/tracker_common.h"
#include "utils/failure_run.h"

namespace Tracking {

class SaliencyTrackingState : public TrackingStateBase {
public:
    SaliencyTrackingState();
    ~SaliencyTrackingState() override;

    static SaliencyTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;

    // Picks the salient object of this frame into the target; true when
    // tracking should (re)start on it.
    bool CheckSaliencyMessage(const TKParamIn &in);

private:
    friend struct SaliencyTrackingStateTestAccess;

    enum : int32_t { kIdle = 0, kInitialise = 1, kTracking = 2 };

    bool TrackerTakes(const TKParamIn &in);

    bool mUseAiodBuffer = false;
    uint8_t *mFrameBuffer = nullptr;
    TKRect mTargetRect = {0, 0, 0, 0};
    TrackerInput mTrackerInput;
    TKRect mTrackRect = {0, 0, 0, 0};
    float mConfidence = 0.0F;
    VoTrackingConfig *mConfig = nullptr;
    TrackerBase *mSaliencyTracker = nullptr;
    int32_t mTrackerState = kIdle;
    int32_t mKeepCnt = 0;
    int32_t mTrackCnt = 0;
    uint32_t mStreamType = 0;
    FailureRun mRefusals;
};

} // namespace Tracking

#endif // STATES_SALIENCY_TRACKING_STATE_H
