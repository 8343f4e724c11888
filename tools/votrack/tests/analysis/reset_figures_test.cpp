#include "analysis/reset_figures.h"

#include <gtest/gtest.h>

using namespace votrack;

namespace {

using E = FrameEvent;

// Started, 5 frames tracked (frame 4 with the target absent), a failure, two
// frames sat out, a restart and 3 frames to the end.
const std::vector<ResetFrame> kRun = {
    {E::Start, 1.0, true},    {E::Tracked, 0.9, true}, {E::Tracked, 0.8, true}, {E::Tracked, 0.7, true},
    {E::Tracked, 0.6, false}, {E::Tracked, 0.5, true}, {E::Failure, 0.0, true}, {E::Skipped, 0.0, true},
    {E::Skipped, 0.0, true},  {E::Start, 1.0, true},   {E::Tracked, 0.4, true}, {E::Tracked, 0.3, true},
    {E::Tracked, 0.2, true},
};

TEST(ResetFiguresTest, AccuracyLeavesOutTheBurnInOfEveryStart)
{
    // All tracked frames with the target: 0.9 0.8 0.7 0.5 0.4 0.3 0.2.
    const AccuracyTally all = ResetAccuracy(kRun, 0);
    EXPECT_EQ(all.frames, 7);
    EXPECT_NEAR(all.Mean(), 3.8 / 7, 1e-12);
    // Burn-in 3: the start and 2 frames after it out: frames 3 (0.7), 5 (0.5) and 12 (0.2).
    const AccuracyTally burnt = ResetAccuracy(kRun, 3);
    EXPECT_EQ(burnt.frames, 3);
    EXPECT_NEAR(burnt.Mean(), 1.4 / 3, 1e-12);
    // VOT's 10: no frame of this run is 10 after its start.
    EXPECT_EQ(ResetAccuracy(kRun, kAccuracyBurnIn).frames, 0);
    EXPECT_EQ(ResetAccuracy(kRun, kAccuracyBurnIn).Mean(), 0.0);
}

TEST(ResetFiguresTest, ExpectedAverageOverlapByHand)
{
    const std::vector<ResetFragment> fragments = ResetFragments(kRun);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_EQ(fragments[0].overlaps, (std::vector<double>{0.9, 0.8, 0.7, 0.5, 0.0}));
    EXPECT_TRUE(fragments[0].failed);
    EXPECT_EQ(fragments[1].overlaps, (std::vector<double>{0.4, 0.3, 0.2}));
    EXPECT_FALSE(fragments[1].failed);

    // n: fragment 1's mean over n (zeros past its failure), fragment 2's while it lasts.
    const double expected[] = {
        (0.9 + 0.4) / 2,         // 1
        (1.7 / 2 + 0.7 / 2) / 2, // 2
        (2.4 / 3 + 0.9 / 3) / 2, // 3
        2.9 / 4,                 // 4: fragment 2 ended at 3 without failing
        2.9 / 5,                 // 5
        2.9 / 6,                 // 6
    };
    const std::vector<double> curve = ExpectedOverlapCurve(fragments, 6);
    ASSERT_EQ(curve.size(), 6u);
    for (size_t n = 0; n < 6; ++n) {
        EXPECT_NEAR(curve[n], expected[n], 1e-12) << n + 1;
    }
    EXPECT_NEAR(ExpectedAverageOverlap(fragments, EaoInterval{2, 5}).value(),
                (expected[1] + expected[2] + expected[3] + expected[4]) / 4, 1e-12);

    // A length no fragment reaches counts for nothing; with none in the interval there is no EAO.
    const std::vector<ResetFragment> unfailed = {fragments[1]};
    EXPECT_LT(ExpectedOverlapCurve(unfailed, 4)[3], 0.0);
    EXPECT_NEAR(ExpectedAverageOverlap(unfailed, EaoInterval{3, 8}).value(), 0.9 / 3, 1e-12);
    EXPECT_FALSE(ExpectedAverageOverlap(unfailed, EaoInterval{4, 8}).has_value());
    EXPECT_FALSE(ExpectedAverageOverlap({}, EaoInterval{1, 5}).has_value());
}

TEST(ResetFiguresTest, TypicalLengthsAreTheMiddleHalf)
{
    const EaoInterval five = TypicalLengths({11, 21, 31, 41, 51});
    EXPECT_EQ(five.low, 20);
    EXPECT_EQ(five.high, 40);
    const EaoInterval one = TypicalLengths({5});
    EXPECT_EQ(one.low, 4);
    EXPECT_EQ(one.high, 4);
}

} // namespace
