// Object-detection state: the neural tracker and the box smoother of the
// AI-configured way of running. Neither is part of this build yet, so AI
// tracking cannot be created.
#include "states/od_tracking_state.h"
#include "vo_log.h"

namespace Tracking {

int OdTrackingState::CreateAiTracking()
{
    VO_LOGE("OdTrackingState: AI tracking is not available in this build");
    return -1;
}

void OdTrackingState::DestroyAiTracking()
{
    mAiTracker = nullptr;
    mKalman = nullptr;
}

void OdTrackingState::KalmanInit() {}

void OdTrackingState::KalmanUpdate() {}

void OdTrackingState::KalmanPredict() {}

TrackingPoint OdTrackingState::GlobalMotion(TrackingPoint) const
{
    return TrackingPoint{0.0F, 0.0F};
}

} // namespace Tracking
