// Object-detection state: running the trackers in the KCF-only and the
// AI-configured way, the model state machine and the skip rule for steady frames.
#include "states/od_tracking_state.h"
#include "utils/tk_utils.h"
#include "vo_log.h"

namespace Tracking {
namespace {

using TrackerOperation = float (TrackerBase::*)(TrackerInput, TKRect &);

// The three filter operations for one kind of input. The KCF-only way picks one row per frame, so
// its steps are written once; the AI way calls the plain operations directly.
struct KcfVariant {
    TrackerOperation init;
    TrackerOperation initThenUpdate;
    TrackerOperation update;
};

constexpr KcfVariant kPlain = {&TrackerBase::Init, &TrackerBase::InitThenUpdate, &TrackerBase::Update};
constexpr KcfVariant kAiv = {&TrackerBase::InitAiv, &TrackerBase::InitThenUpdateAiv, &TrackerBase::UpdateAiv};
constexpr KcfVariant kDce = {&TrackerBase::InitDce, &TrackerBase::InitThenUpdateDce, &TrackerBase::UpdateDce};

constexpr float kAiTakeOverConfidence = 0.4F;
// The neural tracker's turn ends at whichever limit is passed first. At a steady score of 1.0 the
// sum passes 28.5 after 29 updates; at 0.9 it is only about 27.9 after 31 updates, and the frame
// limit ends the turn.
constexpr int32_t kAiMaxFrames = 30;
constexpr float kAiMaxConfidenceSum = 28.5F;
constexpr float kSteadyIou = 0.85F;

} // namespace

// A target off the frame (a lock on a detection there, a reshape that moved
// it out) has nothing to learn: refused as a tracker refuses a box it cannot
// hold, without touching the trackers' models.
bool OdTrackingState::TargetOffFrame() const
{
    return !TkUtils::OverlapsFrame(mTrackRect, mFrameWidth, mFrameHeight);
}

// The operation gets mTrackRect by reference and may move it in place, and its score replaces
// mConfidence. The score is also returned so that a caller can test for refusal in the same
// expression.
float OdTrackingState::CallTracker(TrackerBase *tracker, TrackerOperation operation)
{
    mConfidence = (tracker->*operation)(mTrackerInput, mTrackRect);
    return mConfidence;
}

void OdTrackingState::EndRefusedTracking()
{
    VO_LOGI("Od Tracking ends by the refused-box rule: roi[%d, %d, %d, %d] %s the %dx%d frame", mTrackRect.x,
            mTrackRect.y, mTrackRect.width, mTrackRect.height, TargetOffFrame() ? "off" : "refused by the tracker on",
            mFrameWidth, mFrameHeight);
    VO_LOGW("Od Tracking: target roi[%d, %d, %d, %d] refused, tracking ends", mTrackRect.x, mTrackRect.y,
            mTrackRect.width, mTrackRect.height);
    // Replaces the refusing score, so that it is not read later as a confidence.
    mConfidence = 0.0F;
    mTrackCnt = 0;
    mOdInitCnt = 0;
    StopTracking();
}

// Learns the target on the initialise frame and follows it on later ones. When TrackerNeedUpdate
// says no, the last box and score are reported again, yet the frame still counts.
void OdTrackingState::ProcessKcfTrackingMode()
{
    VO_LOGI("isUseAiv = %d", mIsUseAiv ? 1 : -1);
    VO_LOGI("isUseDce = %d", mIsUseDce ? 1 : -1);
    // If both flags are set, the Aiv row wins.
    const KcfVariant &variant = mIsUseAiv ? kAiv : (mIsUseDce ? kDce : kPlain);
    if (mTrackerState == kInitialise) {
        mTrackCnt = 1;
        // The frame test must stand first: the short circuit keeps the filter from being called
        // with a box that lies off the frame.
        if (TargetOffFrame() || InitRefused(CallTracker(mKcfTracker, variant.init))) {
            EndRefusedTracking();
            return;
        }
        // Init just learnt the target from the detector's buffer; carry on in the preview frame.
        if (mUseAiodBuffer && mFrameBuffer != nullptr) {
            mTrackerInput.imageData = mFrameBuffer;
            CallTracker(mKcfTracker, variant.initThenUpdate);
        }
    } else if (mTrackerState == kTracking) {
        ++mTrackCnt;
        if (TrackerNeedUpdate()) {
            CallTracker(mKcfTracker, variant.update);
        }
    }
}

// Both trackers learn the target on the initialise frame, but the filter starts. A refusal by the
// filter ends tracking, while one by the neural tracker only rules out a later takeover.
void OdTrackingState::ProcessAitrackingMode()
{
    if (mTrackerState == kInitialise) {
        mTrackCnt = 1;
        mModelRunState = kModelKcf;
        if (TargetOffFrame()) {
            EndRefusedTracking();
            return;
        }
        // Without a template the neural tracker has nothing to take over with.
        mAiHasTemplate = !InitRefused(CallTracker(mAiTracker, &TrackerBase::Init));
        // Runs after the neural Init, so mConfidence ends up as the score of the filter, the model
        // now in charge.
        if (InitRefused(CallTracker(mKcfTracker, &TrackerBase::Init))) {
            EndRefusedTracking();
            return;
        }
        // The neural tracker keeps the template taken from the detector's buffer.
        if (mUseAiodBuffer && mFrameBuffer != nullptr) {
            mTrackerInput.imageData = mFrameBuffer;
            CallTracker(mKcfTracker, &TrackerBase::InitThenUpdate);
        }
        // Comes after the tracker calls because each of them may still change mTrackRect.
        KalmanInit();
    } else if (mTrackerState == kTracking) {
        ++mTrackCnt;
        // A skipped frame also leaves out the model choice and the smoother's update, so it does
        // not use up the neural tracker's turn.
        if (!TrackerNeedUpdate()) {
            return;
        }
        // Judges by the score left from earlier frames, before this frame's update; a switch takes
        // effect in ConfigModelStatus on the same frame.
        DecideModel();
        VO_LOGI("current model: [1: KCF, 2:AI], mModelRunState = %d, mGlobalState = %d, mSceneChangeState = "
                "%d,mAiTrackingFrameCnt = %d, mAiConfidenceCnt = %f, mConfidence = %f",
                mModelRunState, mGlobalState, mSceneChangeState, mAiTrackingFrameCnt, mAiConfidenceCnt, mConfidence);
        ConfigModelStatus();
        KalmanUpdate();
    }
}

void OdTrackingState::DecideModel()
{
    const bool aiLabel = mTrackLabel >= kAiTakeOverFirstLabel && mTrackLabel <= kAiTakeOverLastLabel;
    const bool unsteady = mSceneChangeState == 1 || mGlobalState == 0;
    if (mModelRunState == kModelKcf && mConfidence < kAiTakeOverConfidence && aiLabel && unsteady && mAiHasTemplate) {
        VO_LOGI("Od Tracking: the neural tracker takes over by the takeover rule: conf=%f < %f, label=%d, "
                "sceneChangeState=%d, globalState=%d",
                mConfidence, kAiTakeOverConfidence, mTrackLabel, mSceneChangeState, mGlobalState);
        mModelRunState = kModelAi;
        mAiTrackingFrameCnt = 0;
        mAiConfidenceCnt = 0.0F;
    } else if (mModelRunState == kModelAi &&
               (mAiTrackingFrameCnt > kAiMaxFrames || mAiConfidenceCnt > kAiMaxConfidenceSum)) {
        VO_LOGI("Od Tracking: the correlation filter takes back by the handback rule: frames=%d (limit %d), "
                "confidence sum=%f (limit %f)",
                mAiTrackingFrameCnt, kAiMaxFrames, mAiConfidenceCnt, kAiMaxConfidenceSum);
        mModelRunState = kModelKcf;
        // The filter's window is where the filter lost the target; it takes up the neural tracker's box.
        mKcfTracker->Recentre(mTrackRect);
    }
}

void OdTrackingState::ConfigModelStatus()
{
    if (mModelRunState == kModelAi) {
        CallTracker(mAiTracker, &TrackerBase::Update);
        mAiConfidenceCnt += mConfidence;
        ++mAiTrackingFrameCnt;
    } else if (mModelRunState == kModelKcf) {
        if (mTrackCnt % 2 != 0 || mGlobalState != 1) {
            CallTracker(mKcfTracker, &TrackerBase::Update);
        } else {
            // Every other steady frame the smoother's one-step prediction
            // stands in for the filter, and the filter goes on from there.
            mTrackRect = mPredictRects[0];
            mKcfTracker->Recentre(mTrackRect);
        }
    } else {
        VO_LOGE("%s() error: wrong model status %d", "ConfigModelStatus", mModelRunState);
    }
}

// Decides whether a frame is worth a tracker run. ClearUp leaves mGlobalState at 0, which answers
// yes, so skipping starts only once the state has become 1 or 2 and no scene change is noted.
bool OdTrackingState::TrackerNeedUpdate() const
{
    if (mGlobalState != 1 && mGlobalState != 2) {
        return true;
    }
    if (mSceneChangeState != 0) {
        return true;
    }
    // Without a fresh detection there is nothing to compare the box with, so it stands as it is.
    if (!mTargetUpdated) {
        VO_LOGD("Motioninfo[%d %d]", mGlobalState, mSceneChangeState);
        return false;
    }
    const float iou = TkUtils::GetRectIou(mTrackRect, mTargetRect);
    VO_LOGD("iou:%f", iou);
    // Two 100x100 boxes 10 pixels apart sideways overlap by 9000 of 11000, about 0.82, and the
    // tracker runs; 5 pixels apart give about 0.90 and the frame is skipped. Exactly 0.85 still
    // runs it.
    if (iou <= kSteadyIou) {
        return true;
    }
    VO_LOGD("Motioninfo[%d %d]", mGlobalState, mSceneChangeState);
    return false;
}

} // namespace Tracking
