/*
 * Checks the per-frame scores and the curves and means built from them against figures small
 * enough to work out by hand. Box overlap and centre error come first, since Score joins them into
 * the frame scores that the success and precision curves count. The later tests feed hand-written
 * scores straight into the curves, so a mistake in Score cannot hide one there.
 */
#include "analysis/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace votrack;

namespace {

struct IouCase {
    const char *what;
    Box a;
    Box b;
    double iou;
};

TEST(MetricsTest, IouOfBoxPairs)
{
    // Half shifted: the boxes share 5 x 10 = 50 and cover 100 + 100 - 50 = 150. Two boxes of zero
    // area have an empty union, and the result must be 0 rather than 0/0.
    const IouCase cases[] = {
        {"identical", {10, 10, 20, 20}, {10, 10, 20, 20}, 1.0},
        {"disjoint", {0, 0, 10, 10}, {50, 50, 10, 10}, 0.0},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 10, 10}, 0.0},
        {"half shifted", {0, 0, 10, 10}, {5, 0, 10, 10}, 50.0 / 150.0},
        {"contained", {0, 0, 10, 10}, {2, 2, 5, 5}, 25.0 / 100.0},
        {"zero area", {5, 5, 0, 0}, {5, 5, 0, 0}, 0.0},
        {"sub-pixel", {0.5, 0, 1, 1}, {0, 0, 1, 1}, 0.5 / 1.5},
    };
    for (const IouCase &c : cases) {
        EXPECT_NEAR(Iou(c.a, c.b), c.iou, 1e-12) << c.what;
        EXPECT_NEAR(Iou(c.b, c.a), c.iou, 1e-12) << c.what << " (swapped)";
    }
}

TEST(MetricsTest, LostFrameScoresZeroOverlapAndInfiniteError)
{
    Box truth{0, 0, 10, 10};
    FrameScore lost = Score(nullptr, truth);
    EXPECT_EQ(lost.iou, 0.0);
    EXPECT_TRUE(std::isinf(lost.centreError));
    // An infinite error lies outside every finite threshold, so a lost frame cannot count as
    // precise however wide the limit.
    EXPECT_EQ(PrecisionAt({lost}, 1e9), 0.0);

    // Both boxes have the same size, so the centres differ by (3, 4), which is 5 pixels.
    Box shifted{3, 4, 10, 10};
    EXPECT_DOUBLE_EQ(Score(&shifted, truth).centreError, 5.0);
}

TEST(MetricsTest, SuccessCurveAndAuc)
{
    // A perfect run: IoU 1 exceeds every threshold but the last (1.0 itself),
    // so the area is 20/21, as in the usual benchmark toolkits.
    std::vector<FrameScore> perfect(4, FrameScore{1.0, 0.0});
    std::vector<double> curve = SuccessCurve(perfect);
    ASSERT_EQ(curve.size(), static_cast<size_t>(kSuccessSteps));
    EXPECT_EQ(curve.front(), 1.0);
    EXPECT_EQ(curve.back(), 0.0);
    EXPECT_NEAR(Auc(curve), 20.0 / 21.0, 1e-12);

    // Overlap exactly at a threshold does not pass it.
    std::vector<FrameScore> mixed = {{0.5, 0}, {0.0, 0}};
    curve = SuccessCurve(mixed);
    EXPECT_EQ(curve[0], 0.5);  // t = 0: only the 0.5 frame
    EXPECT_EQ(curve[9], 0.5);  // t = 0.45
    EXPECT_EQ(curve[10], 0.0); // t = 0.5
    EXPECT_NEAR(Auc(curve), 0.5 * 10 / 21.0, 1e-12);

    EXPECT_EQ(Auc(SuccessCurve({})), 0.0);
}

TEST(MetricsTest, PrecisionCountsErrorsWithinThreshold)
{
    // The limit is inclusive, unlike that of the success curve: the error 20.0 counts at 20, while
    // 20.5 has to wait for 21. The index of the curve is the threshold in pixels, and the infinite
    // error keeps it at 3 of 4 to the end.
    std::vector<FrameScore> scores = {{0, 0.0}, {0, 20.0}, {0, 20.5}, {0, std::numeric_limits<double>::infinity()}};
    EXPECT_DOUBLE_EQ(PrecisionAt(scores, 20.0), 0.5);
    std::vector<double> curve = PrecisionCurve(scores);
    ASSERT_EQ(curve.size(), static_cast<size_t>(kPrecisionSteps));
    EXPECT_DOUBLE_EQ(curve[0], 0.25);
    EXPECT_DOUBLE_EQ(curve[20], 0.5);
    EXPECT_DOUBLE_EQ(curve[21], 0.75);
    EXPECT_DOUBLE_EQ(curve[50], 0.75);
}

TEST(MetricsTest, MeanCurveWeighsSequencesEqually)
{
    std::vector<double> mean = MeanCurve({{1.0, 0.0}, {0.0, 0.0}, {0.5, 0.3}});
    ASSERT_EQ(mean.size(), 2u);
    EXPECT_DOUBLE_EQ(mean[0], 0.5);
    EXPECT_DOUBLE_EQ(mean[1], 0.1);
}

TEST(MetricsTest, PercentileInterpolatesBetweenRanks)
{
    // The values are unsorted on purpose. The rank is the percentage of n - 1: 25 of five values
    // is rank 1, the value 2, and 50 of {1, 2} is rank 0.5, halfway between them.
    std::vector<double> values = {5, 1, 4, 2, 3};
    EXPECT_DOUBLE_EQ(Percentile(values, 50), 3.0);
    EXPECT_DOUBLE_EQ(Percentile(values, 0), 1.0);
    EXPECT_DOUBLE_EQ(Percentile(values, 100), 5.0);
    EXPECT_DOUBLE_EQ(Percentile(values, 25), 2.0);
    EXPECT_DOUBLE_EQ(Percentile({1, 2}, 50), 1.5);
    EXPECT_DOUBLE_EQ(Percentile({7}, 99), 7.0);
    EXPECT_DOUBLE_EQ(Percentile({}, 50), 0.0);
}

} // namespace
