// VoTracker per-frame step: peak gate, scale search, box arithmetic, the
// learning gate, the running statistics and the log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kcf/tracker/vo_tracker.h"
#include "support/log_capture.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"
#include "utils/vo_tracker_geometry.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using TestSupport::LogCapture;
using TrackerTestFrames::Background;
using TrackerTestFrames::Black;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Scene;
using Tracking::TrackingRoi;
using Tracking::VoTracker;

const char kCorrelationLine[] = "gaussianCorrelation:Time_Cost(";

int CountCorrelations(const LogCapture &log)
{
    return static_cast<int>(log.CountStartingWith(kCorrelationLine));
}

// Correlations logged before the statistics line: the detection work of a
// frame, without the model update that may follow.
int CountDetections(const LogCapture &log)
{
    int count = 0;
    for (const TestSupport::CapturedLine &line : log.Lines()) {
        if (line.message.rfind("mFrameCnt = ", 0) == 0) {
            break;
        }
        count += line.message.rfind(kCorrelationLine, 0) == 0 ? 1 : 0;
    }
    return count;
}

// "gaussianCorrelation:Time_Cost(<digits>)us.\n"
bool IsTimingLine(const std::string &line)
{
    const std::string prefix = kCorrelationLine;
    const std::string suffix = ")us.\n";
    if (line.size() <= prefix.size() + suffix.size() || line.rfind(prefix, 0) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string digits = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// The statistics line, recognised by reading its values back and writing them
// again with the same format.
bool IsStatisticsLine(const std::string &line, int frameCnt)
{
    const char format[] =
        "mFrameCnt = %d, mConfidence =%f, mHistoryAverageConfidence = %f, mAPCE=%f, mHistoryAverageAPCE = %f";
    int count = 0;
    float values[4] = {};
    if (std::sscanf(line.c_str(), format, &count, &values[0], &values[1], &values[2], &values[3]) != 5) {
        return false;
    }
    char rebuilt[256];
    std::snprintf(rebuilt, sizeof(rebuilt), format, count, values[0], values[1], values[2], values[3]);
    return count == frameCnt && line == rebuilt;
}

// The largest change of any template value since the copy was taken.
float TemplateShift(VoTracker &tracker, const std::vector<float> &before)
{
    const float *model = Access::ModelFeatures(tracker);
    float shift = 0.0F;
    for (int32_t i = 0; i < Access::kSetFloats; ++i) {
        shift = std::max(shift, std::fabs(model[i] - before[i]));
    }
    return shift;
}

std::vector<float> TemplateCopy(VoTracker &tracker)
{
    const float *model = Access::ModelFeatures(tracker);
    return std::vector<float>(model, model + Access::kSetFloats);
}

bool SameRoi(const TrackingRoi &a, const TrackingRoi &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A black frame has no gradients, so its windows have all-zero features and the
// response is whatever Access::PlantFlatResponse sets. Padding 2.4 makes the
// scale exactly 1 for a 40-pixel target, so the flat map's peak at cell (0, 0)
// (12 cells up and left of the centre) moves the box by exactly 48 pixels.
class VoTrackerBlankFrameTest : public ::testing::Test {
protected:
    static constexpr float kPadding = 2.4F;

    void SetUp() override
    {
        ASSERT_EQ(tracker.Create(), 0);
        TKRect box = kStart;
        ASSERT_EQ(tracker.Init(Input(frame, kPadding), box), 1.0F);
        ASSERT_EQ(Access::ModelNorm(tracker), 0.0F) << "a black frame must give empty features";
        ASSERT_EQ(Access::Scale(tracker), 1.0F);
    }

    const TKRect kStart = {300, 200, 40, 40};
    Nv21Frame frame = Black(640, 480);
    VoTracker tracker;
};

struct GateCase {
    const char *name;
    float response;
    float scaleStep;
    int detections;
    bool roiMoves;
};

TEST_F(VoTrackerBlankFrameTest, PeakGateDecidesScaleSearchAndMove)
{
    const GateCase cases[] = {
        // 0.12 itself is not reachable through the filter's arithmetic: these
        // are the nearest peaks on either side of it.
        {"peak just below 0.12: no scale search, box kept", 0.12F, 1.08F, 1, false},
        {"peak just above 0.12: both trial windows, box moved", std::nextafter(0.12F, 1.0F), 1.08F, 3, true},
        {"scale step 1: no scale search", 0.5F, 1.0F, 1, true},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.name);
        TKRect box = kStart;
        ASSERT_EQ(tracker.Init(Input(frame, kPadding), box), 1.0F);
        Access::ScaleStep(tracker) = c.scaleStep;
        Access::PlantFlatResponse(tracker, c.response);
        const TrackingRoi before = Access::Roi(tracker);

        LogCapture log;
        TKRect out = {0, 0, 0, 0};
        const float confidence = tracker.Update(Input(frame, kPadding), out);
        ASSERT_EQ(confidence > 0.12F, c.roiMoves);
        ASSERT_NEAR(confidence, c.response, 1e-7F);
        EXPECT_EQ(CountDetections(log), c.detections);
        // Equal trial peaks lose to the weighted comparison: the size stays.
        EXPECT_EQ(Access::Scale(tracker), 1.0F);
        // The moved box goes out either way.
        EXPECT_EQ(out.x, 252);
        EXPECT_EQ(out.y, 152);
        EXPECT_EQ(out.width, 40);
        EXPECT_EQ(out.height, 40);
        const TrackingRoi moved = {252, 152, 40, 40};
        EXPECT_TRUE(SameRoi(Access::Roi(tracker), c.roiMoves ? moved : before));
    }
}

TEST_F(VoTrackerBlankFrameTest, TrialWindowsStayBetweenOnePixelAndTheTrackedExtent)
{
    struct {
        float width;
        int trials;
    } const cases[] = {
        {40.0F, 2},
        {static_cast<float>(Tracking::kMaxTrackedExtent) / 1.05F, 1}, // the larger window is not tried
        {1.05F, 1},                                                   // the smaller window is not tried
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        Access::PlantFlatResponse(tracker, 0.5F);
        // Nothing beats this peak, so every allowed window is tried.
        Tracking::TrackingResult result = {{0.0F, 0.0F}, 0.0F, 100.0F};
        float width = c.width;
        float height = c.width;
        LogCapture log;
        Access::MultiscaleDetect(tracker, Input(frame, kPadding), result, width, height);
        EXPECT_EQ(CountCorrelations(log), c.trials);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(result.peak, 100.0F);
    }
}

TEST_F(VoTrackerBlankFrameTest, InitThenUpdateAlwaysMovesTheBox)
{
    // Peak 0 (no positive response) at cell (0, 0): the box still follows it.
    Access::PlantFlatResponse(tracker, -1.0F);
    LogCapture log;
    TKRect out = {0, 0, 0, 0};
    EXPECT_EQ(tracker.InitThenUpdate(Input(frame, kPadding), out), 0.0F);
    EXPECT_EQ(CountDetections(log), 1);
    EXPECT_EQ(Access::FrameCnt(tracker), 1U);
    EXPECT_TRUE(SameRoi(Access::Roi(tracker), TrackingRoi{252, 152, 40, 40}));
    EXPECT_EQ(out.x, 252);
    EXPECT_EQ(out.y, 152);
    EXPECT_EQ(log.Count(Platform::LogLevel::Debug, "roi[252 152 40 40], whRatio=1.000000"), 1U);
}

struct StatisticsCase {
    const char *name;
    uint32_t frameCnt; // before the call
    bool initThenUpdate;
    uint32_t frameCntAfter;
    bool sumsRestart;
    bool lowQuality;
};

TEST_F(VoTrackerBlankFrameTest, StatisticsRestartOnlyOnTheFirstFrame)
{
    const StatisticsCase cases[] = {
        {"InitThenUpdate right after Init", 1, true, 1, true, false},
        {"Update right after Init", 1, false, 2, false, true},
        {"Update of a tracker never initialised", 0, false, 1, true, false},
    };
    const float oldConfidenceSum = 100.0F;
    const float oldApceSum = 1.0e6F;
    for (const StatisticsCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A flat map above 1 has APCE 1.
        Access::PlantFlatResponse(tracker, 2.0F);
        Access::FrameCnt(tracker) = c.frameCnt;
        Access::ConfidenceSum(tracker) = oldConfidenceSum;
        Access::ApceSum(tracker) = oldApceSum;
        TKRect out = {0, 0, 0, 0};
        if (c.initThenUpdate) {
            tracker.InitThenUpdate(Input(frame, kPadding), out);
        } else {
            tracker.Update(Input(frame, kPadding), out);
        }
        EXPECT_EQ(Access::FrameCnt(tracker), c.frameCntAfter);
        EXPECT_EQ(Access::Confidence(tracker), 2.0F);
        EXPECT_EQ(Access::Apce(tracker), 1.0F);
        EXPECT_EQ(Access::ConfidenceSum(tracker), c.sumsRestart ? 2.0F : oldConfidenceSum + 2.0F);
        EXPECT_EQ(Access::ApceSum(tracker), c.sumsRestart ? 1.0F : oldApceSum + 1.0F);
        // Far below the inherited averages, the frame is judged low quality.
        EXPECT_EQ(Access::LowQuality(tracker), c.lowQuality);
        TKRect reset = kStart;
        ASSERT_EQ(tracker.Init(Input(frame, kPadding), reset), 1.0F);
    }
}

struct ClampCase {
    TKRect box;
    int32_t x;
    int32_t y;
};

TEST(VoTrackerBoxTest, ClampKeepsOnePixelInsideTheFrame)
{
    const ClampCase cases[] = {
        {{-60, 10, 50, 40}, -49, 10},
        {{-50, 10, 50, 40}, -49, 10},
        {{-49, 10, 50, 40}, -49, 10},
        {{10, -60, 40, 50}, 10, -49},
        {{639, 10, 40, 40}, 638, 10},
        {{700, 10, 40, 40}, 638, 10},
        {{638, 479, 40, 40}, 638, 478},
        {{0, 0, 0, 0}, 1, 1},
        // Sums that would leave int32 stay defined.
        {{INT32_MIN + 5, 10, 10, 40}, -9, 10},
        {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 638, 478},
    };
    VoTracker tracker;
    Nv21Frame frame = Black(640, 480);
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x << "," << c.box.y << "," << c.box.width << "," << c.box.height);
        TKRect box = c.box;
        Access::ClampToFrame(tracker, box, Input(frame, 2.5F));
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
}

struct AspectCase {
    float whRatio;
    TKRect box;
    TKRect expected;
};

TEST(VoTrackerBoxTest, AspectIsRestoredAroundTheSquaresCentre)
{
    const AspectCase cases[] = {
        {2.0F, {100, 100, 40, 40}, {80, 100, 80, 40}},
        {0.5F, {100, 100, 40, 40}, {100, 80, 40, 80}},
        {1.0F, {100, 100, 40, 40}, {100, 100, 40, 40}},
        {1.5F, {100, 100, 41, 41}, {90, 100, 61, 41}},
        {0.75F, {-5, 7, 45, 45}, {-5, -1, 45, 60}},
        // A size beyond int32 saturates instead of wrapping.
        {4096.0F, {0, 0, 1 << 20, 1 << 20}, {(1 << 19) - INT32_MAX / 2, 0, INT32_MAX, 1 << 20}},
    };
    VoTracker tracker;
    for (const AspectCase &c : cases) {
        SCOPED_TRACE(c.whRatio);
        Access::WhRatio(tracker) = c.whRatio;
        TKRect box = c.box;
        Access::RestoreAspect(tracker, box);
        EXPECT_EQ(box.x, c.expected.x);
        EXPECT_EQ(box.y, c.expected.y);
        EXPECT_EQ(box.width, c.expected.width);
        EXPECT_EQ(box.height, c.expected.height);
    }
}

struct RecentreCase {
    const char *name;
    TKRect box;
    TrackingRoi expected; // from a window of side 40 at (100, 100)
};

TEST(VoTrackerBoxTest, RecentreMovesTheWindowsCentreOnlyForABoxWithSize)
{
    const RecentreCase cases[] = {
        {"a square box", {300, 200, 40, 40}, {300.0F, 200.0F, 40.0F, 40.0F}},
        {"a wide box of another size: the centre only", {300, 200, 81, 20}, {320.0F, 190.0F, 40.0F, 40.0F}},
        {"partly off the frame", {-30, -10, 40, 40}, {-30.0F, -10.0F, 40.0F, 40.0F}},
        {"no width", {300, 200, 0, 40}, {100.0F, 100.0F, 40.0F, 40.0F}},
        {"a negative height", {300, 200, 40, -40}, {100.0F, 100.0F, 40.0F, 40.0F}},
        {"beyond the tracked extent", {INT32_MAX - 10, 0, 8, 8}, {100.0F, 100.0F, 40.0F, 40.0F}},
    };
    for (const RecentreCase &c : cases) {
        SCOPED_TRACE(c.name);
        VoTracker tracker;
        Access::Roi(tracker) = TrackingRoi{100.0F, 100.0F, 40.0F, 40.0F};
        Access::Scale(tracker) = 1.25F;
        tracker.Recentre(c.box);
        const TrackingRoi roi = Access::Roi(tracker);
        EXPECT_EQ(roi.x, c.expected.x);
        EXPECT_EQ(roi.y, c.expected.y);
        EXPECT_EQ(roi.width, c.expected.width);
        EXPECT_EQ(roi.height, c.expected.height);
        EXPECT_EQ(Access::Scale(tracker), 1.25F);
    }
}

struct LearnCase {
    const char *name;
    float confidence;
    int32_t keepCnt;
    bool lowQuality;
    TKRect box;
    bool learns;
};

// Learning is observed on a frame where the target has moved: blending that
// frame's window into the template shifts it by a visible amount, while a frame
// identical to the one of Init would leave it in place up to rounding.
TEST(VoTrackerLearnGateTest, ModelLearnsOnlyFromGoodFramesAwayFromTheBorder)
{
    const LearnCase cases[] = {
        {"held target below 0.35", 0.3F, 1, false, {200, 200, 40, 40}, false},
        {"free target below 0.35", 0.3F, 0, false, {200, 200, 40, 40}, true},
        {"held target at 0.35", 0.35F, 1, false, {200, 200, 40, 40}, true},
        {"low quality", 0.9F, 0, true, {200, 200, 40, 40}, false},
        {"left border", 0.9F, 0, false, {0, 200, 40, 40}, false},
        {"one pixel from the left border", 0.9F, 0, false, {1, 200, 40, 40}, true},
        {"top border", 0.9F, 0, false, {200, 0, 40, 40}, false},
        {"right border", 0.9F, 0, false, {600, 200, 40, 40}, false},
        {"just inside the right border", 0.9F, 0, false, {599, 200, 40, 40}, true},
        {"bottom border", 0.9F, 0, false, {200, 440, 40, 40}, false},
        {"just inside the bottom border", 0.9F, 0, false, {200, 439, 40, 40}, true},
    };
    const Background background{4, 4, 128, 80};
    Nv21Frame first = Scene(640, 480, background, TrackerTestFrames::Object{{200, 200, 40, 40}, 9});
    Nv21Frame moved = Scene(640, 480, background, TrackerTestFrames::Object{{212, 206, 40, 40}, 9});
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    for (const LearnCase &c : cases) {
        SCOPED_TRACE(c.name);
        TKRect start = {200, 200, 40, 40};
        ASSERT_EQ(tracker.Init(Input(first, 2.5F), start), 1.0F);
        Access::Confidence(tracker) = c.confidence;
        Access::LowQuality(tracker) = c.lowQuality;
        const std::vector<float> before = TemplateCopy(tracker);
        const std::vector<float> alpha(Access::AlphaFreq(tracker), Access::AlphaFreq(tracker) + 2 * Access::kCells);
        float scale = 0.0F;
        for (float v : before) {
            scale = std::max(scale, std::fabs(v));
        }
        ASSERT_GT(scale, 0.0F);

        LogCapture log;
        Access::UpdateTrackingModel(tracker, c.box, Input(moved, 2.5F, c.keepCnt));
        EXPECT_EQ(CountCorrelations(log), c.learns ? 1 : 0);
        const float shift = TemplateShift(tracker, before);
        const bool alphaKept =
            std::memcmp(alpha.data(), Access::AlphaFreq(tracker), sizeof(float) * 2 * Access::kCells) == 0;
        if (c.learns) {
            // A learning rate of 0.012 moves some feature by far more than
            // rounding would.
            EXPECT_GT(shift, 1e-3F * scale);
            EXPECT_FALSE(alphaKept);
        } else {
            EXPECT_EQ(shift, 0.0F);
            EXPECT_TRUE(alphaKept);
        }
    }
}

// The caller's learning rate is the share of the learnt window in the model;
// 0 leaves the tracker's own 0.012.
TEST(VoTrackerLearnGateTest, ModelTakesTheCallersShareOfTheWindow)
{
    const Background background{4, 4, 128, 80};
    Nv21Frame first = Scene(640, 480, background, TrackerTestFrames::Object{{200, 200, 40, 40}, 9});
    Nv21Frame moved = Scene(640, 480, background, TrackerTestFrames::Object{{212, 206, 40, 40}, 9});
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    for (const float rate : {0.0F, 0.03F, 0.5F}) {
        SCOPED_TRACE(rate);
        TKRect start = {200, 200, 40, 40};
        ASSERT_EQ(tracker.Init(Input(first, 2.5F), start), 1.0F);
        Access::Confidence(tracker) = 0.9F;
        Access::LowQuality(tracker) = false;
        const std::vector<float> before = TemplateCopy(tracker);
        Tracking::TrackerInput input = Input(moved, 2.5F);
        input.tuning.learnRate = rate;
        Access::UpdateTrackingModel(tracker, start, input);
        const float eta = rate > 0.0F ? rate : 0.012F;
        const float *patch = Access::PatchFeatures(tracker);
        const float *model = Access::ModelFeatures(tracker);
        float worst = 0.0F;
        float largest = 0.0F;
        for (int32_t i = 0; i < Access::kSetFloats; ++i) {
            worst = std::max(worst, std::fabs(model[i] - ((1.0F - eta) * before[i] + eta * patch[i])));
            largest = std::max(largest, std::fabs(patch[i] - before[i]));
        }
        ASSERT_GT(largest, 0.0F);
        EXPECT_LT(worst, 1e-4F * largest);
    }
}

// A first target tracked for a long time must not leave its quality history
// to the next one: the averages would dwarf the new target's frames, mark each
// of them low quality and keep the model from ever learning.
TEST(VoTrackerStatisticsTest, SecondTargetAfterALongRunStillLearns)
{
    const Background background{21, 4, 110, 60};
    const TrackerTestFrames::Object first{{120, 120, 48, 48}, 5};
    Nv21Frame still = Scene(640, 480, background, first);
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    TKRect box = first.box;
    ASSERT_EQ(tracker.Init(Input(still, 2.5F), box), 1.0F);
    for (int i = 0; i < 100; ++i) {
        TKRect out = {0, 0, 0, 0};
        ASSERT_GT(tracker.Update(Input(still, 2.5F), out), 0.5F) << "frame " << i;
    }

    const TKRect second = {400, 260, 48, 48};
    Nv21Frame before = Scene(640, 480, background, TrackerTestFrames::Object{second, 17});
    Nv21Frame moved = Scene(640, 480, background, TrackerTestFrames::Object{{404, 263, 48, 48}, 17});
    box = second;
    ASSERT_EQ(tracker.Init(Input(before, 2.5F), box), 1.0F);
    const std::vector<float> learnt = TemplateCopy(tracker);
    TKRect out = {0, 0, 0, 0};
    const float confidence = tracker.Update(Input(moved, 2.5F), out);
    ASSERT_GT(confidence, 0.5F);
    EXPECT_EQ(Access::ConfidenceSum(tracker), confidence);
    EXPECT_EQ(Access::ApceSum(tracker), Access::Apce(tracker));
    EXPECT_FALSE(Access::LowQuality(tracker));
    EXPECT_GT(TemplateShift(tracker, learnt), 1e-4F);
}

TEST(VoTrackerLogTest, FrameLinesCarryTheStatisticsAndTheBox)
{
    Nv21Frame frame = Scene(320, 240, Background{12, 4, 128, 90});
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    TKRect box = {140, 100, 80, 40};
    ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);

    TKRect out = {0, 0, 0, 0};
    {
        LogCapture log;
        const float confidence = tracker.Update(Input(frame, 2.5F), out);
        int timingLines = 0;
        int statisticsLines = 0;
        for (const TestSupport::CapturedLine &line : log.Lines()) {
            if (line.level != Platform::LogLevel::Debug) {
                continue;
            }
            timingLines += IsTimingLine(line.message) ? 1 : 0;
            statisticsLines += IsStatisticsLine(line.message, 2) ? 1 : 0;
        }
        EXPECT_GE(timingLines, 3);
        EXPECT_EQ(statisticsLines, 1);
        char expected[128];
        std::snprintf(expected, sizeof(expected), "fin Update, result[%d, %d, %d, %d], confidence = %f", out.x, out.y,
                      out.width, out.height, confidence);
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, expected), 1U);
        // The aspect ratio of the learnt box comes back on output.
        EXPECT_EQ(out.width, 2 * out.height);
    }
    {
        // Filtered out, the lines are not written at all.
        LogCapture quiet(Platform::LogLevel::Warn);
        tracker.Update(Input(frame, 2.5F), out);
        EXPECT_TRUE(quiet.Lines().empty());
    }
}

} // namespace
