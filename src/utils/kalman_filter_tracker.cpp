/*
 * Builds an eight-state constant-acceleration filter with an added motion term and turns its
 * estimates into integer centres. Init replaces the whole filter; afterwards the caller alternates
 * Predict and Update, because Update corrects the latest prediction. Both check the row count of
 * the state they get back, so a tracker that was not initialised answers with zero points.
 */
#include "utils/kalman_filter_tracker.h"

#include <cmath>
#include <cstdint>

namespace Tracking {

namespace {

constexpr int kStateDim = 8;
constexpr int kMeasureDim = 4;

// State order: x, y, vx, vy, ax, ay, mx, my. Measured: x, y, mx, my.
enum StateIndex { kX = 0, kY, kVx, kVy, kAx, kAy, kMx, kMy };

// The model's step constants are single-precision values widened to double.
constexpr double kDelta = static_cast<double>(0.1F);
// Half the squared step, 0.5 * 0.1 * 0.1 = 0.005: the share of the acceleration in one step's
// displacement.
constexpr double kHalfDeltaSquared = static_cast<double>(0.005F);

// Process noise before its 0.5 scaling.
constexpr float kProcessNoise[kStateDim][kStateDim] = {
    {1.000025F, 0, 0.0005F, 0, 0.005F, 0, 1, 0},
    {0, 1.000025F, 0, 0.0005F, 0, 0.005F, 0, 1},
    {0.0005F, 0, 0.01F, 0, 0.1F, 0, 0, 0},
    {0, 0.0005F, 0, 0.01F, 0, 0.1F, 0, 0},
    {0.005F, 0, 0.1F, 0, 1, 0, 0, 0},
    {0, 0.005F, 0, 0.1F, 0, 1, 0, 0},
    {1, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 1},
};

constexpr double kMeasureNoise = 0.1;
constexpr double kInitCovariance = 0.1;

// Nearest integer, halves away from zero. A non-finite estimate (a singular
// innovation covariance) reads as 0 and one beyond int32 saturates, since
// converting either directly is undefined.
int32_t RoundToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    // Both int32 limits are exact in double, so these comparisons also catch infinities and leave
    // only values the cast can represent.
    if (rounded >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (rounded <= static_cast<double>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(rounded);
}

} // namespace

void KalmanFilterTracker::Init(TrackingPoint position, TrackingPoint motion)
{
    CreateLinearAccelerationKalman(position, motion);
}

void KalmanFilterTracker::CreateLinearAccelerationKalman(TrackingPoint position, TrackingPoint motion)
{
    Matrix transition(kStateDim, kStateDim);
    transition.SetIdentity();
    transition(kX, kVx) = kDelta;
    transition(kY, kVy) = kDelta;
    transition(kX, kAx) = kHalfDeltaSquared;
    transition(kY, kAy) = kHalfDeltaSquared;
    transition(kVx, kAx) = kDelta;
    transition(kVy, kAy) = kDelta;
    // The motion is a displacement per step, so it enters whole instead of being scaled by kDelta.
    // With x = 100, vx = 20, ax = 40 and mx = 3 the next x is 100 + 2 + 0.2 + 3 = 105.2.
    transition(kX, kMx) = 1.0;
    transition(kY, kMy) = 1.0;

    Matrix measurement(kMeasureDim, kStateDim);
    // Each row picks one measured state, and the row order must match the order in which Update
    // fills its measurement vector.
    measurement(0, kX) = 1.0;
    measurement(1, kY) = 1.0;
    measurement(2, kMx) = 1.0;
    measurement(3, kMy) = 1.0;

    Matrix processNoise(kStateDim, kStateDim);
    for (int i = 0; i < kStateDim; ++i) {
        for (int j = 0; j < kStateDim; ++j) {
            processNoise(i, j) = static_cast<double>(kProcessNoise[i][j]);
        }
    }
    processNoise = 0.5 * processNoise;

    Matrix measureNoise(kMeasureDim, kMeasureDim);
    measureNoise.SetIdentity();
    measureNoise = kMeasureNoise * measureNoise;

    Matrix initCovariance(kStateDim, kStateDim);
    initCovariance.SetIdentity();
    initCovariance = kInitCovariance * initCovariance;

    // The assigned filter is not yet initialised, so the Init call below has to come after this
    // line.
    mKalmanFilter = KalmanFilter(transition, measurement, processNoise, measureNoise, initCovariance);

    // A new matrix is all zero, so velocity and acceleration start at 0 and are learned from later
    // corrections.
    Matrix state(kStateDim, 1);
    state(kX, 0) = static_cast<double>(position.x);
    state(kY, 0) = static_cast<double>(position.y);
    state(kMx, 0) = static_cast<double>(motion.x);
    state(kMy, 0) = static_cast<double>(motion.y);
    mKalmanFilter.Init(state);
}

TKPoint KalmanFilterTracker::Update(TrackingPoint position, TrackingPoint motion)
{
    Matrix measure(kMeasureDim, 1);
    measure(0, 0) = static_cast<double>(position.x);
    measure(1, 0) = static_cast<double>(position.y);
    measure(2, 0) = static_cast<double>(motion.x);
    measure(3, 0) = static_cast<double>(motion.y);
    const Matrix state = mKalmanFilter.Correct(measure);
    // Before Init the filter answers with its empty estimate (and says so).
    if (state.Nrows() != kStateDim) {
        return TKPoint{0, 0};
    }
    return TKPoint{RoundToInt(state(kX, 0)), RoundToInt(state(kY, 0))};
}

KalmanPredictResult KalmanFilterTracker::Predict()
{
    KalmanPredictResult result{};
    // Set before the check below, so an uninitialised tracker also reports three points, all at
    // (0, 0).
    result.num = 3;
    const Matrix s = mKalmanFilter.Predict();
    if (s.Nrows() != kStateDim) {
        return result;
    }
    const double x = s(kX, 0);
    const double y = s(kY, 0);
    const double vx = s(kVx, 0);
    const double vy = s(kVy, 0);
    const double ax = s(kAx, 0);
    const double ay = s(kAy, 0);
    result.points[0] = TKPoint{RoundToInt(x), RoundToInt(y)};
    // The later points extrapolate from the predicted state, not from each other's rounded values,
    // and the motion already contained in x is not added again. With x = 100, vx = 20 and ax = 40
    // this one is 102.2, rounded to 102.
    result.points[1] = TKPoint{RoundToInt(x + kDelta * vx + kHalfDeltaSquared * ax),
                               RoundToInt(y + kDelta * vy + kHalfDeltaSquared * ay)};
    // Doubling the step doubles the velocity term and quadruples the acceleration term: the same
    // numbers give 100 + 4 + 0.8 = 104.8, rounded to 105.
    result.points[2] = TKPoint{RoundToInt(x + 2 * kDelta * vx + 4 * kHalfDeltaSquared * ax),
                               RoundToInt(y + 2 * kDelta * vy + 4 * kHalfDeltaSquared * ay)};
    return result;
}

} // namespace Tracking
