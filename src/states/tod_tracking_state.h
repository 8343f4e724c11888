// Touch state: follows the object the user touched with the correlation filter.
#ifndef STATES_TOD_TRACKING_STATE_H
#define STATES_TOD_TRACKING_STATE_H

#include <cstdint>

#include "manager/tracking_state_base.h"
#include "states/tod_keep_colour.h"
#include "states/tod_keep_rule.h"
#include "tracker/tracker_common.h"

namespace Tracking {

class TodTrackingState : public TrackingStateBase {
public:
    TodTrackingState();
    ~TodTrackingState() override;

    static TodTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;

    float Padding() const { return mTrackerInput.padding; }
    int32_t KeepCnt() const { return mKeepCnt; }

private:
    friend struct TodTrackingStateTestAccess;

    enum : int32_t { kIdle = 0, kInitialise = 1, kTracking = 2 };

    void TrackerUpdateProcess(const TKParamIn &in);
    // The default confidence rules on the previous frame's result; logs the rule that ends tracking.
    bool Confident() const;
    bool IsNewTouch(const TKParamIn &in) const;
    // The keep configuration's parts of the frame; see TodKeepRule.
    bool KeepTracking() const;
    void KeepPrepareTarget(const TKParamIn &in);
    // Judges this frame's peak; whether its box is reported.
    bool KeepReports(const TKRect &rect);

    // The box as the host sent it, held from NeedRun until Prepare copies it to mTrackRect, which
    // is passed to the tracker by reference.
    TKRect mTouchRect = {0, 0, 0, 0};
    TrackerInput mTrackerInput;
    TKRect mTrackRect = {0, 0, 0, 0};
    float mConfidence = 0.0F;
    VoTrackingConfig *mConfig = nullptr;
    TrackerBase *mTracker = nullptr;
    int32_t mTrackerState = kIdle;
    // Unconfirmed frames in a row, also passed to the tracker as keepCnt.
    int32_t mKeepCnt = 0;
    // Starting at 0 means a first touch with id 0 does not count as new.
    int32_t mLastTouchId = 0;
    float mLastZoomRatio = 1.0F;
    int32_t mTrackCnt = 0;

    // Keep configuration only.
    TodKeepRule mKeepRule;
    TodKeepColour mKeepColour;
    float mKeepColourSimilarity = 1.0F;
    float mKeepLookSimilarity = 1.0F;
    float mKeepShape = 1.0F;
};

} // namespace Tracking

#endif // STATES_TOD_TRACKING_STATE_H
