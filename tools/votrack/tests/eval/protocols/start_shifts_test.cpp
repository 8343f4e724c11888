/*
 * Checks the small offsets applied to a run's starting box, and the statistics that summarise a
 * list of values. Shifts are generated from a number of starts and a seed, then turned into pairs
 * so that whole schedules can be compared. MeanAndSpread is tested separately on lists with known
 * results.
 */
#include "analysis/metrics.h"
#include "eval/protocols/start_shifts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace votrack {
namespace {

// Gives the shifts as pairs, whose equality and ordering the vector comparisons and the set below
// rely on.
std::vector<std::pair<int, int>> Pairs(const std::vector<StartShift> &shifts)
{
    std::vector<std::pair<int, int>> pairs;
    for (const StartShift &s : shifts) {
        pairs.emplace_back(s.dx, s.dy);
    }
    return pairs;
}

TEST(StartShifts, FirstIsUnshiftedAndAllDifferWithinRange)
{
    for (int starts : {1, 2, 9, kMaxStarts}) {
        const std::vector<StartShift> shifts = StartShifts(starts, 7);
        ASSERT_EQ(shifts.size(), static_cast<size_t>(starts));
        EXPECT_EQ(shifts[0].dx, 0);
        EXPECT_EQ(shifts[0].dy, 0);
        const std::vector<std::pair<int, int>> pairs = Pairs(shifts);
        // A set drops repeats, so it is smaller than the list as soon as two starts share a shift.
        const std::set<std::pair<int, int>> distinct(pairs.begin(), pairs.end());
        EXPECT_EQ(distinct.size(), pairs.size()) << starts;
        for (const StartShift &s : shifts) {
            EXPECT_LE(std::abs(s.dx), kMaxStartShift);
            EXPECT_LE(std::abs(s.dy), kMaxStartShift);
        }
    }
}

TEST(StartShifts, SeededRepeatableAndPrefixOfTheFullSchedule)
{
    const std::vector<StartShift> full = StartShifts(kMaxStarts, 3);
    EXPECT_EQ(Pairs(StartShifts(kMaxStarts, 3)), Pairs(full));
    // Fewer starts are the first of the same order, so a short run is part of a long one.
    const std::vector<StartShift> few = StartShifts(6, 3);
    // Holds only if the order of shifts does not depend on how many are asked for; otherwise
    // results of 6 starts could not be reused within a longer run.
    EXPECT_EQ(Pairs(few), Pairs(std::vector<StartShift>(full.begin(), full.begin() + 6)));
    EXPECT_NE(Pairs(StartShifts(kMaxStarts, 4)), Pairs(full));
}

TEST(StartShifts, MeanAndSampleSpread)
{
    struct Case {
        std::vector<double> values;
        double mean;
        double sd;
    };
    // The spread divides by n - 1: the eight values have squared deviations adding up to 32, and
    // the root of 32 / 7 is 2.138, where dividing by 8 would give 2. Lists of no or one value have
    // a spread of 0 instead of a division by zero.
    const Case cases[] = {
        {{}, 0.0, 0.0},
        {{0.4}, 0.4, 0.0},
        {{1.0, 3.0}, 2.0, 1.41421356},
        {{2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0}, 5.0, 2.13808994},
    };
    for (const Case &c : cases) {
        const Spread s = MeanAndSpread(c.values);
        EXPECT_NEAR(s.mean, c.mean, 1e-8);
        EXPECT_NEAR(s.sd, c.sd, 1e-8);
    }
}

} // namespace
} // namespace votrack
