// Lifecycle of the object-detection state and the output record.
#include "states/od_tracking_state.h"

#include "config/vo_tracking_config.h"
#include "kcf/tracker/vo_tracker.h"
#include "manager/state_singleton.h"
#include "states/state_output.h"
#include "utils/tk_utils.h"
#include "vo_log.h"

namespace Tracking {
namespace {

StateSingleton<OdTrackingState> g_OdTrackingState("g_OdTrackingState is null");

// Limits for the lowConfidence flag. The two count limits are exclusive: a count of exactly 20 or
// 10 does not raise it yet.
constexpr float kKcfLowConfidence = 0.15F;
constexpr float kAiLowConfidence = 0.6F;
constexpr float kDetectionWeakConfidence = 0.3F;
constexpr int32_t kDetectionWeakKeepCnt = 20;
constexpr float kSmartZoomWeakConfidence = 0.35F;
constexpr int32_t kSmartZoomWeakLostCnt = 10;

} // namespace

OdTrackingState::OdTrackingState()
{
    VO_LOGI("Enter:OdTrackingState()");
}

OdTrackingState::~OdTrackingState()
{
    // Only drops the pointers. Destroy is what returns the trackers and deletes the smoother, so
    // it has to run before DestroyInstance.
    VO_LOGI("Enter:~OdTrackingState()");
    mTrackerInput.aivContext.reset();
    mTrackerInput.imageData = nullptr;
    mFrameBuffer = nullptr;
    mConfig = nullptr;
    mKcfTracker = nullptr;
    mAiTracker = nullptr;
    mKalman = nullptr;
}

OdTrackingState *OdTrackingState::GetInstance()
{
    return g_OdTrackingState.Get();
}

void OdTrackingState::DestroyInstance()
{
    g_OdTrackingState.Destroy();
}

int OdTrackingState::Create(VoTrackingConfig *config)
{
    mConfig = config;
    // Settled once here: Run picks its mode by this flag and Destroy uses it to decide whether
    // there is an AI part to release.
    mIsAiTracking = config != nullptr && config->IsAiTracking();
    mKcfTracker = VoTracker::GetInstance();
    if (mKcfTracker == nullptr) {
        return -1;
    }
    if (!mIsAiTracking) {
        return 0;
    }
    // A failure here leaves the trackers already taken in place; the manager answers -1 with
    // Destroy, which returns those and skips null ones.
    return CreateAiTracking();
}

void OdTrackingState::Destroy()
{
    ReturnTracker<VoTracker>(mKcfTracker);
    if (mIsAiTracking) {
        DestroyAiTracking();
    }
}

// Goes back to searching while the trackers, the smoother and the configuration stay held, so the
// next target needs no new Create.
void OdTrackingState::ClearUp()
{
    mOdInitCnt = 0;
    mOdTrackingKeepCnt = 0;
    mSzLostCnt = 0;
    mTrackCnt = 0;
    mGlobalState = 0;
    mSceneChangeState = 0;
    mOdTrackingType = kSearching;
    mTrackLabel = kNoLabel;
    mTrackerState = kIdle;
    mStreamType = 0;
    mSzRoiPending = false;
}

void OdTrackingState::Run(TKParamOut &out)
{
    if (mIsAiTracking) {
        ProcessAitrackingMode();
    } else {
        ProcessKcfTrackingMode();
    }
    VO_LOGI("[TINY: 0/2, SVEY: 24], streamType = %u", static_cast<uint32_t>(mStreamType));
    // Read after the mode function, since EndRefusedTracking can end the tracking in there.
    if (mTrackerState == kIdle) {
        // The tracker refused the new target: nothing is tracked on this frame.
        WriteNoTarget(out);
        return;
    }
    PostProcessTrackingReult(out);
}

void OdTrackingState::PostProcessTrackingReult(TKParamOut &out) const
{
    // Smart zoom uses the stored margins, other tracking a tenth of the frame. At 1920x1080 that
    // is 192 and 108, so a box centre with x from 192 to 1728 and y from 108 to 972 is clear of
    // the border.
    int64_t marginX = mBorderMarginX;
    int64_t marginY = mBorderMarginY;
    if (mOdTrackingType != kSmartZoomTracking) {
        marginX = static_cast<uint32_t>(mFrameWidth) / 10U;
        marginY = static_cast<uint32_t>(mFrameHeight) / 10U;
    }
    // The bar follows the model that gave the confidence: 0.5 is low from the neural tracker but
    // not from the correlation filter.
    float threshold = (mModelRunState == kModelKcf || !mIsAiTracking) ? kKcfLowConfidence : kAiLowConfidence;
    bool lowConfidence = mConfidence < threshold;
    // A second, stricter look that matters only for the filter, as 0.6 already lies above both
    // weak limits. For example, a detection at 0.25 passes the 0.15 bar, yet is flagged once the
    // keep count reaches 21, unless it carries kMoonLabel.
    if (!lowConfidence) {
        if (mOdTrackingType == kDetectionTracking) {
            lowConfidence = mTrackLabel != kMoonLabel && mConfidence < kDetectionWeakConfidence &&
                            mOdTrackingKeepCnt > kDetectionWeakKeepCnt;
        } else if (mOdTrackingType == kSmartZoomTracking) {
            lowConfidence = mConfidence < kSmartZoomWeakConfidence && mSzLostCnt > kSmartZoomWeakLostCnt;
        }
    }
    // 64-bit: the host's margins may be anything.
    TKPoint centre = TkUtils::RectCenter(mTrackRect);
    bool nearBorder = centre.x < marginX || centre.y < marginY || centre.x > int64_t{mFrameWidth} - marginX ||
                      centre.y > int64_t{mFrameHeight} - marginY;

    out.rect = mTrackRect;
    if (mOdTrackingType == kSmartZoomTracking) {
        out.trackingType = TK_TRACKING_SMART_ZOOM;
    } else if (mOdTrackingType == kDetectionTracking) {
        out.trackingType = TK_TRACKING_DETECTION;
    } else {
        out.trackingType = TK_TRACKING_NONE;
    }
    out.label = mTrackLabel;
    out.confidence = mConfidence;
    out.predictNum = mPredictNum;
    // Copies the whole array whatever mPredictNum is, so no slot keeps a box from an earlier
    // result.
    for (int k = 0; k < TK_PREDICT_NUM; ++k) {
        out.predictRects[k] = mPredictRects[k];
    }
    out.trackingValid = 1;
    out.modelRunState = mModelRunState;
    out.imageWidth = mFrameWidth;
    out.imageHeight = mFrameHeight;
    out.trackCnt = mTrackCnt;
    out.nearBorder = nearBorder ? 1 : 0;
    out.lowConfidence = lowConfidence ? 1 : 0;
}

} // namespace Tracking
