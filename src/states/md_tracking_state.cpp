/*
 * Passes the host's motion box on as a tracking result, with no tracker run on it. NeedRun both
 * decides and stores the box, so Run relies on a NeedRun that returned true for the same frame.
 * Prepare adds the frame size and the frame count between the two.
 */
#include "states/md_tracking_state.h"

#include "config/vo_tracking_config.h"
#include "kcf/tracker/vo_tracker.h"
#include "manager/state_singleton.h"
#include "states/detector_labels.h"
#include "vo_log.h"

namespace Tracking {
namespace {
StateSingleton<MdTrackingState> g_MdTrackingState("g_MdTrackingState is null");
} // namespace

MdTrackingState::MdTrackingState()
{
    VO_LOGI("Enter:MdTrackingState()");
}

MdTrackingState::~MdTrackingState()
{
    VO_LOGI("Enter:~MdTrackingState()");
}

MdTrackingState *MdTrackingState::GetInstance()
{
    return g_MdTrackingState.Get();
}

void MdTrackingState::DestroyInstance()
{
    g_MdTrackingState.Destroy();
}

int MdTrackingState::Create(VoTrackingConfig *config)
{
    mConfig = config;
    mTracker = VoTracker::GetInstance();
    // On -1 the manager destroys this state and goes on without it.
    return mTracker != nullptr ? 0 : -1;
}

void MdTrackingState::Destroy()
{
    ReturnTracker<VoTracker>(mTracker);
}

bool MdTrackingState::NeedRun(const TKParamIn &in)
{
    if (mConfig == nullptr) {
        return false;
    }
    // A box of 1x1 is enough; a zero or negative side counts as no motion, and the frame goes to a
    // lower-priority state.
    if (mConfig->GetMotionTrackingEnable() != 0 && in.motionRect.width >= 1 && in.motionRect.height >= 1) {
        mMotionRect = in.motionRect;
        mTrackerState = 1;
        return true;
    }
    mTrackerState = 0;
    return false;
}

void MdTrackingState::Prepare(const TKParamIn &in)
{
    mImageWidth = in.width;
    mImageHeight = in.height;
    // Starts at 1 for each motion spell, because the manager calls ClearUp when another state
    // takes over.
    ++mTrackCnt;
}

void MdTrackingState::Run(TKParamOut &out)
{
    out.rect = mMotionRect;
    out.trackingType = TK_TRACKING_MOTION;
    out.label = kNoLabel;
    out.confidence = 1.0F;
    out.trackingValid = 1;
    out.imageWidth = mImageWidth;
    out.imageHeight = mImageHeight;
    out.trackCnt = mTrackCnt;
    out.nearBorder = 0;
    out.lowConfidence = 0;
}

void MdTrackingState::ClearUp()
{
    mTrackerState = 0;
    mTrackCnt = 0;
}

} // namespace Tracking
