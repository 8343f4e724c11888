// VoTracker following synthetic objects: translation over a long sequence and
// the choice of the trial window when the object changes size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kcf/vo_tracker.h"
#include "kcf/vo_tracker_test_access.h"
#include "kcf/vo_tracker_test_frames.h"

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

} // namespace
