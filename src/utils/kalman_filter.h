// Linear Kalman filter over Matrix: x' = F x, z = H x, with process noise Q,
// measurement noise R and initial covariance P0.
#ifndef UTILS_KALMAN_FILTER_H
#define UTILS_KALMAN_FILTER_H

#include <cstdint>

#include "utils/matrix.h"

namespace Tracking {

class KalmanFilter {
public:
    KalmanFilter() = default;
    KalmanFilter(const Matrix &transition, const Matrix &measurement, const Matrix &processNoise,
                 const Matrix &measureNoise, const Matrix &initCovariance);

    // Starts from the state x0 (n x 1) with the covariance P0.
    void Init(const Matrix &state);
    // Time update; returns the predicted state. The estimate itself is kept,
    // so two predictions in a row start from the same estimate.
    Matrix Predict();
    // Measurement update of the last prediction with z; returns the corrected state.
    Matrix Correct(const Matrix &measure);

private:
    bool mInitialized = false;
    Matrix mIdentity;
    Matrix mState;
    Matrix mStatePredicted;
    Matrix mTransition;
    Matrix mMeasurement;
    Matrix mProcessNoise;
    Matrix mMeasureNoise;
    Matrix mCovariance;
    Matrix mInitCovariance;
};

} // namespace Tracking

#endif // UTILS_KALMAN_FILTER_H
