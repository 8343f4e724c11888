// Object-detection state: follows the main object among the host detector's
// results (type 2), or the detection locked for smart zoom (type 1). One class
// over a few sources: gating and target choice, smart zoom, running the
// trackers, and the box smoother.
#ifndef STATES_OD_TRACKING_STATE_H
#define STATES_OD_TRACKING_STATE_H

#include <cstdint>

#include "manager/tracking_state_base.h"
#include "states/detector_labels.h"
#include "tracker/tracker_common.h"
#include "utils/failure_run.h"

namespace Tracking {

class KalmanFilterTracker;

class OdTrackingState : public TrackingStateBase {
public:
    OdTrackingState();
    ~OdTrackingState() override;
    OdTrackingState(const OdTrackingState &) = delete;
    OdTrackingState &operator=(const OdTrackingState &) = delete;

    static OdTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;

private:
    friend struct OdTrackingStateTestAccess;

    enum : int32_t { kIdle = 0, kInitialise = 1, kTracking = 2 };
    enum : int32_t { kSearching = 0, kSmartZoomTracking = 1, kDetectionTracking = 2 };
    enum : int32_t { kModelKcf = 1, kModelAi = 2 };

    // Gating and target choice.
    void NoTrackingTypeProcess(const TKParamIn &in);
    void OdTrackerUpdateProcess(const TKParamIn &in);
    int ChooseMainObject(const TKParamIn &in, TKPoint ref, bool &found, int &count) const;
    bool OdInputFilter(AiDetectionLabel label, TKRect rect) const;
    bool JudgeOdTrackerReInit(const TKParamIn &in, TKPoint ref, int count);
    void TakeTarget(const TKObject &object);
    void StartTracking(int32_t trackingType);
    void StopTracking();

    // Smart zoom.
    bool SzRoiPreProcess(const TKParamIn &in);
    void SzTrackerUpdateProcess(const TKParamIn &in);
    bool SzRoiTrackingProcess(const TKParamIn &in, bool &found);
    void ReshapeTarget(const TKRect &roi);

    // Running the trackers.
    void ProcessKcfTrackingMode();
    void ProcessAitrackingMode();
    void ConfigModelStatus();
    void DecideModel();
    bool TrackerNeedUpdate() const;
    void PostProcessTrackingReult(TKParamOut &out) const;
    float CallTracker(TrackerBase *tracker, float (TrackerBase::*operation)(TrackerInput, TKRect &));
    void EndRefusedTracking();
    bool TargetOffFrame() const;

    // Box smoother and the neural tracker, present only when AI tracking is configured.
    int CreateAiTracking();
    void DestroyAiTracking();
    void KalmanInit();
    void KalmanUpdate();
    void KalmanPredict();
    TrackingPoint TrackCentre() const;
    TrackingPoint GlobalMotion(TrackingPoint centre);

    TKRect mTargetRect = {0, 0, 0, 0};
    AiDetectionLabel mTargetLabel = kNoLabel;
    bool mTargetUpdated = false;
    TrackerInput mTrackerInput;
    VoTrackingConfig *mConfig = nullptr;
    TrackerBase *mKcfTracker = nullptr;
    TrackerBase *mAiTracker = nullptr;
    uint8_t *mFrameBuffer = nullptr;
    bool mUseAiodBuffer = false;
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    int32_t mBorderMarginX = 0;
    int32_t mBorderMarginY = 0;
    TKRect mTrackRect = {0, 0, 0, 0};
    float mConfidence = 0.0F;
    int32_t mTrackLabel = kNoLabel;
    int32_t mTrackerState = kIdle;
    int32_t mModelRunState = kModelKcf;
    int32_t mOdTrackingType = kSearching;
    bool mSzRoiPending = false;
    int32_t mOdInitCnt = 0;
    int32_t mOdTrackingKeepCnt = 0;
    int32_t mSzLostCnt = 0;
    int32_t mTrackCnt = 0;
    int32_t mGlobalState = 0;
    int32_t mSceneChangeState = 0;
    float mHomography[9] = {};
    FailureRun mHomographyRun;
    KalmanFilterTracker *mKalman = nullptr;
    int32_t mAiTrackingFrameCnt = 0;
    float mAiConfidenceCnt = 0.0F;
    int32_t mPredictNum = 0;
    TKRect mPredictRects[TK_PREDICT_NUM] = {};
    bool mIsAiTracking = false;
    int32_t mStreamType = 0;
    bool mIsUseAiv = false;
    bool mAiHasTemplate = false;
    // No input selects the Dce variants; the branch is kept for a device that offers them.
    bool mIsUseDce = false;
};

} // namespace Tracking

#endif // STATES_OD_TRACKING_STATE_H
