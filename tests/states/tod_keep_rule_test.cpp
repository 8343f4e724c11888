/*
 * Feeds made-up peak values to the keep rule and checks its verdict on each frame: report the box,
 * hide it, or end tracking. A peak is low when it falls under a percentage of the target's recent
 * level or under a fixed floor, and a run of low frames ends tracking. Start must come first,
 * since it takes the settings and drops the level and run of the previous target.
 */
#include "states/tod_keep_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Tracking {
namespace {

using Verdict = TodKeepRule::Verdict;

// The floor is in thousandths, so 150 stands for a peak of 0.15.
KeepTrackingSettings Settings(int32_t lowPercent, int32_t floorMilli, int32_t run, int32_t hide)
{
    KeepTrackingSettings s;
    s.lowPercent = lowPercent;
    s.lowFloorMilli = floorMilli;
    s.lowRun = run;
    s.hideLow = hide;
    return s;
}

std::vector<Verdict> Judge(const KeepTrackingSettings &settings, const std::vector<float> &peaks)
{
    // A fresh rule for each list of peaks, so no level or run leaks from one case into the next.
    TodKeepRule rule;
    rule.Start(settings);
    std::vector<Verdict> verdicts;
    for (float peak : peaks) {
        verdicts.push_back(rule.Observe(peak));
    }
    return verdicts;
}

TEST(TodKeepRuleTest, VerdictsOnSyntheticPeaks)
{
    const Verdict R = Verdict::kReport;
    const Verdict H = Verdict::kHide;
    const Verdict E = Verdict::kEnd;
    struct Case {
        const char *what;
        KeepTrackingSettings settings;
        std::vector<float> peaks;
        std::vector<Verdict> verdicts;
    };
    // With 50 percent, a level of 0.8 puts the limit at 0.4 and makes 0.3 low, while a level near
    // 0.25 gives about 0.125, so the 0.15 floor decides and 0.2 passes.
    const Case cases[] = {
        {"one low frame is held back and tracking goes on",
         Settings(50, 150, 3, 1),
         {0.5F, 0.1F, 0.5F, 0.5F},
         {R, H, R, R}},
        {"a run of low frames ends tracking on its last",
         Settings(50, 150, 3, 1),
         {0.5F, 0.1F, 0.1F, 0.1F},
         {R, H, H, E}},
        {"a good frame restarts the run",
         Settings(50, 150, 3, 1),
         {0.5F, 0.1F, 0.1F, 0.5F, 0.1F, 0.1F},
         {R, H, H, R, H, H}},
        // Above every absolute limit, but far below what this target gave: a
        // box on a distractor that matches the model a little.
        {"low against the target's own level",
         Settings(50, 150, 3, 1),
         {0.8F, 0.8F, 0.3F, 0.3F, 0.3F},
         {R, R, H, H, E}},
        {"a target whose peak runs low keeps a low level",
         Settings(50, 150, 3, 1),
         {0.25F, 0.24F, 0.26F, 0.2F},
         {R, R, R, R}},
        {"exactly at the limit is not low", Settings(50, 150, 2, 1), {0.4F, 0.2F, 0.2F}, {R, R, R}},
        {"the floor holds before any level", Settings(50, 150, 2, 1), {0.14F, 0.14F}, {H, E}},
        {"a peak that is not a number is low",
         Settings(50, 150, 2, 1),
         {0.5F, std::nanf(""), std::nanf("")},
         {R, H, E}},
        {"run 0 never ends", Settings(50, 150, 0, 1), {0.5F, 0.0F, 0.0F, 0.0F}, {R, H, H, H}},
        {"hideLow 0 reports low frames", Settings(50, 150, 3, 0), {0.5F, 0.1F, 0.1F, 0.1F}, {R, R, R, E}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Judge(c.settings, c.peaks), c.verdicts) << c.what;
    }
}

TEST(TodKeepRuleTest, LevelFollowsTheRecentFramesOnly)
{
    TodKeepRule rule;
    rule.Start(Settings(50, 100, 3, 1));
    for (int i = 0; i < 40; ++i) {
        rule.Observe(0.9F);
    }
    EXPECT_FLOAT_EQ(rule.Limit(), 0.45F);
    // The target's look changes slowly: the level comes down with it.
    for (int i = 0; i < 40; ++i) {
        // Not low even at the start of the change: 0.5 is still above the old limit of 0.45.
        ASSERT_EQ(rule.Observe(0.5F), Verdict::kReport) << i;
    }
    EXPECT_FLOAT_EQ(rule.Limit(), 0.25F);
    EXPECT_EQ(rule.Observe(0.24F), Verdict::kHide);
    EXPECT_EQ(rule.LowRun(), 1);
}

TEST(TodKeepRuleTest, StartForgetsTheLastTarget)
{
    TodKeepRule rule;
    rule.Start(Settings(50, 150, 2, 1));
    rule.Observe(0.9F);
    rule.Observe(0.1F);
    rule.Observe(0.1F);
    ASSERT_TRUE(rule.Ended());
    rule.Start(Settings(50, 150, 2, 1));
    EXPECT_FALSE(rule.Ended());
    EXPECT_EQ(rule.LowRun(), 0);
    // The old level of 0.9 would put the limit at 0.45 and hide 0.3. After Start only the 0.15
    // floor applies.
    EXPECT_EQ(rule.Observe(0.3F), Verdict::kReport) << "no level of the last target";
}

} // namespace
} // namespace Tracking
