#include "states/saliency_tracking_state.h"

#include "ai/saliency_tracker.h"
#include "config/vo_tracking_config.h"
#include "manager/state_singleton.h"
#include "states/detector_labels.h"
#include "states/state_output.h"
#include "utils/tk_utils.h"
#include "vo_log.h"

namespace Tracking {
namespace {

StateSingleton<SaliencyTrackingState> g_saliencyTrackingState("g_saliencyTrackingState is null");

constexpr float kRetargetIou = 0.5F;
// The tracker's raw scores: above this the frame counts as confident.
constexpr float kConfidentScore = 3.0F;
// The count must exceed this: 60 low frames raise it from 0 to 60, and the next one ends tracking.
constexpr int32_t kMaxLowConfidenceFrames = 59;

} // namespace

SaliencyTrackingState::SaliencyTrackingState()
{
    VO_LOGI("Enter:SaliencyTrackingState()");
}

SaliencyTrackingState::~SaliencyTrackingState()
{
    // Nothing is deleted here: the tracker is a shared instance that Destroy hands back, and the
    // configuration came from the caller of Create. Only this object's reference on the context is
    // released.
    VO_LOGI("Enter:~SaliencyTrackingState()");
    mConfig = nullptr;
    mSaliencyTracker = nullptr;
    mTrackerInput.aivContext.reset();
}

SaliencyTrackingState *SaliencyTrackingState::GetInstance()
{
    return g_saliencyTrackingState.Get();
}

void SaliencyTrackingState::DestroyInstance()
{
    g_saliencyTrackingState.Destroy();
}

int SaliencyTrackingState::Create(VoTrackingConfig *config)
{
    mConfig = config;
    // The network is most of the memory the library takes: switched off,
    // the state never runs and the model is not loaded.
    if (config == nullptr || config->GetSaliencyTrackingEnable() == 0) {
        mSaliencyTracker = nullptr;
        return 0;
    }
    mSaliencyTracker = SaliencyTracker::GetInstance();
    return mSaliencyTracker != nullptr ? 0 : -1;
}

void SaliencyTrackingState::Destroy()
{
    ReturnTracker<SaliencyTracker>(mSaliencyTracker);
}

// Returns true when tracking should start or restart on the region stored in mTargetRect. It can
// also end tracking itself by setting kIdle, so a false result does not mean that the state is
// unchanged.
bool SaliencyTrackingState::CheckSaliencyMessage(const TKParamIn &in)
{
    if (in.odInfoValid == 0) {
        VO_LOGI("odInfo invalid");
        return false;
    }
    const TKObject *chosen = nullptr;
    float bestScore = 0.0F;
    int count = TkUtils::ValidObjectCount(in);
    for (int i = 0; i < count; ++i) {
        const TKObject &object = in.objects[i];
        if (object.label != kSalientLabel) {
            continue;
        }
        // A negative size is as unusable as none.
        if (object.rect.width <= 0 || object.rect.height <= 0) {
            if (mTrackerState != kIdle) {
                VO_LOGI("saliency tracking ends by the empty-region rule: object %d of label %d is %dx%d", i,
                        object.label, object.rect.width, object.rect.height);
            }
            // One empty salient region ends the check at once, even if an earlier object in the
            // list was usable.
            mTrackerState = kIdle;
            return false;
        }
        // A score must be above 0 to be chosen, and on a tie the earlier object stays.
        if (object.score > bestScore) {
            bestScore = object.score;
            chosen = &object;
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    mTargetRect = chosen->rect;
    if (mTrackerState != kTracking) {
        return true;
    }
    if (mStreamType == in.streamType) {
        // Two 100x100 boxes shifted by 40 pixels overlap by about 0.43 and cause a restart;
        // shifted by 30 they reach about 0.54 and the tracker carries on.
        float iou = TkUtils::GetRectIou(mTargetRect, mTrackRect);
        if (iou < kRetargetIou) {
            VO_LOGI("saliency tracking restarts by the new-region rule: iou=%f < %f", iou, kRetargetIou);
        }
        return iou < kRetargetIou;
    }
    VO_LOGI("streamType invalid, curr_last[%u, %u], tracker exit", mStreamType, in.streamType);
    mTrackerState = kIdle;
    return false;
}

// A frame or a target the tracker would refuse is not taken: the frame goes
// on to the states after this one, and tracking ends.
bool SaliencyTrackingState::TrackerTakes(const TKParamIn &in)
{
    enum : int { kFrameRefused = 1, kTargetRefused = 2 };
    if (!SaliencyTracker::TakesFrame(in.width, in.height)) {
        if (mRefusals.Failed(kFrameRefused)) {
            VO_LOGW("saliency tracking ends by the frame rule: the %dx%d frame is not of even sides up to %d", in.width,
                    in.height, SaliencyTracker::kMaxFrameSide);
        }
        return false;
    }
    if (mTrackerState == kInitialise && !SaliencyTracker::TakesTarget(mTargetRect, in.width, in.height)) {
        if (mRefusals.Failed(kTargetRefused)) {
            VO_LOGI("saliency tracking ends by the refused-box rule: roi[%d, %d, %d, %d] leaves no template in the "
                    "%dx%d frame",
                    mTargetRect.x, mTargetRect.y, mTargetRect.width, mTargetRect.height, in.width, in.height);
        }
        return false;
    }
    mRefusals.Cleared();
    return true;
}

bool SaliencyTrackingState::NeedRun(const TKParamIn &in)
{
    if (mConfig == nullptr || mConfig->GetSaliencyTrackingEnable() == 0 || mSaliencyTracker == nullptr) {
        return false;
    }
    switch (mTrackerState) {
        case kIdle:
            if (CheckSaliencyMessage(in)) {
                mTrackerState = kInitialise;
            }
            break;
        case kInitialise:
            mTrackerState = kTracking;
            mKeepCnt = 0;
            break;
        case kTracking:
            if (CheckSaliencyMessage(in)) {
                mTrackerState = kInitialise;
            } else if (mConfidence > kConfidentScore) {
                mKeepCnt = 0;
            } else if (mKeepCnt > kMaxLowConfidenceFrames) {
                VO_LOGI("saliency tracking ends by the score rule: conf=%f <= %f for %d frames", mConfidence,
                        kConfidentScore, mKeepCnt + 1);
                mTrackerState = kIdle;
            } else {
                ++mKeepCnt;
            }
            break;
        default:
            VO_LOGE("error mTrackerState=%d!", mTrackerState);
            mTrackerState = kIdle;
            break;
    }
    if (mTrackerState != kIdle && !TrackerTakes(in)) {
        mTrackerState = kIdle;
    }
    return mTrackerState != kIdle;
}

void SaliencyTrackingState::Prepare(const TKParamIn &in)
{
    mTrackerInput.width = in.width;
    mTrackerInput.height = in.height;
    mTrackerInput.imageData = in.imageData;
    mTrackerInput.keepCnt = mKeepCnt;
    mTrackerInput.rotateAngle = in.rotateAngle;
    mUseAiodBuffer = false;
    mFrameBuffer = in.imageData;
    if (mTrackerState != kInitialise) {
        return;
    }
    mTrackRect = mTargetRect;
    // Remembered so that a later report from another stream ends tracking instead of being
    // compared with a box from this one.
    mStreamType = in.streamType;
    if (in.aiodBuffer != nullptr && in.aiodWidth == in.width && in.aiodHeight == in.height) {
        mTrackerInput.imageData = in.aiodBuffer;
        mUseAiodBuffer = true;
        VO_LOGI("use AIOD buffer to init Tracker");
    }
}

void SaliencyTrackingState::Run(TKParamOut &out)
{
    if (mTrackerState == kTracking) {
        ++mTrackCnt;
        mConfidence = mSaliencyTracker->Update(mTrackerInput, mTrackRect);
    } else if (mTrackerState == kInitialise) {
        mTrackCnt = 1;
        mConfidence = mSaliencyTracker->Init(mTrackerInput, mTrackRect);
        if (InitRefused(mConfidence)) {
            // The tracker refused the frame: nothing to follow, and the next
            // frame starts over from the detector's report.
            VO_LOGI("saliency tracking ends by the refused-box rule: roi[%d, %d, %d, %d] refused by the tracker on the "
                    "%dx%d frame",
                    mTrackRect.x, mTrackRect.y, mTrackRect.width, mTrackRect.height, mTrackerInput.width,
                    mTrackerInput.height);
            mTrackerState = kIdle;
            mTrackRect = TKRect{0, 0, 0, 0};
            mConfidence = 0.0F;
            WriteNoTarget(out);
            return;
        }
        if (mUseAiodBuffer && mFrameBuffer != nullptr) {
            // Template from the detector's copy, first search on the frame itself.
            mTrackerInput.imageData = mFrameBuffer;
            mConfidence = mSaliencyTracker->InitThenUpdate(mTrackerInput, mTrackRect);
        }
    }
    VO_LOGI("saliency tracking: streamType=%u, keepcnt=%d, trackCnt=%d, conf=%f, roi[%d, %d, %d, %d]", mStreamType,
            mKeepCnt, mTrackCnt, mConfidence, mTrackRect.x, mTrackRect.y, mTrackRect.width, mTrackRect.height);

    int32_t width = mTrackerInput.width;
    int32_t height = mTrackerInput.height;
    int32_t marginX = width / 20;
    int32_t marginY = height / 20;
    TKPoint centre = TkUtils::RectCenter(mTrackRect);
    bool nearBorder =
        mTrackRect.width >= 1 && mTrackRect.height >= 1 &&
        (centre.x < marginX || centre.y < marginY || centre.x > width - marginX || centre.y > height - marginY);
    out.nearBorder = nearBorder ? 1 : 0;
    out.lowConfidence = (mConfidence < kConfidentScore && mKeepCnt > kMaxLowConfidenceFrames) ? 1 : 0;
    out.trackCnt = mTrackCnt;
    if (!(mConfidence > 0.0F) && mTrackRect.width > 0 && mTrackRect.height > 0) {
        // The tracker refused the frame: the box it left is not where the
        // region is now. Finding nothing leaves an empty box, which the
        // manager refuses as a result.
        out.nearBorder = 0;
        WriteNoTarget(out);
        return;
    }
    if (nearBorder && mKeepCnt <= kMaxLowConfidenceFrames) {
        // A confident region at the border is not shown: the frame reports no
        // target, as a box without size could be no valid result.
        out.nearBorder = 0;
        WriteNoTarget(out);
        return;
    }
    out.rect = mTrackRect;
    out.confidence = mConfidence;
    out.trackingType = TK_TRACKING_SALIENCY;
    out.label = kSalientLabel;
    out.trackingValid = 1;
    out.imageWidth = width;
    out.imageHeight = height;
}

void SaliencyTrackingState::ClearUp()
{
    // The old box and confidence may stay, because the next initialisation replaces both before
    // the tracking branch of NeedRun reads them.
    mTrackerState = kIdle;
    mTrackCnt = 0;
    mStreamType = 0;
}

} // namespace Tracking
