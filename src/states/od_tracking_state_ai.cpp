// Object-detection state: the neural tracker and the box smoother that the
// AI-configured way of running takes beside the correlation filter.
#include <new>

#include "ai/ai_vo_tracker.h"
#include "states/od_tracking_state.h"
#include "utils/kalman_filter_tracker.h"

namespace Tracking {

int OdTrackingState::CreateAiTracking()
{
    mAiTracker = AiVoTracker::GetInstance();
    if (mAiTracker == nullptr) {
        return -1;
    }
    mKalman = new (std::nothrow) KalmanFilterTracker();
    return mKalman != nullptr ? 0 : -1;
}

void OdTrackingState::DestroyAiTracking()
{
    ReturnTracker<AiVoTracker>(mAiTracker);
    delete mKalman;
    mKalman = nullptr;
}

} // namespace Tracking
