/*
 * These tests drive the touch tracking state with a scripted tracker in place of the one Create
 * made. Touch writes an id and a box into the host frame, frames go through NeedRun, Prepare and
 * Run, and most tests count how many frames the state takes before it declines. A touch counts as
 * new by its id, not its box, and the last id survives ClearUp, so tests that loop over cases use
 * a fresh id for each. Confidence is judged one frame late, which explains many of the expected
 * counts.
 */
#include "states/tod_tracking_state.h"

#include <gtest/gtest.h>

#include "config/vo_tracking_config.h"
#include "states/state_frames.h"
#include "support/host_records.h"
#include "support/log_capture.h"

using TestSupport::LogCapture;
namespace Tracking {

// A tracker whose confidence the test sets, standing in for the correlation filter.
class ScriptedTracker : public TrackerBase {
public:
    int Create() override { return 0; }
    void Destroy() override {}
    // Ignores the box, so the first output shows the touched rectangle. The fixed 1.0 is also what
    // the first update is judged by, so that update is accepted whatever confidence the test has
    // set.
    float Init(TrackerInput input, TKRect &) override
    {
        ++initCalls;
        lastInput = input;
        return 1.0F;
    }
    // Counts nothing and returns 0.0, so a start through this call would fail the checks on
    // initCalls and on the first confidence.
    float InitThenUpdate(TrackerInput, TKRect &) override { return 0.0F; }
    float Update(TrackerInput input, TKRect &box) override
    {
        ++updateCalls;
        lastInput = input;
        box = nextBox;
        return confidence;
    }

    float confidence = 0.9F;
    TKRect nextBox = {300, 200, 40, 40};
    int initCalls = 0;
    int updateCalls = 0;
    TrackerInput lastInput;
};

struct TodTrackingStateTestAccess {
    static void UseTracker(TodTrackingState &state, TrackerBase *tracker) { state.mTracker = tracker; }
    static TrackerBase *Tracker(TodTrackingState &state) { return state.mTracker; }
};

namespace {

class TodTrackingStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.SetXmlCtrlConfig("algoEnable", "1");
        config.SetXmlCtrlConfig("touchTracking", "1");
        ASSERT_EQ(state.Create(&config), 0);
        // The pointer has to be saved before it is replaced, because TearDown puts it back for
        // Destroy.
        realTracker = TodTrackingStateTestAccess::Tracker(state);
        TodTrackingStateTestAccess::UseTracker(state, &tracker);
    }
    void TearDown() override
    {
        TodTrackingStateTestAccess::UseTracker(state, realTracker);
        state.Destroy();
    }

    // One frame as the manager drives it; returns whether the touch state took it.
    bool Frame(HostFrame &frame, TKParamOut &out) { return TestSupport::RunStateFrame(state, frame.in, out); }

    // The touch stays in the frame, so later frames repeat the same id and count as tracking
    // frames, not as new touches.
    void Touch(HostFrame &frame, int id, TKRect rect)
    {
        frame.in.touchId = id;
        frame.in.touchRect = rect;
    }

    // Runs frames until the state declines; returns the number of frames it took.
    int FramesUntilDecline(HostFrame &frame, int limit)
    {
        return TestSupport::FramesUntilDecline(state, frame.in, limit);
    }

    VoTrackingConfig config;
    TodTrackingState state;
    ScriptedTracker tracker;
    TrackerBase *realTracker = nullptr;
};

TEST_F(TodTrackingStateTest, NewTouchInitialisesThenUpdates)
{
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 7, {100, 50, 80, 40});
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.initCalls, 1);
    EXPECT_EQ(out.trackingType, 4);
    EXPECT_EQ(out.trackCnt, 1);
    EXPECT_EQ(out.confidence, 1.0F);
    EXPECT_EQ(out.rect.x, 100);
    EXPECT_EQ(out.rect.width, 80);
    EXPECT_EQ(out.trackingValid, 1);
    EXPECT_EQ(out.label, 0);
    EXPECT_EQ(out.imageWidth, 640);
    EXPECT_EQ(out.imageHeight, 480);
    EXPECT_EQ(out.predictNum, MarkedOutput().predictNum) << "predictions are not the touch state's";
    EXPECT_EQ(out.modelRunState, MarkedOutput().modelRunState);

    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.updateCalls, 1);
    EXPECT_EQ(out.trackCnt, 2);
    // The box now comes from the tracker's nextBox and no longer from the touch.
    EXPECT_EQ(out.rect.x, 300);
    EXPECT_EQ(tracker.lastInput.width, 640);
    EXPECT_EQ(tracker.lastInput.imageData, frame.pixels.data());
}

TEST_F(TodTrackingStateTest, UnusableOrRepeatedTouchesAreIgnored)
{
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 0, {10, 10, 20, 20}); // the first id must differ from 0
    EXPECT_FALSE(Frame(frame, out));
    // The zero width makes the touch unusable, but its id is remembered all the same. That is why
    // the corrected box with id 3 is refused next and only a new id can start tracking.
    Touch(frame, 3, {10, 10, 0, 20});
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 3, {10, 10, 20, 20}); // same id, now valid: still not new
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 4, {10, 10, 20, 0});
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 5, {10, 10, 20, 20});
    EXPECT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.updateCalls, 0);
}

// At 0.1 and 0.15 the third frame, the first to see the value, is declined, so two frames are
// taken. At 0.2 and 0.236 frames 3 to 30 are tolerated and frame 31, the 29th judged by the low
// value, is declined. At 0.3 tracking reaches the limit of 200.
TEST_F(TodTrackingStateTest, ConfidenceRules)
{
    struct Case {
        float confidence;
        int framesTracked; // including the initialising frame
    };
    // The check uses the previous frame's confidence: the first update sees Init's 1.0.
    const Case cases[] = {{0.3F, 200}, {0.2F, 30}, {0.1F, 2}, {0.236F, 30}, {0.15F, 2}};
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.confidence);
        state.ClearUp();
        HostFrame frame(640, 480);
        tracker.confidence = c.confidence;
        Touch(frame, id++, {100, 100, 50, 50});
        EXPECT_EQ(FramesUntilDecline(frame, 200), c.framesTracked);
    }
}

// The configuration value 1 allows tracking by itself, 0 leaves the choice to the host switch, and
// other values forbid it even when the host switch is on. The initialising frame and the first
// update pass unchecked, so a forbidden run still takes 2 frames; 50 is merely the limit.
TEST_F(TodTrackingStateTest, SwitchIsCheckedFromTheThirdFrame)
{
    struct Case {
        const char *configValue;
        int hostSwitch;
        int framesTracked;
    };
    const Case cases[] = {{"1", 0, 50}, {"0", 1, 50}, {"0", 0, 2}, {"2", 1, 2}, {"-1", 1, 2}};
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.configValue) + " host " + std::to_string(c.hostSwitch));
        config.SetXmlCtrlConfig("touchTracking", c.configValue);
        state.ClearUp();
        HostFrame frame(640, 480);
        frame.in.touchTrackingOn = c.hostSwitch;
        Touch(frame, id++, {100, 100, 50, 50});
        EXPECT_EQ(FramesUntilDecline(frame, 50), c.framesTracked);
    }
}

TEST_F(TodTrackingStateTest, ZoomChangeEndsTrackingOnThatFrame)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 5), 5);
    frame.in.zoomRatio = 1.5F;
    // The first frame with the other ratio is already declined, and the touch still in the frame
    // cannot restart tracking because its id is known.
    EXPECT_EQ(FramesUntilDecline(frame, 5), 0);
}

TEST_F(TodTrackingStateTest, UnconfirmedFramesEndTrackingOnTheThirtyFirst)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 2), 2); // init and first update
    // A value of 0.18 does not confirm the target. Each such frame adds one, the tracker sees the
    // count as keepCnt up to 30, and the frame that would make it 31 is declined.
    frame.in.szRoiConfidence = 0.18F;
    EXPECT_EQ(FramesUntilDecline(frame, 100), 30);
    EXPECT_EQ(tracker.lastInput.keepCnt, 30);
}

TEST_F(TodTrackingStateTest, ConfirmationResetsTheUnconfirmedCount)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 2), 2);
    frame.in.szRoiConfidence = 0.1F;
    EXPECT_EQ(FramesUntilDecline(frame, 20), 20);
    frame.in.szRoiConfidence = 0.5F;
    // A single confirmed frame clears the 20 collected so far. Without the reset only 10 more
    // unconfirmed frames would pass below, not 30.
    EXPECT_EQ(FramesUntilDecline(frame, 1), 1);
    EXPECT_EQ(state.KeepCnt(), 0);
    frame.in.szRoiConfidence = 0.1F;
    EXPECT_EQ(FramesUntilDecline(frame, 100), 30);
}

// A new id takes over in mid-run: the state calls Init again, the count restarts at 1 and the
// output jumps to the touched box.
TEST_F(TodTrackingStateTest, NewTouchWhileTrackingReinitialises)
{
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 4), 4);
    Touch(frame, 2, {200, 200, 60, 60});
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.initCalls, 2);
    EXPECT_EQ(out.trackCnt, 1);
    EXPECT_EQ(out.rect.x, 200);
}

TEST_F(TodTrackingStateTest, PaddingFollowsTheTargetSize)
{
    struct Case {
        int side; // larger side of the box on a 1000-pixel-wide frame
        float padding;
    };
    // Both limits belong to the smaller target: 300 of 1000 still gets 2.5 and 500 still gets 2.0,
    // while 501 drops to 1.6. The larger the target, the less padding around it.
    const Case cases[] = {{400, 2.0F}, {600, 1.6F}, {200, 2.5F}, {300, 2.5F}, {500, 2.0F}, {501, 1.6F}};
    int id = 1;
    for (const Case &c : cases) {
        state.ClearUp();
        HostFrame frame(1000, 600);
        TKParamOut out = MarkedOutput();
        Touch(frame, id++, {10, 10, c.side, 20});
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_FLOAT_EQ(state.Padding(), c.padding) << c.side;
        EXPECT_FLOAT_EQ(tracker.lastInput.padding, c.padding) << c.side;
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_FLOAT_EQ(tracker.lastInput.padding, c.padding) << "kept on tracking frames";
    }
}

// The margins are a tenth of each side. A centre on the margin is not near, and a confidence of
// exactly 0.15 is not flagged as low.
TEST_F(TodTrackingStateTest, BorderAndLowConfidenceFlags)
{
    struct Case {
        TKRect box;
        float confidence;
        int nearBorder;
        int lowConfidence;
    };
    // 640 x 480: margins 64 and 48.
    const Case cases[] = {
        {{12, 200, 40, 40}, 0.5F, 1, 0}, // centre x 32 = 5 % of the width
        {{300, 200, 40, 40}, 0.14F, 0, 1}, {{300, 200, 40, 40}, 0.15F, 0, 0},
        {{44, 200, 40, 40}, 0.5F, 0, 0},  // centre x 64, on the margin
        {{300, 440, 40, 40}, 0.5F, 1, 0}, // centre y 460 > 432
        {{300, 8, 40, 40}, 0.5F, 1, 0},   // centre y 28 < 48
        {{600, 200, 40, 40}, 0.5F, 1, 0}, // centre x 620 > 576
    };
    int id = 1;
    for (const Case &c : cases) {
        state.ClearUp();
        HostFrame frame(640, 480);
        TKParamOut out = MarkedOutput();
        Touch(frame, id++, {300, 200, 40, 40});
        ASSERT_TRUE(Frame(frame, out));
        // Set after the initialising frame. The update that returns it is itself judged by Init's
        // 1.0, so even 0.14 gets through to the output.
        tracker.confidence = c.confidence;
        tracker.nextBox = c.box;
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.nearBorder, c.nearBorder) << c.box.x << "," << c.box.y;
        EXPECT_EQ(out.lowConfidence, c.lowConfidence) << c.confidence;
        EXPECT_FLOAT_EQ(out.confidence, c.confidence);
    }
}

// Clearing ends the run but not the memory of the id. Otherwise a touch record the host leaves in
// place would restart the target that was just dropped.
TEST_F(TodTrackingStateTest, ClearUpKeepsTheLastTouch)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 3), 3);
    state.ClearUp();
    EXPECT_EQ(FramesUntilDecline(frame, 3), 0) << "the same touch does not restart";
    Touch(frame, 2, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 3), 3);
}

TEST_F(TodTrackingStateTest, TrackingLineIsLogged)
{
    LogCapture log;
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {100, 50, 80, 40});
    ASSERT_TRUE(Frame(frame, out));
    // Exactly one line is expected for the single frame, carrying the count, Init's confidence and
    // the touched box.
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Tod Tracking: trackCnt=1, conf=1.000000, roi[100, 50, 80, 40]"), 1u);
}

} // namespace
} // namespace Tracking
