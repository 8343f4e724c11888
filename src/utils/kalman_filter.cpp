#include "utils/kalman_filter.h"

#include "vo_log.h"

namespace Tracking {

KalmanFilter::KalmanFilter(const Matrix &transition, const Matrix &measurement, const Matrix &processNoise,
                           const Matrix &measureNoise, const Matrix &initCovariance)
    : mMeasureDim(measurement.Nrows()), mStateDim(transition.Nrows()), mIdentity(mStateDim, mStateDim),
      mState(mStateDim, 1), mStatePredicted(mStateDim, 1), mTransition(transition), mMeasurement(measurement),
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
    mGain = (mCovariance * measurementT) * ((mMeasurement * mCovariance) * measurementT + mMeasureNoise).Inv();
    mStatePredicted = mStatePredicted + mGain * (measure - mMeasurement * mStatePredicted);
    mCovariance = (mIdentity - mGain * mMeasurement) * mCovariance;
    mState = mStatePredicted;
    return mState;
}

} // namespace Tracking
