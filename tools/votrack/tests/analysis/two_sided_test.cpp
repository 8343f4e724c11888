#include "analysis/two_sided.h"

#include "analysis/evaluation.h"

#include <gtest/gtest.h>

#include <optional>

namespace votrack {
namespace {

// One row of a hand-made run: the truth (none: the target is absent), the
// reported box (none: nothing reported) and the rule that fired.
struct Row {
    std::optional<Box> truth;
    std::optional<Box> box;
    const char *reason = "";
};

std::vector<TwoSidedFrame> Frames(const std::vector<Row> &rows)
{
    std::vector<TwoSidedFrame> frames;
    for (size_t i = 0; i < rows.size(); ++i) {
        TwoSidedFrame f;
        f.frame = static_cast<int>(i) + 1;
        f.hasTarget = rows[i].truth.has_value();
        f.truth = rows[i].truth.value_or(Box{});
        f.reported = rows[i].box.has_value();
        f.box = rows[i].box.value_or(Box{});
        f.stopReason = rows[i].reason;
        frames.push_back(f);
    }
    return frames;
}

const Box kTruth{0, 0, 10, 10};

TEST(TwoSidedTest, CountsBothFailuresOnAHandMadeRun)
{
    const std::vector<Row> rows = {
        {kTruth, Box{0, 0, 10, 10}},       // 1: exact, on target
        {kTruth, Box{0, 0, 10, 5}},        // 2: IoU 0.5 exactly, on target
        {kTruth, Box{0, 0, 10, 4.9}},      // 3: IoU 0.49: neither
        {kTruth, Box{9, 9, 10, 10}},       // 4: a corner: touches, not on target, not false
        {kTruth, Box{10, 0, 10, 10}},      // 5: edge to edge: IoU 0, a false box
        {kTruth, Box{50, 50, 10, 10}},     // 6: elsewhere: a false box
        {kTruth, std::nullopt},            // 7: nothing reported: a frame lost, not false
        {std::nullopt, Box{0, 0, 10, 10}}, // 8: a box while the target is absent: false
        {std::nullopt, std::nullopt},      // 9: absent and nothing reported: right, counted nowhere
    };
    const TwoSided m = MeasureTwoSided(Frames(rows));
    EXPECT_EQ(m.targetFrames, 7);
    EXPECT_EQ(m.onTarget, 2);
    EXPECT_EQ(m.reported, 7);
    EXPECT_EQ(m.falseBox, 3);
    EXPECT_DOUBLE_EQ(m.OnTargetShare(), 2.0 / 7.0);
    EXPECT_DOUBLE_EQ(m.FalseBoxShare(), 3.0 / 7.0);
    EXPECT_TRUE(m.stops.empty());
}

TEST(TwoSidedTest, AStopCarriesItsRuleAndTheOverlapOfTheLastBox)
{
    const std::vector<Row> rows = {
        {std::nullopt, std::nullopt, "refused-box: x=-5"},                        // 1: nothing before it
        {kTruth, Box{0, 0, 10, 8}},                                               // 2: IoU 0.8
        {kTruth, std::nullopt, "late-confidence: conf=0.2 <= 0.236 | switch: x"}, // 3: ends, on target
        {kTruth, Box{0, 0, 10, 3}},                                               // 4: IoU 0.3
        {kTruth, Box{50, 50, 10, 10}},                                            // 5: IoU 0, the last box
        {kTruth, std::nullopt},                                                   // 6: a box held back
        {kTruth, std::nullopt},                                                   // 7: a box held back
        {kTruth, std::nullopt, "keep: 2 low frames"},                             // 8: ends, off target
        {kTruth, Box{0, 0, 10, 10}},                                              // 9: IoU 1
        {kTruth, std::nullopt},                                                   // 10: held back
        {kTruth, std::nullopt, "keep: 1 low frame"},                              // 11: ends after a held box
        {kTruth, std::nullopt, "zoom: zoomRatio=2"},                              // 12: nothing since the last stop
    };
    const TwoSided m = MeasureTwoSided(Frames(rows));
    ASSERT_EQ(m.stops.size(), 5u);
    const struct {
        int frame;
        const char *rule;
        double iou;
        bool onTarget;
    } expected[] = {
        {1, "refused-box", 0.0, false}, {3, "late-confidence", 0.8, true}, {8, "keep", 0.0, false},
        {11, "keep", 1.0, true},        {12, "zoom", 0.0, false},
    };
    for (size_t i = 0; i < m.stops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.stops[i].frame, expected[i].frame);
        EXPECT_EQ(m.stops[i].rule, expected[i].rule);
        EXPECT_NEAR(m.stops[i].iou, expected[i].iou, 1e-12);
        EXPECT_EQ(m.stops[i].onTarget, expected[i].onTarget);
    }
    EXPECT_EQ(m.StopsOnTarget(), 2);
}

TEST(TwoSidedTest, EmptyRunsAndPooling)
{
    const TwoSided none = MeasureTwoSided({});
    EXPECT_EQ(none.OnTargetShare(), 0.0);
    EXPECT_EQ(none.FalseBoxShare(), 0.0);

    // Pooled over frames, not averaged over runs.
    TwoSided pooled = MeasureTwoSided(Frames({{kTruth, Box{0, 0, 10, 10}}}));
    pooled.Add(MeasureTwoSided(
        Frames({{kTruth, std::nullopt}, {kTruth, Box{50, 50, 5, 5}}, {kTruth, std::nullopt, "confidence: c"}})));
    EXPECT_EQ(pooled.targetFrames, 4);
    EXPECT_EQ(pooled.onTarget, 1);
    EXPECT_EQ(pooled.reported, 2);
    EXPECT_EQ(pooled.falseBox, 1);
    EXPECT_EQ(pooled.stops.size(), 1u);
}

// From the result files and a ground truth with absent frames: a frame is
// reported only when the tracker says it tracks, and a box on an absent
// frame is a false box that no target frame counts.
TEST(TwoSidedTest, FramesOfARunAgainstATruthWithAbsentFrames)
{
    SequenceTruth truth;
    truth.boxes = {kTruth, kTruth, Box{}, kTruth};
    truth.absent = {false, false, true, false};
    auto record = [](int frame, bool tracking, bool hasBox, const char *reason) {
        FrameRecord r;
        r.frame = frame;
        r.tracking = tracking;
        r.hasBox = hasBox;
        r.box = Box{0, 0, 10, 10};
        r.stopReason = reason;
        return r;
    };
    // Frame 2: a lost OpenCV tracker keeps its box, but reports nothing.
    const std::vector<FrameRecord> records{record(1, true, true, ""), record(2, false, true, ""),
                                           record(3, true, true, ""), record(4, false, false, "confidence: c")};
    const TwoSided m = MeasureTwoSided(TwoSidedFramesOf(records, truth));
    EXPECT_EQ(m.targetFrames, 3);
    EXPECT_EQ(m.onTarget, 1);
    EXPECT_EQ(m.reported, 2);
    EXPECT_EQ(m.falseBox, 1);
    ASSERT_EQ(m.stops.size(), 1u);
    EXPECT_EQ(m.stops[0].iou, 0.0); // the box before it was on an absent frame
}

} // namespace
} // namespace votrack
