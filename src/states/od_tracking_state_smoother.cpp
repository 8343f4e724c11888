// Object-detection state: the Kalman box smoother of the AI-configured way of
// running. The box centre is filtered together with the displacement that the
// host's global-motion transform gives it, and three boxes are predicted.
#include <cfloat>
#include <cmath>

#include "states/od_tracking_state.h"
#include "utils/kalman_filter_tracker.h"
#include "utils/tk_utils.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_log.h"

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

namespace {

// A transform the host left unset (all zero, as a zeroed record sends),
// singular, or with an element that is no number describes no camera motion.
bool HomographyUsable(const float (&h)[9])
{
    for (float v : h) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    const double det = double{h[0]} * (double{h[4]} * h[8] - double{h[5]} * h[7]) -
                       double{h[1]} * (double{h[3]} * h[8] - double{h[5]} * h[6]) +
                       double{h[2]} * (double{h[3]} * h[7] - double{h[4]} * h[6]);
    return std::isfinite(det) && det != 0.0;
}

} // namespace

// The displacement the global motion gives the box centre; (0, 0), as the
// identity gives, when the transform cannot say.
TrackingPoint OdTrackingState::GlobalMotion(TrackingPoint centre)
{
    const float *h = mHomography;
    const float cx = centre.x;
    const float cy = centre.y;
    const float x = h[2] + (h[0] * cx + h[1] * cy);
    const float y = h[5] + (h[3] * cx + h[4] * cy);
    const float w = h[8] + (h[6] * cx + h[7] * cy);
    bool usable = HomographyUsable(mHomography) && std::isfinite(w) && std::fabs(double{w}) > DBL_EPSILON;
    double mx = 0.0;
    double my = 0.0;
    if (usable) {
        mx = x / double{w} - cx;
        my = y / double{w} - cy;
        // The smoother takes the motion as floats: one beyond their range is none it can use.
        usable = std::fabs(mx) <= FLT_MAX && std::fabs(my) <= FLT_MAX;
    }
    if (!usable) {
        if (mHomographyRun.Failed(0)) {
            VO_LOGE("%s(%d), division error!", "GlobalMotion", __LINE__);
        }
        return TrackingPoint{0.0F, 0.0F};
    }
    const int64_t run = mHomographyRun.Cleared();
    if (run > 0) {
        VO_LOGW("homography usable again after %lld frames", static_cast<long long>(run));
    }
    return TrackingPoint{static_cast<float>(mx), static_cast<float>(my)};
}

} // namespace Tracking
