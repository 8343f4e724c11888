/*
 * Runs the predict and correct cycle of a linear Kalman filter: Init loads the estimate and
 * covariance, Predict projects both one step ahead, and Correct blends the projection with a
 * measurement into the next estimate. Correct starts from mStatePredicted, which Init does not
 * set, so an Init must be followed by a Predict before the first Correct.
 */
#include "utils/kalman_filter.h"

#include "vo_log.h"

namespace Tracking {

KalmanFilter::KalmanFilter(const Matrix &transition, const Matrix &measurement, const Matrix &processNoise,
                           const Matrix &measureNoise, const Matrix &initCovariance)
    : mIdentity(transition.Nrows(), transition.Nrows()), mState(transition.Nrows(), 1),
      mStatePredicted(transition.Nrows(), 1), mTransition(transition), mMeasurement(measurement),
      mProcessNoise(processNoise), mMeasureNoise(measureNoise), mInitCovariance(initCovariance)
{
    mIdentity.SetIdentity();
}

void KalmanFilter::Init(const Matrix &state)
{
    mState = state;
    mCovariance = mInitCovariance;
    mInitialized = true;
}

Matrix KalmanFilter::Predict()
{
    if (!mInitialized) {
        VO_LOGE("runtime_error: Filter is not initialized!");
        return mState;
    }
    mStatePredicted = mTransition * mState;
    mCovariance = (mTransition * mCovariance) * mTransition.Transpose() + mProcessNoise;
    return mStatePredicted;
}

Matrix KalmanFilter::Correct(const Matrix &measure)
{
    if (!mInitialized) {
        VO_LOGE("runtime_error: Filter is not initialized!");
        return mState;
    }
    const Matrix measurementT = mMeasurement.Transpose();
    // The gain weighs predicted uncertainty against measurement noise. In one dimension,
    // covariance 0.3 and noise 0.1 give 0.3 / 0.4 = 0.75, moving the state three quarters of the
    // way to the measurement.
    const Matrix gain =
        (mCovariance * measurementT) * ((mMeasurement * mCovariance) * measurementT + mMeasureNoise).Inv();
    mStatePredicted = mStatePredicted + gain * (measure - mMeasurement * mStatePredicted);
    mCovariance = (mIdentity - gain * mMeasurement) * mCovariance;
    mState = mStatePredicted;
    return mState;
}

} // namespace Tracking
