// VoTracker's frozen reference of the touched target: each box's likeness to
// it, high while the box shows the target, low once the box is on another
// texture; and without the measure, tracking exactly as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kcf/tracker/vo_tracker.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using TrackerTestFrames::Background;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Object;
using Tracking::TrackerInput;
using Tracking::VoTracker;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kSide = 48;
constexpr float kPadding = 2.5F;
const Background kGround = {21, 16, 110, 15};

Nv21Frame Draw(const TKRect &object, uint32_t seed)
{
    return TrackerTestFrames::Scene(kWidth, kHeight, kGround, Object{object, seed, 1.0F, 6});
}

TrackerInput Measured(Nv21Frame &frame)
{
    TrackerInput input = Input(frame, kPadding);
    input.measureLook = 1;
    return input;
}

TEST(VoTrackerLookTest, BoxOnTheTargetIsLikeTheTouchAndABoxOnAnotherTextureIsNot)
{
    const TKRect touched = {280, 200, kSide, kSide};
    struct Case {
        const char *what;
        TKRect object; // where the object stands on the frame after the touch
        uint32_t seed; // its texture: 77 is the touched one
        float low;
        float high;
    };
    const Case cases[] = {
        {"the touched frame again", touched, 77, 0.99F, 1.01F},
        {"the target moved a few pixels", {285, 197, kSide, kSide}, 77, 0.6F, 1.01F},
        {"another texture where the target was", touched, 5, -1.0F, 0.3F},
        {"the target gone, only the ground", {0, 0, 0, 0}, 77, -1.0F, 0.3F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        Nv21Frame frame = Draw(touched, 77);
        TKRect box = touched;
        ASSERT_EQ(tracker.Init(Measured(frame), box), 1.0F);
        EXPECT_EQ(tracker.LookSimilarity(), 1.0F) << "nothing measured yet";
        Nv21Frame next = Draw(c.object, c.seed);
        TKRect out = {0, 0, 0, 0};
        tracker.Update(Measured(next), out);
        EXPECT_GE(tracker.LookSimilarity(), c.low);
        EXPECT_LE(tracker.LookSimilarity(), c.high);
    }
}

// The adaptive model learns whatever it is moved onto; the reference does not.
TEST(VoTrackerLookTest, ReferenceStaysTheTouchedTargetsWhileTheModelLearnsTheGround)
{
    const TKRect touched = {280, 200, kSide, kSide};
    VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    Nv21Frame frame = Draw(touched, 77);
    TKRect box = touched;
    ASSERT_EQ(tracker.Init(Measured(frame), box), 1.0F);
    Nv21Frame ground = Draw(TKRect{0, 0, 0, 0}, 77);
    for (int t = 0; t < 40; ++t) {
        TKRect out = {0, 0, 0, 0};
        tracker.Update(Measured(ground), out);
        ASSERT_LT(tracker.LookSimilarity(), 0.3F) << "frame " << t;
    }
    TKRect out = {0, 0, 0, 0};
    tracker.Update(Measured(frame), out);
    EXPECT_GT(tracker.LookSimilarity(), 0.6F) << "the target back in place";
}

// Measured or not, the tracker gives the same boxes and peaks; unmeasured, its
// likeness stays 1.
TEST(VoTrackerLookTest, MeasureChangesNoBoxAndNoPeak)
{
    VoTracker measured;
    VoTracker plain;
    ASSERT_EQ(measured.Create(), 0);
    ASSERT_EQ(plain.Create(), 0);
    TKRect object = {280, 200, kSide, kSide};
    Nv21Frame frame = Draw(object, 77);
    TKRect a = object;
    TKRect b = object;
    ASSERT_EQ(measured.Init(Measured(frame), a), 1.0F);
    ASSERT_EQ(plain.Init(Input(frame, kPadding), b), 1.0F);
    for (int t = 1; t <= 30; ++t) {
        // The target runs off into the ground halfway, so that frames go unlearnt too.
        object = t < 15 ? TKRect{280 + 3 * t, 200 + t, kSide, kSide} : TKRect{0, 0, 0, 0};
        frame = Draw(object, 77);
        const float peakMeasured = measured.Update(Measured(frame), a);
        const float peakPlain = plain.Update(Input(frame, kPadding), b);
        ASSERT_EQ(peakMeasured, peakPlain) << "frame " << t;
        ASSERT_EQ(a.x, b.x) << "frame " << t;
        ASSERT_EQ(a.y, b.y) << "frame " << t;
        ASSERT_EQ(a.width, b.width) << "frame " << t;
        ASSERT_EQ(plain.LookSimilarity(), 1.0F) << "frame " << t;
    }
}

// The box measured where the touch was: the target has moved on and the
// ground shows there, so the reference is sought over the window.
TEST(VoTrackerLookTest, UnlikeBoxHasTheTargetSoughtOverItsWindow)
{
    const TKRect touched = {280, 200, kSide, kSide};
    const TKRect moved = {296, 190, kSide, kSide};
    struct Case {
        const char *what;
        TKRect object;
        float findBelow;
        float findAbove;
        TKRect centre; // where the window's centre ends, within a cell
    };
    const Case cases[] = {
        {"found where it moved", moved, 0.9F, 0.5F, moved},
        {"no search", moved, 0.9F, 0.0F, touched},
        {"the box like enough", moved, 0.01F, 0.5F, touched},
        {"nothing like it in the window", {0, 0, 0, 0}, 0.9F, 0.5F, touched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        Nv21Frame frame = Draw(touched, 77);
        TKRect box = touched;
        ASSERT_EQ(tracker.Init(Measured(frame), box), 1.0F);
        Nv21Frame next = Draw(c.object, 77);
        TrackerInput input = Measured(next);
        input.findBelow = c.findBelow;
        input.findAbove = c.findAbove;
        Access::MeasureLook(tracker, input, Access::Roi(tracker));
        const Tracking::TrackingRoi &roi = Access::Roi(tracker);
        const float cell = 4.0F * kPadding * static_cast<float>(kSide) / 96.0F;
        EXPECT_LE(std::abs(roi.x + 0.5F * roi.width - static_cast<float>(c.centre.x + kSide / 2)), cell);
        EXPECT_LE(std::abs(roi.y + 0.5F * roi.height - static_cast<float>(c.centre.y + kSide / 2)), cell);
        EXPECT_EQ(roi.width, static_cast<float>(kSide));
    }
}

} // namespace
