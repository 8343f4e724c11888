// Box smoother of the object-detection state: the box centre moves with
// constant acceleration and is carried by the camera's global motion. Fed the
// centre and the global-motion displacement once per updated frame, it returns
// the filtered centre and predicts the next three steps.
#ifndef UTILS_KALMAN_FILTER_TRACKER_H
#define UTILS_KALMAN_FILTER_TRACKER_H

#include <cstdint>

#include "utils/kalman_filter.h"
#include "vo_tracking.h"

namespace Tracking {

struct KalmanPredictResult {
    int32_t num;
    TKPoint points[3];
};

class KalmanFilterTracker {
public:
    KalmanFilterTracker() = default;
    ~KalmanFilterTracker() = default;

    // Rebuilds the filter from scratch at this position and motion.
    void Init(TrackingPoint position, TrackingPoint motion);
    void CreateLinearAccelerationKalman(TrackingPoint position, TrackingPoint motion);
    // Corrects with the measured centre and motion; returns the filtered centre.
    TKPoint Update(TrackingPoint position, TrackingPoint motion);
    // Centres for the next step and the two after it.
    KalmanPredictResult Predict();

private:
    KalmanFilter mKalmanFilter;
};

} // namespace Tracking

#endif // UTILS_KALMAN_FILTER_TRACKER_H
