/*
 * Checks which point of a tuning run is chosen: the false-box limit rules points out first, then
 * the share on target decides, then the AUC, and last the order given. The answer is an index into
 * the points.
 */
#include "analysis/tune_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace votrack {
namespace {

TEST(TuneChoiceTest, MostOnTargetWithinTheLimitTiesByAuc)
{
    const struct {
        const char *what;
        std::vector<TunePoint> points; // onTarget, falseBox, auc
        double limit;
        size_t chosen;
    } cases[] = {
        {"the most on target within the limit", {{0.5, 0.01, 0.3}, {0.7, 0.015, 0.2}, {0.6, 0.0, 0.5}}, 0.02, 1},
        {"more on target beyond the limit loses", {{0.5, 0.01, 0.3}, {0.9, 0.03, 0.6}}, 0.02, 0},
        {"the limit itself is within", {{0.5, 0.0, 0.3}, {0.6, 0.02, 0.3}}, 0.02, 1},
        {"equal on target: the higher AUC", {{0.6, 0.0, 0.30}, {0.6, 0.01, 0.35}, {0.6, 0.0, 0.32}}, 0.02, 1},
        {"equal on target and AUC: the first", {{0.6, 0.01, 0.3}, {0.6, 0.0, 0.3}}, 0.02, 0},
        {"none within the limit", {{0.9, 0.05, 0.6}, {0.8, 0.03, 0.5}}, 0.02, 2},
        {"no points", {}, 0.02, 0},
        {"a limit of 0 wants no false box at all", {{0.9, 0.001, 0.6}, {0.4, 0.0, 0.2}}, 0.0, 1},
    };
    // When no point qualifies the index equals the number of points: 2 for two points over the
    // limit, and 0 for an empty list, so a caller must compare it with the size before using it.
    for (const auto &c : cases) {
        EXPECT_EQ(ChooseSetting(c.points, c.limit), c.chosen) << c.what;
    }
}

} // namespace
} // namespace votrack
