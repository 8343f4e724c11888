/*
 * Runs touch tracking as a three-step state machine driven once per frame. NeedRun picks the step,
 * Prepare fills the tracker input for it, and Run calls the tracker and writes the output, so the
 * three depend on that order. What Run measures is mostly acted on one frame later, when NeedRun
 * applies the rules that end tracking. The keep configuration swaps the confidence limits for its
 * own rule and may hold a box back without ending the run.
 */
#include "states/tod_tracking_state.h"

#include <cmath>

#include "config/vo_tracking_config.h"
#include "kcf/tracker/vo_tracker.h"
#include "manager/state_singleton.h"
#include "states/detector_labels.h"
#include "states/state_output.h"
#include "states/target_padding.h"
#include "states/tod_keep_shape.h"
#include "states/tod_keep_tuning.h"
#include "utils/tk_utils.h"
#include "vo_log.h"

namespace Tracking {
namespace {

StateSingleton<TodTrackingState> g_TodTracking("g_TodTracking is null");

// A confidence of 0.2 lies between the two limits: it passes while mTrackCnt is at most 29 and
// ends tracking from 30 on.
constexpr float kKeepConfidence = 0.236F;
constexpr float kMinConfidence = 0.15F;
constexpr int32_t kLowConfidenceGraceFrames = 30;
constexpr float kConfirmedRoiConfidence = 0.18F;
constexpr int32_t kMaxUnconfirmedFrames = 29;

} // namespace

TodTrackingState::TodTrackingState()
{
    VO_LOGI("Enter:TodTrackingState()");
}

TodTrackingState::~TodTrackingState()
{
    VO_LOGI("Enter:~TodTrackingState()");
    mConfig = nullptr;
    mTracker = nullptr;
    mTrackerInput.aivContext.reset();
}

TodTrackingState *TodTrackingState::GetInstance()
{
    return g_TodTracking.Get();
}

void TodTrackingState::DestroyInstance()
{
    g_TodTracking.Destroy();
}

int TodTrackingState::Create(VoTrackingConfig *config)
{
    // The config is borrowed: the state keeps the pointer and never deletes it, so it must outlive
    // the state's use of it.
    mConfig = config;
    mTracker = VoTracker::GetInstance();
    return mTracker != nullptr ? 0 : -1;
}

void TodTrackingState::Destroy()
{
    ReturnTracker<VoTracker>(mTracker);
}

// A touch is new by its id alone: the same id with a moved rectangle does not re-target. The
// stored id starts at 0, so a first touch numbered 0 does not count.
bool TodTrackingState::IsNewTouch(const TKParamIn &in) const
{
    return in.touchId != mLastTouchId && in.touchRect.width >= 1 && in.touchRect.height >= 1;
}

// Advances the state by one step and tells whether there is work for Prepare and Run. After an
// accepted touch, the first frame initialises, the second tracks without consulting the end rules,
// and from the third on TrackerUpdateProcess decides.
bool TodTrackingState::NeedRun(const TKParamIn &in)
{
    if (mConfig == nullptr) {
        return false;
    }
    switch (mTrackerState) {
        case kIdle:
            if (IsNewTouch(in)) {
                mTouchRect = in.touchRect;
                mTrackerState = kInitialise;
            }
            break;
        case kInitialise:
            mTrackerState = kTracking;
            mKeepCnt = 0;
            break;
        default:
            TrackerUpdateProcess(in);
            break;
    }
    // A ratio that is not a number is a change itself, and is not kept: kept,
    // it would compare unequal to nothing and hide the next real change.
    if (std::isfinite(in.zoomRatio)) {
        mLastZoomRatio = in.zoomRatio;
    }
    // Stored only after the switch, because IsNewTouch compares with the previous frame's id;
    // stored earlier, no touch would ever look new.
    mLastTouchId = in.touchId;
    return mTrackerState != kIdle;
}

bool TodTrackingState::Confident() const
{
    // The confidence is the previous frame's: this frame's tracker call comes later, in Run.
    bool confident =
        mConfidence > kKeepConfidence || (mConfidence > kMinConfidence && mTrackCnt < kLowConfidenceGraceFrames);
    if (!confident) {
        // Which of the two limits applied: the lower one holds only while the
        // target is young. A host engineer reads this line to tell a lost
        // target from a long run that merely fell below the later limit.
        if (mTrackCnt < kLowConfidenceGraceFrames) {
            VO_LOGI("Tod Tracking ends by the confidence rule: conf=%f <= %f, trackCnt=%d", mConfidence, kMinConfidence,
                    mTrackCnt);
        } else {
            VO_LOGI("Tod Tracking ends by the late-confidence rule: conf=%f <= %f, trackCnt=%d >= %d", mConfidence,
                    kKeepConfidence, mTrackCnt, kLowConfidenceGraceFrames);
        }
        return false;
    }
    return true;
}

// Applies the rules in order, and the first that fires settles the frame. A new touch comes first,
// so it replaces the target even when the old one would have ended now. If none fires, the state
// stays kTracking.
void TodTrackingState::TrackerUpdateProcess(const TKParamIn &in)
{
    if (IsNewTouch(in)) {
        mTouchRect = in.touchRect;
        mTrackerState = kInitialise;
        return;
    }
    if (KeepTracking()) {
        // The run of low frames was counted in earlier Run calls; here it is only acted on.
        if (mKeepRule.Ended()) {
            const int32_t colourMilli = mConfig->GetKeepTracking().colourMilli;
            const int32_t lookMilli = mConfig->GetKeepTracking().lookMilli;
            if (lookMilli > 0) {
                VO_LOGI("Tod Tracking ends by the keep rule: conf=%f (limit %f), colour=%f (limit %f), look=%f (limit "
                        "%f), low for %d frames, trackCnt=%d",
                        mConfidence, mKeepRule.Limit(), colourMilli > 0 ? mKeepColourSimilarity : 1.0F,
                        static_cast<float>(colourMilli) / 1000.0F, mKeepLookSimilarity,
                        static_cast<float>(lookMilli) / 1000.0F, mKeepRule.LowRun(), mTrackCnt);
            } else if (colourMilli > 0) {
                VO_LOGI("Tod Tracking ends by the keep rule: conf=%f (limit %f), colour=%f (limit %f), low for %d "
                        "frames, trackCnt=%d",
                        mConfidence, mKeepRule.Limit(), mKeepColourSimilarity,
                        static_cast<float>(colourMilli) / 1000.0F, mKeepRule.LowRun(), mTrackCnt);
            } else {
                VO_LOGI("Tod Tracking ends by the keep rule: conf=%f < %f for %d frames, trackCnt=%d", mConfidence,
                        mKeepRule.Limit(), mKeepRule.LowRun(), mTrackCnt);
            }
            mTrackerState = kIdle;
            return;
        }
    } else if (!Confident()) {
        mTrackerState = kIdle;
        return;
    }
    int touchSwitch = mConfig->GetTouchTrackingEnable();
    // A configured 1 forces tracking on, 0 leaves the choice to the host's flag, and any other
    // value turns it off whatever the host says.
    bool switchedOn = touchSwitch == 1 || (touchSwitch == 0 && in.touchTrackingOn == 1);
    if (!switchedOn) {
        VO_LOGI("Tod Tracking ends by the switch rule: touchTracking=%d, touchTrackingOn=%d", touchSwitch,
                in.touchTrackingOn);
        mTrackerState = kIdle;
        return;
    }
    // The finite test is needed because a comparison with NaN is false and would pass as no
    // change. The tolerance only absorbs rounding: a step from 1.0 to 1.1 ends tracking.
    if (!std::isfinite(in.zoomRatio) || std::fabs(mLastZoomRatio - in.zoomRatio) > kFloatEpsilon) {
        VO_LOGI("Tod Tracking ends by the zoom rule: zoomRatio=%f, previous=%f", in.zoomRatio, mLastZoomRatio);
        mTrackerState = kIdle;
        return;
    }
    // One confirmed frame restarts the count. Thirty unconfirmed frames in a row raise it from 0
    // to 30, and the thirty-first ends tracking.
    if (in.szRoiConfidence > kConfirmedRoiConfidence) {
        mKeepCnt = 0;
    } else if (mKeepCnt > kMaxUnconfirmedFrames) {
        VO_LOGI("Tod Tracking ends by the confirmation rule: szRoiConfidence=%f <= %f for %d frames",
                in.szRoiConfidence, kConfirmedRoiConfidence, mKeepCnt + 1);
        mTrackerState = kIdle;
    } else {
        ++mKeepCnt;
    }
}

void TodTrackingState::Prepare(const TKParamIn &in)
{
    mTrackerInput.width = in.width;
    mTrackerInput.height = in.height;
    mTrackerInput.imageData = in.imageData;
    mTrackerInput.keepCnt = mKeepCnt;
    const KeepTrackingSettings *keep = KeepTracking() ? &mConfig->GetKeepTracking() : nullptr;
    if (keep != nullptr && keep->freezeLow != 0) {
        // LowRun covers the frames before this one, since Observe runs later, in Run. With
        // mKeepCnt 0 and three low frames the tracker is given 3, while mKeepCnt itself stays
        // untouched for the confirmation rule.
        mTrackerInput.keepCnt = mKeepCnt + mKeepRule.LowRun();
    }
    SetKeepTrackerInput(keep, mTrackerInput);
    if (mTrackerState != kInitialise) {
        // Update gets an empty box to fill, and the padding chosen at the touch stays in force.
        mTrackRect = TKRect{0, 0, 0, 0};
        return;
    }
    mTrackRect = mTouchRect;
    // Measured on the touched box, before KeepPrepareTarget may square it and adjust this value. A
    // 300-pixel longer side in a 1920-pixel frame is below 0.3 x 1920 = 576, so the padding is
    // 2.5.
    mTrackerInput.padding = TargetPadding(mTrackRect, in.width, in.height);
    if (KeepTracking()) {
        KeepPrepareTarget(in);
    }
}

void TodTrackingState::Run(TKParamOut &out)
{
    if (mTrackerState == kInitialise) {
        mTrackCnt = 1;
        // A touch off the frame has nothing under it to learn: refused as the
        // tracker refuses a box it cannot hold, keeping its model untouched.
        const bool onFrame = TkUtils::OverlapsFrame(mTrackRect, mTrackerInput.width, mTrackerInput.height);
        mConfidence = onFrame ? mTracker->Init(mTrackerInput, mTrackRect) : 0.0F;
        if (InitRefused(mConfidence)) {
            VO_LOGI("Tod Tracking ends by the refused-box rule: roi[%d, %d, %d, %d] %s the %dx%d frame", mTrackRect.x,
                    mTrackRect.y, mTrackRect.width, mTrackRect.height, onFrame ? "refused by the tracker on" : "off",
                    mTrackerInput.width, mTrackerInput.height);
            VO_LOGW("Tod Tracking: touch roi[%d, %d, %d, %d] refused, tracking ends", mTrackRect.x, mTrackRect.y,
                    mTrackRect.width, mTrackRect.height);
            mConfidence = 0.0F;
            // Going idle keeps the next NeedRun from moving on to kTracking, where Update would
            // follow an older target's model.
            mTrackerState = kIdle;
            mKeepCnt = 0;
            mTrackCnt = 0;
            WriteNoTarget(out);
            return;
        }
        if (KeepTracking()) {
            // Restarted for each accepted target, so that the previous target's peaks do not set
            // the limit for this one.
            mKeepRule.Start(mConfig->GetKeepTracking());
            mKeepLookSimilarity = 1.0F;
            if (mConfig->GetKeepTracking().colourMilli > 0) {
                // Learnt from the touched box rather than the tracked square, because KeepReports
                // measures the box after its shape is restored.
                mKeepColour.Learn(mTrackerInput.imageData, mTrackerInput.width, mTrackerInput.height, mTouchRect);
            }
        }
    } else if (mTrackerState == kTracking) {
        ++mTrackCnt;
        mConfidence = mTracker->Update(mTrackerInput, mTrackRect);
    }
    VO_LOGI("Tod Tracking: trackCnt=%d, conf=%f, roi[%d, %d, %d, %d]", mTrackCnt, mConfidence, mTrackRect.x,
            mTrackRect.y, mTrackRect.width, mTrackRect.height);
    bool reported = true;
    TKRect rect = mTrackRect;
    if (KeepTracking()) {
        rect = KeepRestoreShape(mTrackRect, mKeepShape);
        // The initialising frame is reported without being judged, so Init's confidence does not
        // enter the rule's level.
        reported = mTrackerState != kTracking || KeepReports(rect);
    }

    int32_t width = mTrackerInput.width;
    int32_t height = mTrackerInput.height;
    int32_t marginX = width / 10;
    int32_t marginY = height / 10;
    TKPoint centre = TkUtils::RectCenter(rect);
    // In a 1920x1080 frame the centre is near the border when x is below 192 or above 1728, or y
    // below 108 or above 972. A box held back is still tested.
    bool nearBorder =
        centre.x < marginX || centre.y < marginY || centre.x > width - marginX || centre.y > height - marginY;

    // A box held back goes out empty and not valid, but the type stays touch and the count runs
    // on. That sets it apart from a refused touch, where WriteNoTarget reports no tracking type.
    out.rect = reported ? rect : TKRect{0, 0, 0, 0};
    out.trackingType = TK_TRACKING_TOUCH;
    out.label = kNoLabel;
    out.confidence = mConfidence;
    out.trackingValid = reported ? 1 : 0;
    out.imageWidth = width;
    out.imageHeight = height;
    out.trackCnt = mTrackCnt;
    out.nearBorder = nearBorder ? 1 : 0;
    // Compared with the fixed minimum even under the keep configuration, whose own limit may
    // differ.
    out.lowConfidence = mConfidence < kMinConfidence ? 1 : 0;
}

bool TodTrackingState::KeepTracking() const
{
    return mConfig != nullptr && mConfig->IsKeepTracking();
}

// Needs the padding already set by Prepare. A 100x400 touch becomes a square of side 200 with
// shape factor 0.5, from which Run restores 200 x 0.5 = 100 by 200 / 0.5 = 400.
void TodTrackingState::KeepPrepareTarget(const TKParamIn &in)
{
    const KeepTrackingSettings &keep = mConfig->GetKeepTracking();
    mKeepShape = 1.0F;
    if (keep.squareArea != 0) {
        mKeepShape = KeepShapeFactor(mTouchRect);
        mTrackRect = KeepSquare(mTouchRect);
    }
    mTrackerInput.padding = KeepPadding(mTrackerInput.padding, mTrackRect, in.width, in.height, keep);
}

// Call this once per tracked frame, after Update: Observe advances the low run, and LookSimilarity
// speaks of the last Update. A check whose setting is 0 is skipped.
bool TodTrackingState::KeepReports(const TKRect &rect)
{
    const int32_t colourMilli = mConfig->GetKeepTracking().colourMilli;
    bool offLook = false;
    if (colourMilli > 0) {
        mKeepColourSimilarity =
            mKeepColour.Similarity(mTrackerInput.imageData, mTrackerInput.width, mTrackerInput.height, rect);
        // Negated so that a NaN similarity counts as unlike. With a setting of 600, a similarity
        // of 0.55 gives 550 and marks the frame.
        offLook = !(mKeepColourSimilarity * 1000.0F >= static_cast<float>(colourMilli));
    }
    const int32_t lookMilli = mConfig->GetKeepTracking().lookMilli;
    if (lookMilli > 0) {
        mKeepLookSimilarity = mTracker->LookSimilarity();
        offLook = offLook || !(mKeepLookSimilarity * 1000.0F >= static_cast<float>(lookMilli));
    }
    const TodKeepRule::Verdict verdict = mKeepRule.Observe(mConfidence, offLook);
    if (verdict == TodKeepRule::Verdict::kHide) {
        const float colour = colourMilli > 0 ? mKeepColourSimilarity : 1.0F;
        if (lookMilli > 0) {
            VO_LOGI("Tod Tracking: box held back, conf=%f (limit %f), colour=%f (limit %f), look=%f (limit %f), low "
                    "for %d frames",
                    mConfidence, mKeepRule.Limit(), colour, static_cast<float>(colourMilli) / 1000.0F,
                    mKeepLookSimilarity, static_cast<float>(lookMilli) / 1000.0F, mKeepRule.LowRun());
        } else {
            VO_LOGI("Tod Tracking: box held back, conf=%f (limit %f), colour=%f (limit %f), low for %d frames",
                    mConfidence, mKeepRule.Limit(), colour, static_cast<float>(colourMilli) / 1000.0F,
                    mKeepRule.LowRun());
        }
    }
    // The frame that completes the low run is withheld too; the state goes idle at the next
    // NeedRun, unless a new touch takes over.
    return verdict == TodKeepRule::Verdict::kReport;
}

void TodTrackingState::ClearUp()
{
    // The last touch id is kept, so a touch already seen does not start tracking again after the
    // reset. The tracker and config stay too, so no new Create is needed.
    mTrackerState = kIdle;
    mKeepCnt = 0;
    mLastZoomRatio = 1.0F;
    mTrackCnt = 0;
}

} // namespace Tracking
