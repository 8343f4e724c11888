// Object-detection state: the Kalman box smoother of the AI-configured way of
// running. The box centre is filtered together with the displacement that the
// host's global-motion transform gives it, and three boxes are predicted.
#include "kcf/vo_tracker_geometry.h"
#include "states/od_tracking_state.h"
#include "utils/ai_tk_utils.h"
#include "utils/kalman_filter_tracker.h"
#include "utils/tk_utils.h"

namespace Tracking {

void OdTrackingState::KalmanInit()
{
    if (mKalman != nullptr) {
        const TrackingPoint centre = TrackCentre();
        mKalman->Init(centre, GlobalMotion(centre));
        KalmanPredict();
    }
}

void OdTrackingState::KalmanUpdate()
{
    if (mKalman != nullptr) {
        const TrackingPoint centre = TrackCentre();
        mKalman->Update(centre, GlobalMotion(centre));
        KalmanPredict();
    }
}

TrackingPoint OdTrackingState::TrackCentre() const
{
    const TKPoint c = TkUtils::RectCenter(mTrackRect);
    return TrackingPoint{static_cast<float>(c.x), static_cast<float>(c.y)};
}

void OdTrackingState::KalmanPredict()
{
    const KalmanPredictResult predicted = mKalman->Predict();
    const int32_t w = mTrackRect.width;
    const int32_t h = mTrackRect.height;
    mPredictNum = TK_PREDICT_NUM;
    for (int k = 0; k < TK_PREDICT_NUM; ++k) {
        const TKPoint &p = predicted.points[k];
        mPredictRects[k] = TKRect{SaturateToInt(int64_t{p.x} - w / 2), SaturateToInt(int64_t{p.y} - h / 2), w, h};
    }
}

TrackingPoint OdTrackingState::GlobalMotion(TrackingPoint centre) const
{
    const float *h = mHomography;
    const float cx = centre.x;
    const float cy = centre.y;
    const float x = h[2] + (h[0] * cx + h[1] * cy);
    const float y = h[5] + (h[3] * cx + h[4] * cy);
    const float w = h[8] + (h[6] * cx + h[7] * cy);
    const double d = AiTkUtils::ProtectDoubleDivision(w);
    const double px = x / d;
    const double py = y / d;
    return TrackingPoint{static_cast<float>(px - cx), static_cast<float>(py - cy)};
}

} // namespace Tracking
