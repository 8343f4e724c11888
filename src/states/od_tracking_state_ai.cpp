// Object-detection state: the neural tracker and the smoother that the
// AI-configured way of running takes. The neural tracker is not part of this
// build yet, so AI tracking cannot be created.
#include "states/od_tracking_state.h"
#include "utils/kalman_filter_tracker.h"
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
    delete mKalman;
    mKalman = nullptr;
}

} // namespace Tracking
