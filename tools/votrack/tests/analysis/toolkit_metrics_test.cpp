/*
 * Checks overlap averages, success rates and normalised precision against a table worked out by
 * hand. Each row goes through the overlap and the normalised error, and the results are collected
 * in a tally and a list of errors, from which the totals and the curve are then computed. A second
 * test shows that tallies can be added together without losing the weight of their frames.
 */
#include "analysis/toolkit_metrics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace votrack;

namespace {

// Predictions against the truth, with the figures worked out by hand.
struct Frame {
    bool reported;
    Box prediction;
    Box truth;
    double overlap;   // area of intersection / area of union
    double normError; // |(dx / truth width, dy / truth height)|
};

const Box kT{0, 0, 10, 10};
const Frame kFrames[] = {
    {true, {0, 0, 10, 10}, kT, 1.0, 0.0},
    {true, {5, 0, 10, 10}, kT, 50.0 / 150.0, 0.5},
    {true, {1, 1, 8, 8}, kT, 0.64, 0.0},
    {true, {2, 0, 10, 10}, kT, 80.0 / 120.0, 0.2},
    {false, {}, kT, 0.0, INFINITY},
    {true, {0, 0, 10, 10}, {0, 0, 20, 5}, 50.0 / 150.0, std::sqrt(0.25 * 0.25 + 0.5 * 0.5)},
    {true, {0, 0, 10, 5}, kT, 0.5, 0.25}, // exactly 0.5: not a success, as the toolkit counts
};

TEST(ToolkitMetricsTest, HandComputedTable)
{
    OverlapTally tally;
    std::vector<double> errors;
    for (const Frame &f : kFrames) {
        const Box *p = f.reported ? &f.prediction : nullptr;
        const double overlap = p ? Iou(*p, f.truth) : 0.0;
        EXPECT_NEAR(overlap, f.overlap, 1e-12);
        const double error = NormalisedCentreError(p, f.truth);
        // The difference of two infinities is not a number and would fail any tolerance, so a lost
        // frame needs a check of its own.
        if (std::isinf(f.normError)) {
            EXPECT_TRUE(std::isinf(error));
        } else {
            EXPECT_NEAR(error, f.normError, 1e-12);
        }
        tally.Add(overlap);
        errors.push_back(NormalisedCentreError(p, f.truth));
    }
    // Overlaps 1, 1/3, 0.64, 2/3, 0, 1/3, 0.5: sum 3.47333..., 7 frames.
    EXPECT_NEAR(tally.AverageOverlap(), (1.0 + 1.0 / 3 + 0.64 + 2.0 / 3 + 1.0 / 3 + 0.5) / 7, 1e-12);
    EXPECT_NEAR(tally.SuccessRate50(), 3.0 / 7, 1e-12); // 1, 0.64, 2/3
    EXPECT_NEAR(tally.SuccessRate75(), 1.0 / 7, 1e-12); // 1

    // Errors 0, 0.5, 0, 0.2, inf, 0.559, 0.25: within t of 0..0.19: 2 of 7,
    // 0.20..0.24: 3, 0.25..0.49: 4, 0.5: 5.
    const std::vector<double> curve = NormPrecisionCurve(errors);
    ASSERT_EQ(curve.size(), 51u);
    EXPECT_NEAR(curve[0], 2.0 / 7, 1e-12);
    EXPECT_NEAR(curve[19], 2.0 / 7, 1e-12);
    EXPECT_NEAR(curve[20], 3.0 / 7, 1e-12);
    EXPECT_NEAR(curve[25], 4.0 / 7, 1e-12);
    EXPECT_NEAR(curve[50], 5.0 / 7, 1e-12);
    EXPECT_NEAR(Auc(curve), (20 * 2.0 + 5 * 3.0 + 25 * 4.0 + 1 * 5.0) / 7 / 51, 1e-12);
}

TEST(ToolkitMetricsTest, PoolingPoolsFramesNotSequences)
{
    // One frame at 1 and three at 0 give 1 / 4, because adding a tally adds its sums and frame
    // counts.
    OverlapTally one, three, pooled;
    one.Add(1.0);
    for (int i = 0; i < 3; ++i) {
        three.Add(0.0);
    }
    pooled.Add(one);
    pooled.Add(three);
    EXPECT_DOUBLE_EQ(pooled.AverageOverlap(), 0.25); // not (1 + 0) / 2
    EXPECT_DOUBLE_EQ(pooled.SuccessRate50(), 0.25);
    EXPECT_EQ(OverlapTally{}.AverageOverlap(), 0.0);
    // With no frames the curve keeps its 51 steps, all zero, so it can be handled like any other.
    EXPECT_EQ(NormPrecisionCurve({}), std::vector<double>(51, 0.0));
}

} // namespace
