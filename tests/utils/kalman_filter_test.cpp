#include "utils/kalman_filter.h"
#include "utils/kalman_filter_tracker.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace Tracking {
namespace {

using Platform::LogLevel;
using Rows = std::vector<std::vector<double>>;
using TestSupport::LogCapture;

constexpr const char *kNotInitialized = "runtime_error: Filter is not initialized!";

void ExpectColumn(const Matrix &actual, const std::vector<double> &expected, const std::string &what)
{
    ASSERT_EQ(actual.Nrows(), expected.size()) << what;
    ASSERT_EQ(actual.Ncols(), 1U) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual(static_cast<int>(i), 0), expected[i], 1e-12) << what << " row " << i;
    }
}

TEST(KalmanFilterTest, RefusesToRunBeforeInit)
{
    LogCapture log;
    KalmanFilter empty;
    EXPECT_EQ(empty.Predict().Nrows(), 0U);
    EXPECT_EQ(empty.Correct(Matrix(Rows{{1}})).Nrows(), 0U);
    EXPECT_EQ(log.Count(LogLevel::Error, kNotInitialized), 2U);

    log.Clear();
    const Matrix one(Rows{{1}});
    KalmanFilter built(one, one, one, one, one);
    ExpectColumn(built.Predict(), {0}, "built but not initialised");
    EXPECT_EQ(log.Count(LogLevel::Error, kNotInitialized), 1U);
}

// Position and velocity under F = [[1, 1], [0, 1]], H = [1 0], Q = 0, R = 1,
// P0 = I, worked by hand:
//   predict from (0, 1): x = (1, 1), P = [[2, 1], [1, 1]]
//   correct with z = 3:   S = 3, K = (2/3, 1/3), x = (7/3, 5/3), P = [[2/3, 1/3], [1/3, 2/3]]
//   predict:              x = (4, 5/3), P = [[2, 1], [1, 2/3]]
//   correct with z = 5:   S = 3, K = (2/3, 1/3), x = (14/3, 2)
TEST(KalmanFilterTest, PredictAndCorrectMatchHandComputedValues)
{
    const Matrix transition(Rows{{1, 1}, {0, 1}});
    const Matrix measurement(Rows{{1, 0}});
    const Matrix processNoise(2, 2);
    const Matrix measureNoise(Rows{{1}});
    const Matrix initCovariance(Rows{{1, 0}, {0, 1}});
    KalmanFilter filter(transition, measurement, processNoise, measureNoise, initCovariance);
    filter.Init(Matrix(Rows{{0}, {1}}));

    ExpectColumn(filter.Predict(), {1, 1}, "first prediction");
    ExpectColumn(filter.Correct(Matrix(Rows{{3}})), {7.0 / 3.0, 5.0 / 3.0}, "first correction");
    ExpectColumn(filter.Predict(), {4, 5.0 / 3.0}, "second prediction");
    ExpectColumn(filter.Correct(Matrix(Rows{{5}})), {14.0 / 3.0, 2}, "second correction");
}

// Predict keeps the estimate: a second prediction starts from the same state
// while the covariance grows, which the next correction shows as a larger gain.
// Scalar filter F = H = 1, Q = 1, R = 1, P0 = 1 from x = 0:
//   one predict:  P = 2, K = 2/3, correcting with 3 gives 2
//   two predicts: P = 3, K = 3/4, correcting with 3 gives 9/4
TEST(KalmanFilterTest, RepeatedPredictionsGrowTheCovarianceOnly)
{
    const Matrix one(Rows{{1}});
    struct Case {
        int predictions;
        double corrected;
    };
    const Case cases[] = {{1, 2.0}, {2, 9.0 / 4.0}, {3, 12.0 / 5.0}};
    for (const Case &c : cases) {
        KalmanFilter filter(one, one, one, one, one);
        filter.Init(Matrix(Rows{{0}}));
        for (int i = 0; i < c.predictions; ++i) {
            ExpectColumn(filter.Predict(), {0}, "prediction " + std::to_string(i));
        }
        ExpectColumn(filter.Correct(Matrix(Rows{{3}})), {c.corrected}, std::to_string(c.predictions) + " predictions");
    }
}

void ExpectPoints(const KalmanPredictResult &result, const std::vector<TKPoint> &expected, const std::string &what)
{
    EXPECT_EQ(result.num, 3) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.points[i].x, expected[i].x) << what << " point " << i;
        EXPECT_EQ(result.points[i].y, expected[i].y) << what << " point " << i;
    }
}

TEST(KalmanFilterTrackerTest, PredictionsRightAfterInit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        TrackingPoint position;
        TrackingPoint motion;
        TKPoint expected; // all three points: no velocity or acceleration yet
    };
    const Case cases[] = {
        {{100, 50}, {0, 0}, {100, 50}},
        {{100, 50}, {4, -2}, {104, 48}}, // the global motion is applied by the transition
        {{10.4F, -10.4F}, {0, 0}, {10, -10}},
        {{2.5F, -2.5F}, {0, 0}, {3, -3}}, // halves away from zero
        {{2.25F, 0}, {0.25F, 0}, {3, 0}},
        {{3e9F, -3e9F}, {0, 0}, {INT_MAX, INT_MIN}}, // saturates instead of an undefined conversion
        {{nan, 0}, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        KalmanFilterTracker tracker;
        tracker.Init(c.position, c.motion);
        ExpectPoints(tracker.Predict(), {c.expected, c.expected, c.expected},
                     std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
    }
}

TEST(KalmanFilterTrackerTest, UpdateRoundsHalvesAwayFromZero)
{
    const float values[][2] = {{10.5F, 11}, {-10.5F, -11}, {2.5F, 3}, {-2.5F, -3}, {10.49F, 10}, {-10.51F, -11}};
    for (const auto &v : values) {
        // A measurement equal to the prediction leaves the state exactly there.
        KalmanFilterTracker tracker;
        tracker.Init({v[0], v[0]}, {0, 0});
        tracker.Predict();
        const TKPoint corrected = tracker.Update({v[0], v[0]}, {0, 0});
        EXPECT_EQ(corrected.x, static_cast<int>(v[1])) << v[0];
        EXPECT_EQ(corrected.y, static_cast<int>(v[1])) << v[0];
    }
}

TEST(KalmanFilterTrackerTest, UseBeforeInitIsRefused)
{
    LogCapture log;
    KalmanFilterTracker tracker;
    const TKPoint corrected = tracker.Update({5, 5}, {1, 1});
    EXPECT_EQ(corrected.x, 0);
    EXPECT_EQ(corrected.y, 0);
    ExpectPoints(tracker.Predict(), {{0, 0}, {0, 0}, {0, 0}}, "before Init");
    EXPECT_EQ(log.Count(LogLevel::Error, kNotInitialized), 2U);
    EXPECT_EQ(log.Lines().size(), 2U);
}

// Once the filter has locked on to a steady motion, the first prediction is the
// next centre, the object's own and the camera's motion both applied; the two
// further ones extrapolate the object's own velocity only. (Each step is a
// tenth of the model's time unit, so v pixels per frame reads as 10 v.)
TEST(KalmanFilterTrackerTest, ThreePredictionsFollowConstantVelocity)
{
    struct Case {
        float vx;
        float vy;
        TrackingPoint motion;
    };
    const Case cases[] = {{3, -2, {0, 0}}, {0, 5, {0, 0}}, {-4, 1, {2, -1}}};
    for (const Case &c : cases) {
        KalmanFilterTracker tracker;
        // The camera's global motion adds to the object's own on every frame.
        const float stepX = c.vx + c.motion.x;
        const float stepY = c.vy + c.motion.y;
        TrackingPoint position{400, 300};
        tracker.Init(position, c.motion);
        KalmanPredictResult predicted = tracker.Predict();
        for (int frame = 1; frame <= 200; ++frame) {
            position = {position.x + stepX, position.y + stepY};
            tracker.Update(position, c.motion);
            predicted = tracker.Predict();
        }
        const std::string what = std::to_string(c.vx) + ", " + std::to_string(c.vy);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(predicted.points[k].x, position.x + stepX + k * c.vx, 1.0) << what << " point " << k;
            EXPECT_NEAR(predicted.points[k].y, position.y + stepY + k * c.vy, 1.0) << what << " point " << k;
        }
    }
}

// A second Init forgets the estimate and the covariance: the tracker then
// behaves exactly like a fresh one.
TEST(KalmanFilterTrackerTest, InitStartsAfresh)
{
    auto feed = [](KalmanFilterTracker &tracker, float startX, float step, int frames) {
        std::vector<TKPoint> outputs;
        for (int frame = 1; frame <= frames; ++frame) {
            const float x = startX + step * frame;
            outputs.push_back(tracker.Update({x, x / 2}, {1, 0}));
            const KalmanPredictResult predicted = tracker.Predict();
            outputs.insert(outputs.end(), predicted.points, predicted.points + 3);
        }
        return outputs;
    };
    KalmanFilterTracker used;
    used.Init({0, 0}, {0, 0});
    used.Predict();
    feed(used, 0, 25, 30); // fast motion: large velocity and a settled covariance
    used.Init({300, 10}, {1, 0});
    used.Predict();

    KalmanFilterTracker fresh;
    fresh.Init({300, 10}, {1, 0});
    fresh.Predict();

    const std::vector<TKPoint> a = feed(used, 300, -3, 12);
    const std::vector<TKPoint> b = feed(fresh, 300, -3, 12);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
    }
}

} // namespace
} // namespace Tracking
