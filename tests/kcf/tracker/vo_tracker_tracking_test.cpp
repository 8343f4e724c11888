// VoTracker following synthetic objects: translation over a long sequence,
// the choice of the trial window when the object changes size, and an object
// whose size changes over many frames: the window takes the trial factors
// exactly, so its size and the conversion of the response offset to pixels
// stay true however many scale steps it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "kcf/tracker/vo_tracker.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using TrackerTestFrames::Background;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Object;
using Tracking::VoTracker;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr uint32_t kBackgroundSeed = 21;
constexpr uint32_t kObjectSeed = 77;

Nv21Frame DrawScene(const TKRect &object, float textureScale = 1.0F, int32_t textureBlock = 6)
{
    return TrackerTestFrames::Scene(kWidth, kHeight, Background{kBackgroundSeed, 16, 110, 15},
                                    Object{object, kObjectSeed, textureScale, textureBlock});
}

TEST(VoTrackerTrackingTest, FollowsAMovingTexturedObject)
{
    constexpr int32_t kSide = 48;
    constexpr int kFrames = 150;
    const double pi = std::acos(-1.0);
    auto position = [pi](int t) {
        return TKRect{static_cast<int32_t>(std::lround(250 + 150 * std::sin(2 * pi * t / 150.0))),
                      static_cast<int32_t>(std::lround(200 + 80 * std::sin(2 * pi * t / 97.0))), kSide, kSide};
    };

    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    TKRect object = position(0);
    Nv21Frame frame = DrawScene(object);
    TKRect box = object;
    ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);

    int worst = 0;
    for (int t = 1; t <= kFrames; ++t) {
        object = position(t);
        frame = DrawScene(object);
        TKRect out = {0, 0, 0, 0};
        const float confidence = tracker.Update(Input(frame, 2.5F), out);
        const int ex = std::abs((out.x + out.width / 2) - (object.x + object.width / 2));
        const int ey = std::abs((out.y + out.height / 2) - (object.y + object.height / 2));
        worst = std::max(worst, std::max(ex, ey));
        ASSERT_LE(ex, 3) << "frame " << t;
        ASSERT_LE(ey, 3) << "frame " << t;
        ASSERT_GT(confidence, 0.3F) << "frame " << t;
        ASSERT_GE(out.width, kSide * 4 / 5) << "frame " << t;
        ASSERT_LE(out.width, kSide * 5 / 4) << "frame " << t;
    }
    RecordProperty("worstCentreError", worst);
}

struct ScaleCase {
    const char *name;
    float objectScale;
    float factor; // expected change of size and scale
};

TEST(VoTrackerTrackingTest, TrialWindowFollowsTheObjectsSize)
{
    const ScaleCase cases[] = {
        {"object shrinks: the smaller window wins", 0.85F, 0.926F},
        {"object grows: the larger window wins", 1.25F, 1.08F},
        {"same size: no change", 1.0F, 1.0F},
    };
    constexpr int32_t kSide = 48;
    const TKRect start = {296, 216, kSide, kSide};
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        // A coarse texture keeps the trial peaks well apart.
        Nv21Frame frame = DrawScene(start, 1.0F, 10);
        TKRect box = start;
        ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);
        const float scale = Access::Scale(tracker);

        const int32_t side = static_cast<int32_t>(std::lround(kSide * c.objectScale));
        const TKRect seen = {320 - side / 2, 240 - side / 2, side, side};
        frame = DrawScene(seen, c.objectScale, 10);
        TKRect out = {0, 0, 0, 0};
        tracker.Update(Input(frame, 2.5F), out);
        EXPECT_EQ(out.width, static_cast<int32_t>(static_cast<float>(kSide) * c.factor));
        EXPECT_FLOAT_EQ(Access::Scale(tracker), scale * c.factor);
        EXPECT_NEAR(out.x + out.width / 2, 320, 2);
        EXPECT_NEAR(out.y + out.height / 2, 240, 2);
    }
}

struct TunedScaleCase {
    const char *name;
    Tracking::TrackerTuning tuning;
    float objectScale;
    float factor; // expected change of size and scale
};

Tracking::TrackerTuning ScaleTuning(float step, int32_t levels, float weight = 0.0F)
{
    Tracking::TrackerTuning tuning;
    tuning.scaleStep = step;
    tuning.scaleLevels = levels;
    tuning.scaleWeight = weight;
    return tuning;
}

// The caller's scale tuning: more trial scales catch a larger jump in one
// frame, each step away costing the weight once more.
TEST(VoTrackerTrackingTest, TunedScaleSearchTakesTheBestTrial)
{
    const float step = 1.08F;
    const TunedScaleCase cases[] = {
        {"as today: one step of the fixed factors", Tracking::TrackerTuning{}, 1.35F, 1.08F},
        {"two levels: a jump of 35 % takes two steps up", ScaleTuning(0.0F, 2), 1.35F, step * step},
        {"two levels: a drop of 25 % takes two steps down", ScaleTuning(0.0F, 2), 0.75F, 1.0F / (step * step)},
        {"two levels, same size: no change", ScaleTuning(0.0F, 2), 1.0F, 1.0F},
        {"a coarser step is honoured", ScaleTuning(1.15F, 0), 1.15F, 1.15F},
        {"a coarser step on two levels", ScaleTuning(1.15F, 2), 1.4F, 1.15F * 1.15F},
        {"a weight far below 1 keeps the size", ScaleTuning(0.0F, 2, 0.5F), 1.35F, 1.0F},
    };
    constexpr int32_t kSide = 48;
    const TKRect start = {296, 216, kSide, kSide};
    for (const TunedScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        Nv21Frame frame = DrawScene(start, 1.0F, 10);
        TKRect box = start;
        ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);
        const float scale = Access::Scale(tracker);

        const int32_t side = static_cast<int32_t>(std::lround(kSide * c.objectScale));
        frame = DrawScene(TKRect{320 - side / 2, 240 - side / 2, side, side}, c.objectScale, 10);
        Tracking::TrackerInput input = Input(frame, 2.5F);
        input.tuning = c.tuning;
        TKRect out = {0, 0, 0, 0};
        tracker.Update(input, out);
        EXPECT_NEAR(Access::Scale(tracker), scale * c.factor, 1e-4F * scale);
        EXPECT_NEAR(out.width, static_cast<float>(kSide) * c.factor, 1.0F);
        EXPECT_NEAR(out.x + out.width / 2, 320, 2);
        EXPECT_NEAR(out.y + out.height / 2, 240, 2);
    }
}

struct ZoomCase {
    const char *name;
    float startSide;
    int frames;
    std::function<float(int)> zoom;   // the object's size in frame t relative to frame 0
    std::function<bool(int)> settled; // frames on which the size is held to sizeTolerance
    int32_t textureBlock;
    float sizeTolerance; // mean relative error of the box's side over the settled frames
    int centreTolerance; // pixels, on every frame
    float drift;         // radius in pixels of the slow path the object's centre takes
};

// The window changes size in steps of the trial factors, so it follows a
// change of size a step behind and is judged where the size has held still
// for a while. Here: 20 frames at full size, 150 shrinking geometrically to a
// third, 60 at a third, 150 growing back, 60 at full size.
constexpr int kHold = 60;
constexpr int kRamp = 150;
constexpr int kZoomFrames = 20 + kRamp + kHold + kRamp + kHold;

float ZoomToAThirdAndBack(int t)
{
    const float third = 1.0F / 3.0F;
    const int shrinkEnd = 20 + kRamp;
    const int growStart = shrinkEnd + kHold;
    if (t <= 20) {
        return 1.0F;
    }
    if (t <= shrinkEnd) {
        return std::pow(third, static_cast<float>(t - 20) / kRamp);
    }
    if (t <= growStart) {
        return third;
    }
    return std::pow(third, 1.0F - std::min(1.0F, static_cast<float>(t - growStart) / kRamp));
}

// The last 30 frames of either hold.
bool ZoomHeld(int t)
{
    const int lowHoldEnd = 20 + kRamp + kHold;
    return (t > lowHoldEnd - 30 && t <= lowHoldEnd) || t > kZoomFrames - 30;
}

std::function<float(int)> Growing(int frames, float high)
{
    return [frames, high](int t) { return std::pow(high, static_cast<float>(t) / static_cast<float>(frames)); };
}

// The object at frame t: its centre on a slow path, its texture magnified with it.
TKRect ZoomedObject(const ZoomCase &c, int t)
{
    const double pi = std::acos(-1.0);
    const int32_t side = static_cast<int32_t>(std::lround(c.startSide * c.zoom(t)));
    const int32_t cx = static_cast<int32_t>(std::lround(320 + c.drift * std::sin(2 * pi * t / 200.0)));
    const int32_t cy = static_cast<int32_t>(std::lround(240 + 0.75 * c.drift * std::sin(2 * pi * t / 130.0)));
    return TKRect{cx - side / 2, cy - side / 2, side, side};
}

class VoTrackerZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(VoTrackerZoomTest, BoxSizeAndCentreFollowTheObject)
{
    const ZoomCase &c = GetParam();
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    TKRect object = ZoomedObject(c, 0);
    Nv21Frame frame = DrawScene(object, c.zoom(0), c.textureBlock);
    TKRect box = object;
    ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);
    const float startScale = Access::Scale(tracker);
    const float startWindow = Access::Roi(tracker).width;

    double sizeErrors = 0.0;
    int settledFrames = 0;
    int worstCentre = 0;
    for (int t = 1; t <= c.frames; ++t) {
        object = ZoomedObject(c, t);
        frame = DrawScene(object, c.zoom(t), c.textureBlock);
        TKRect out = {0, 0, 0, 0};
        ASSERT_GT(tracker.Update(Input(frame, 2.5F), out), 0.12F) << "frame " << t;
        // The offset is converted at the window's own pixels per cell.
        ASSERT_NEAR(Access::Scale(tracker) / startScale, Access::Roi(tracker).width / startWindow, 1e-4)
            << "frame " << t;
        const int centre = std::max(std::abs((out.x + out.width / 2) - (object.x + object.width / 2)),
                                    std::abs((out.y + out.height / 2) - (object.y + object.height / 2)));
        worstCentre = std::max(worstCentre, centre);
        ASSERT_LE(centre, c.centreTolerance) << "frame " << t << ": box [" << out.x << ", " << out.y << ", "
                                             << out.width << ", " << out.height << "], object side " << object.width;
        if (c.settled(t)) {
            sizeErrors += std::fabs(out.width - object.width) / static_cast<double>(object.width);
            settledFrames += 1;
        }
    }
    ASSERT_GT(settledFrames, 0);
    EXPECT_LE(sizeErrors / settledFrames, c.sizeTolerance);
    RecordProperty("worstCentreError", worstCentre);
    RecordProperty("meanSizeError", std::to_string(sizeErrors / settledFrames));
}

void PrintTo(const ZoomCase &c, std::ostream *os)
{
    *os << c.name;
}

// Trial steps of 7 to 8 % with a 4 % margin for the current size leave the
// box within about a step of the object; a box whose size drifted from its
// window would be off by far more, and its centre with it.
INSTANTIATE_TEST_SUITE_P(Sequences, VoTrackerZoomTest,
                         ::testing::Values(ZoomCase{"ShrinksToAThirdAndGrowsBack", 120.0F, kZoomFrames,
                                                    ZoomToAThirdAndBack, ZoomHeld, 16, 0.05F, 2, 20.0F},
                                           // A side of 12 pixels or less grows only if the window keeps the fraction
                                           // a whole-pixel side drops on every step (12 x 1.08 truncates to 12). At a
                                           // pixel or so per cell the centre is coarser.
                                           ZoomCase{"TenPixelsGrowToThirty", 10.0F, 200, Growing(200, 3.0F),
                                                    [](int t) { return t > 150; }, 4, 0.10F, 6, 0.0F}),
                         [](const ::testing::TestParamInfo<ZoomCase> &info) { return std::string(info.param.name); });

} // namespace
