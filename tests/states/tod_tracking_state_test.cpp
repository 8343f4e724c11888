/*
 * Drives the touch tracking state frame by frame with a scripted tracker in place of its own, so
 * that each test chooses the confidence, likeness and box that the state sees. A touch with a new
 * id makes the state call Init, and later frames call Update. The state decides in NeedRun whether
 * to go on, from the previous frame's confidence and the present host input, so a bad result shows
 * up one frame later. The second fixture switches on the keep configuration, under which a run of
 * low frames ends tracking and low boxes are held back.
 */
#include "states/tod_tracking_state.h"

#include <gtest/gtest.h>

#include <string>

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
    // The fixed 1.0 is what the state reports for the touch frame and judges on the next one, so a
    // scripted confidence is first judged on the third frame.
    float Init(TrackerInput input, TKRect &box) override
    {
        ++initCalls;
        lastInput = input;
        initBox = box;
        return 1.0F;
    }
    // Counts nothing and leaves the box alone, so a touch handled through this call would fail the
    // initCalls checks.
    float InitThenUpdate(TrackerInput, TKRect &) override { return 0.0F; }
    // Overwrites the box whatever the image holds. The input is kept with its image pointer, not
    // the pixels, so lastInput.imageData means something only while the test's frame lives.
    float Update(TrackerInput input, TKRect &box) override
    {
        ++updateCalls;
        lastInput = input;
        box = nextBox;
        return confidence;
    }
    float LookSimilarity() const override { return look; }

    float confidence = 0.9F;
    float look = 1.0F;
    // Its centre, 320,220, is well inside the border margins of a 640 x 480 frame, so the default
    // box raises no border flag.
    TKRect nextBox = {300, 200, 40, 40};
    TKRect initBox = {0, 0, 0, 0};
    int initCalls = 0;
    int updateCalls = 0;
    TrackerInput lastInput;
};

// Reads and replaces mTracker without creating or destroying a tracker. Whoever swaps one in must
// keep the old pointer and put it back.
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
        // Must follow Create and come before the swap, or the state's own tracker could not be
        // restored in TearDown.
        realTracker = TodTrackingStateTestAccess::Tracker(state);
        TodTrackingStateTestAccess::UseTracker(state, &tracker);
    }
    void TearDown() override
    {
        // Put back before Destroy, so that Destroy acts on the state's own tracker and not on the
        // fixture's member, which C++ destroys by itself.
        TodTrackingStateTestAccess::UseTracker(state, realTracker);
        state.Destroy();
    }

    // One frame as the manager drives it; returns whether the touch state took it.
    bool Frame(HostFrame &frame, TKParamOut &out) { return TestSupport::RunStateFrame(state, frame.in, out); }

    // Changes only the id and the rectangle, and both stay in the frame. Driving the same frame
    // again therefore repeats the id, which the state takes as the old touch going on and not as a
    // new one.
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

    // Declared before the state, which is given its address in Create, so it is destroyed after
    // the state.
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
    EXPECT_EQ(out.rect.x, 300);
    EXPECT_EQ(tracker.lastInput.width, 640);
    // The addresses are compared, so the tracker must get the host's own image and not a copy.
    EXPECT_EQ(tracker.lastInput.imageData, frame.pixels.data());
}

TEST_F(TodTrackingStateTest, UnusableOrRepeatedTouchesAreIgnored)
{
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 0, {10, 10, 20, 20}); // the first id must differ from 0
    EXPECT_FALSE(Frame(frame, out));
    // A rectangle without width is declined, yet its id is remembered. That is why id 3 fails
    // again below with a good rectangle.
    Touch(frame, 3, {10, 10, 0, 20});
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 3, {10, 10, 20, 20}); // same id, now valid: still not new
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 4, {10, 10, 20, 0});
    EXPECT_FALSE(Frame(frame, out));
    Touch(frame, 5, {10, 10, 20, 20});
    EXPECT_TRUE(Frame(frame, out));
    // The one accepted frame initialised the tracker, so there has been nothing to update.
    EXPECT_EQ(tracker.updateCalls, 0);
}

TEST_F(TodTrackingStateTest, ConfidenceRules)
{
    // At 0.1, frame 1 gives 1.0, frame 2 is taken on that 1.0 and returns 0.1, and frame 3 is
    // declined, which makes 2. The values 0.2 and 0.236 last 30 frames in all, while 0.3 runs up
    // to the cap of 200.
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
        // Each case needs a new id, because ClearUp does not forget the last touch and a repeated
        // id would not start tracking.
        Touch(frame, id++, {100, 100, 50, 50});
        EXPECT_EQ(FramesUntilDecline(frame, 200), c.framesTracked);
    }
}

TEST_F(TodTrackingStateTest, SwitchIsCheckedFromTheThirdFrame)
{
    struct Case {
        const char *configValue;
        int hostSwitch;
        int framesTracked;
    };
    // The host switch counts only when the configured value is 0: with 2 or -1 tracking stops
    // although the host has it on. A count of 2 means that the touch frame and the first update
    // passed before the switch was looked at.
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
    // The frames before this one ran at the old ratio. The count of 0 below shows that the change
    // is noticed before the tracker is updated, so no box is reported for the new zoom.
    frame.in.zoomRatio = 1.5F;
    EXPECT_EQ(FramesUntilDecline(frame, 5), 0);
}

TEST_F(TodTrackingStateTest, UnconfirmedFramesEndTrackingOnTheThirtyFirst)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 2), 2); // init and first update
    frame.in.szRoiConfidence = 0.18F;
    // The count starts after the two frames above: 30 unconfirmed frames are taken and the next is
    // declined, 32 frames in all for this touch.
    EXPECT_EQ(FramesUntilDecline(frame, 100), 30);
    EXPECT_EQ(tracker.lastInput.keepCnt, 30);
}

TEST_F(TodTrackingStateTest, ConfirmationResetsTheUnconfirmedCount)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 2), 2);
    frame.in.szRoiConfidence = 0.1F;
    // Stays under the limit of 30, so tracking is still alive when the confirmation arrives.
    EXPECT_EQ(FramesUntilDecline(frame, 20), 20);
    frame.in.szRoiConfidence = 0.5F;
    EXPECT_EQ(FramesUntilDecline(frame, 1), 1);
    EXPECT_EQ(state.KeepCnt(), 0);
    frame.in.szRoiConfidence = 0.1F;
    // The full 30 are available again. Had the earlier 20 still counted, only 10 more would have
    // been taken.
    EXPECT_EQ(FramesUntilDecline(frame, 100), 30);
}

TEST_F(TodTrackingStateTest, NewTouchWhileTrackingReinitialises)
{
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 4), 4);
    Touch(frame, 2, {200, 200, 60, 60});
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.initCalls, 2);
    // The count starts afresh with the new touch; going on from the four earlier frames would give
    // 5.
    EXPECT_EQ(out.trackCnt, 1);
    EXPECT_EQ(out.rect.x, 200);
}

TEST_F(TodTrackingStateTest, PaddingFollowsTheTargetSize)
{
    struct Case {
        int side; // larger side of the box on a 1000-pixel-wide frame
        float padding;
    };
    // The larger side is taken as a share of the frame's width, and the upper ends belong to their
    // step: 300 of 1000 still gets 2.5 and 500 still gets 2.0, while 501 drops to 1.6.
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
        // Set after the touch frame, so it belongs to the one update under test. Even 0.14 is
        // taken here, because the check for ending still sees Init's 1.0, and so the flags can be
        // read.
        tracker.confidence = c.confidence;
        tracker.nextBox = c.box;
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.nearBorder, c.nearBorder) << c.box.x << "," << c.box.y;
        EXPECT_EQ(out.lowConfidence, c.lowConfidence) << c.confidence;
        EXPECT_FLOAT_EQ(out.confidence, c.confidence);
    }
}

TEST_F(TodTrackingStateTest, ClearUpKeepsTheLastTouch)
{
    HostFrame frame(640, 480);
    Touch(frame, 1, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 3), 3);
    state.ClearUp();
    EXPECT_EQ(FramesUntilDecline(frame, 3), 0) << "the same touch does not restart";
    // The rectangle is the same as before; the new id alone is enough to start again.
    Touch(frame, 2, {100, 100, 50, 50});
    EXPECT_EQ(FramesUntilDecline(frame, 3), 3);
}

TEST_F(TodTrackingStateTest, TrackingLineIsLogged)
{
    // Has to exist before the frame runs in order to catch its line.
    LogCapture log;
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {100, 50, 80, 40});
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Tod Tracking: trackCnt=1, conf=1.000000, roi[100, 50, 80, 40]"), 1u);
}

// Keep-configuration elements other than the switch itself change nothing.
TEST_F(TodTrackingStateTest, KeepElementsWithoutTheSwitchKeepTheDefaultRules)
{
    for (const char *keepValue : {"0", "2"}) {
        SCOPED_TRACE(keepValue);
        config.SetXmlCtrlConfig("keepTracking", keepValue);
        // Each of these would show if it were read: the 20 x 80 touch would become a square of
        // side 40, and 300 percent would raise the padding from 2.5 to 7.5.
        config.SetXmlCtrlConfig("keepLowRun", "0");
        config.SetXmlCtrlConfig("keepSquareArea", "1");
        config.SetXmlCtrlConfig("keepPaddingPercent", "300");
        config.SetXmlCtrlConfig("keepScaleWeightMilli", "1000");
        const float confidences[] = {0.3F, 0.2F, 0.1F};
        const int framesTracked[] = {200, 30, 2};
        for (int i = 0; i < 3; ++i) {
            state.ClearUp();
            HostFrame frame(640, 480);
            tracker.confidence = confidences[i];
            // The second round uses ids 10 to 12 again. Id 10 still counts as new there, because
            // the last touch was 12.
            Touch(frame, 10 + i, {100, 100, 20, 80});
            EXPECT_EQ(FramesUntilDecline(frame, 200), framesTracked[i]);
            EXPECT_EQ(tracker.initBox.width, 20) << "the touch itself, not a square";
            EXPECT_FLOAT_EQ(tracker.lastInput.padding, 2.5F);
            EXPECT_EQ(tracker.lastInput.tuning.scaleWeight, 0.0F) << "the tracker's own tuning";
        }
    }
}

// The colour merge is a tracker element of the keep configuration: without
// the switch the tracker is asked for the correlation alone.
TEST_F(TodTrackingStateTest, ColourMergeReachesTheTrackerOnlyWithTheKeepSwitch)
{
    // Both elements stay set through the two rounds, so the switch is the only thing that can
    // change what the tracker is asked for.
    config.SetXmlCtrlConfig("keepColourMergePercent", "35");
    config.SetXmlCtrlConfig("keepColourConfidence", "1");
    for (const char *keepValue : {"0", "1"}) {
        SCOPED_TRACE(keepValue);
        config.SetXmlCtrlConfig("keepTracking", keepValue);
        const bool keep = std::string(keepValue) == "1";
        state.ClearUp();
        HostFrame frame(640, 480);
        TKParamOut out = MarkedOutput();
        Touch(frame, keep ? 2 : 1, {300, 200, 40, 40});
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.lastInput.colourMergePercent, keep ? 35 : 0) << "at the touch";
        EXPECT_EQ(tracker.lastInput.colourMergedConfidence, keep);
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.lastInput.colourMergePercent, keep ? 35 : 0) << "while tracking";
        EXPECT_EQ(tracker.lastInput.colourMergedConfidence, keep);
    }
}

// Adds the keep switch to the base fixture, with a limit of 50 percent of the target's level, a
// floor of 0.15, an end after 3 low frames, and low boxes hidden. The other elements set here are
// neutral: 100 percent leaves the padding alone and 0 turns an element off. A test then turns on
// just the ones it is about.
class TodKeepTrackingTest : public TodTrackingStateTest {
protected:
    void SetUp() override
    {
        TodTrackingStateTest::SetUp();
        config.SetXmlCtrlConfig("keepTracking", "1");
        config.SetXmlCtrlConfig("keepLowPercent", "50");
        config.SetXmlCtrlConfig("keepLowFloorMilli", "150");
        config.SetXmlCtrlConfig("keepLowRun", "3");
        config.SetXmlCtrlConfig("keepHideLow", "1");
        config.SetXmlCtrlConfig("keepSquareArea", "0");
        config.SetXmlCtrlConfig("keepPaddingPercent", "100");
        config.SetXmlCtrlConfig("keepWindowPercent", "0");
        config.SetXmlCtrlConfig("keepColourMilli", "0");
        config.SetXmlCtrlConfig("keepLookMilli", "0");
    }

    // Touches, then feeds the peaks one update each; the outputs of the updates.
    std::vector<TKParamOut> Track(const std::vector<float> &peaks)
    {
        HostFrame frame(640, 480);
        TKParamOut out = MarkedOutput();
        Touch(frame, 1, {300, 200, 40, 40});
        EXPECT_TRUE(Frame(frame, out));
        std::vector<TKParamOut> outs;
        for (float peak : peaks) {
            // Set before the frame runs, so entry i of the result belongs to peak i. The list ends
            // at the first declined frame, and its size tells how many updates were taken.
            tracker.confidence = peak;
            if (!Frame(frame, out)) {
                break;
            }
            outs.push_back(out);
        }
        return outs;
    }
};

TEST_F(TodKeepTrackingTest, OneLowFrameIsHeldBackWithoutEndingTracking)
{
    const std::vector<TKParamOut> outs = Track({0.6F, 0.1F, 0.6F, 0.6F});
    ASSERT_EQ(outs.size(), 4u);
    EXPECT_EQ(outs[1].trackingType, 4) << "touch tracking still owns the frame";
    EXPECT_EQ(outs[1].trackingValid, 0);
    EXPECT_EQ(outs[1].rect.width, 0);
    // Only the box is withheld; the measured confidence still goes out.
    EXPECT_FLOAT_EQ(outs[1].confidence, 0.1F);
    EXPECT_EQ(outs[2].trackingValid, 1);
    EXPECT_EQ(outs[2].rect.x, 300);
}

TEST_F(TodKeepTrackingTest, RunOfLowFramesEndsTracking)
{
    LogCapture log;
    // The third low frame ends the run; the next frame is no longer touch tracking.
    const std::vector<TKParamOut> outs = Track({0.6F, 0.1F, 0.1F, 0.1F, 0.6F});
    ASSERT_EQ(outs.size(), 4u);
    EXPECT_EQ(outs[3].trackingValid, 0);
    // The limit of 0.3 is 50 percent of the 0.6 that the target gave, and trackCnt 5 is the touch
    // frame plus four updates.
    EXPECT_EQ(log.Count(Platform::LogLevel::Info,
                        "Tod Tracking ends by the keep rule: conf=0.100000 < 0.300000 for 3 frames, trackCnt=5"),
              1u);
}

// 0.28 passes every default limit; against the 0.6 this target gave it is a
// box on something else that looks a little like it.
TEST_F(TodKeepTrackingTest, BoxOnADistractorIsNotReportedAndEndsTracking)
{
    const std::vector<TKParamOut> outs = Track({0.6F, 0.6F, 0.6F, 0.28F, 0.28F, 0.28F, 0.6F});
    ASSERT_EQ(outs.size(), 6u);
    for (size_t i = 3; i < outs.size(); ++i) {
        EXPECT_EQ(outs[i].trackingValid, 0) << i;
    }
}

// The peak stays where it was, but the box has left the red target for the
// grey ground: its colours give it away.
TEST_F(TodKeepTrackingTest, BoxOnGroundOfAnotherColourIsNotReported)
{
    config.SetXmlCtrlConfig("keepColourMilli", "300");
    HostFrame frame(640, 480);
    for (int y = 200; y < 240; ++y) {
        for (int x = 300; x < 340; ++x) {
            frame.pixels[static_cast<size_t>(y) * 640 + x] = 80;
            // The V,U plane starts at 640 * 480 = 307200, and one V byte serves a 2 x 2 block.
            // Only V is written; the U bytes stay as the frame was made.
            frame.pixels[640 * 480 + static_cast<size_t>(y / 2) * 640 + (x / 2) * 2] = 220;
        }
    }
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {300, 200, 40, 40});
    ASSERT_TRUE(Frame(frame, out));
    tracker.confidence = 0.6F;
    // Shifted by 2 and 1 pixels, the box still covers 38 x 39 of the 40 x 40 red pixels, so its
    // colours remain far above the limit of 0.3.
    tracker.nextBox = {302, 201, 40, 40};
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingValid, 1) << "on the target";
    tracker.nextBox = {100, 100, 40, 40};
    // Two frames are the most that fit here: with keepLowRun at 3, a third low frame would end
    // tracking and the return to the target below would be declined.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.trackingValid, 0) << "on the ground";
    }
    tracker.nextBox = {300, 200, 40, 40};
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingValid, 1) << "back on the target";
}

// The peak stays high where the filter has learnt the ground it drifted onto;
// the box's likeness to the touched target does not.
TEST_F(TodKeepTrackingTest, BoxUnlikeTheTouchedTargetIsNotReported)
{
    struct Case {
        const char *lookMilli;
        const char *lookFindMilli;
        int32_t measured; // what the tracker is asked for
        float findBelow;  // ... and where it is to seek the target
        float findAbove;
        int32_t validWhenUnlike; // a frame whose likeness is 0.1
    };
    // The limits are thousandths, 200 for 0.2 and 500 for 0.5. The tracker gets the pair to seek
    // by only when both elements are set, and without keepLookMilli the likeness is not even
    // measured, so an unlike box stays valid.
    const Case cases[] = {
        {"200", "0", 1, 0.0F, 0.0F, 0}, {"200", "500", 1, 0.2F, 0.5F, 0}, {"0", "500", 0, 0.0F, 0.0F, 1}};
    int touchId = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lookMilli) + " " + c.lookFindMilli);
        // Made anew for each case, so that a held-back line from an earlier case cannot satisfy
        // the check at the end.
        LogCapture log;
        config.SetXmlCtrlConfig("keepLookMilli", c.lookMilli);
        config.SetXmlCtrlConfig("keepLookFindMilli", c.lookFindMilli);
        state.ClearUp();
        HostFrame frame(640, 480);
        TKParamOut out = MarkedOutput();
        Touch(frame, ++touchId, {300, 200, 40, 40});
        tracker.look = 1.0F;
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.lastInput.measureLook, c.measured) << "the touch";
        tracker.confidence = 0.6F;
        // The confidence stays at 0.6, so only the likeness can hold a box back. Two unlike frames
        // stay below the run of 3, and the last frame is valid again.
        const float looks[] = {0.9F, 0.1F, 0.1F, 0.9F};
        const int32_t valid[] = {1, c.validWhenUnlike, c.validWhenUnlike, 1};
        for (int i = 0; i < 4; ++i) {
            tracker.look = looks[i];
            ASSERT_TRUE(Frame(frame, out)) << i;
            EXPECT_EQ(tracker.lastInput.measureLook, c.measured) << i;
            EXPECT_FLOAT_EQ(tracker.lastInput.findBelow, c.findBelow) << i;
            EXPECT_FLOAT_EQ(tracker.lastInput.findAbove, c.findAbove) << i;
            EXPECT_EQ(out.trackingValid, valid[i]) << i;
        }
        EXPECT_EQ(log.ContainsSubstring("look=0.100000 (limit 0.200000), low for 2 frames"), c.measured == 1)
            << "the held-back line names the likeness that held the box back";
    }
}

TEST_F(TodKeepTrackingTest, TallTouchIsTrackedAsTheSquareOfItsArea)
{
    config.SetXmlCtrlConfig("keepSquareArea", "1");
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {100, 100, 20, 80});
    ASSERT_TRUE(Frame(frame, out));
    // The area 20 * 80 = 1600 gives a side of 40, set around the touch's centre 110,140, hence the
    // corner 90,120. The output below still shows the touch as it was made.
    EXPECT_EQ(tracker.initBox.x, 90);
    EXPECT_EQ(tracker.initBox.y, 120);
    EXPECT_EQ(tracker.initBox.width, 40);
    EXPECT_EQ(tracker.initBox.height, 40);
    EXPECT_EQ(out.rect.x, 100);
    EXPECT_EQ(out.rect.y, 100);
    EXPECT_EQ(out.rect.width, 20);
    EXPECT_EQ(out.rect.height, 80);
    tracker.nextBox = {300, 200, 60, 60}; // the square moved and grew
    ASSERT_TRUE(Frame(frame, out));
    // The square grew from 40 to 60, so the touch's shape is scaled by 1.5 to 30 x 120 and centred
    // on the square's centre 330,230: 330 - 15 = 315 and 230 - 60 = 170.
    EXPECT_EQ(out.rect.x, 315);
    EXPECT_EQ(out.rect.y, 170);
    EXPECT_EQ(out.rect.width, 30);
    EXPECT_EQ(out.rect.height, 120);
}

TEST_F(TodKeepTrackingTest, WiderWindowBoundedByTheFrame)
{
    // The window is the padding times the side. The rule's padding is scaled by the percentage,
    // cut to the bound but never below the rule, then raised to the minimum window. For side 100
    // at 150 percent that is 3.75, cut to 300 / 100 = 3.0, and a minimum of 400 pixels raises it
    // to 4.0. A window percentage of 0 sets no bound.
    struct Case {
        int paddingPercent;
        int windowPercent;
        int minWindowPixels;
        int side;
        float padding;
    };
    // 1000 x 600 frame; sides up to 300 have the rule's 2.5.
    const Case cases[] = {{150, 0, 0, 100, 3.75F},    // wider
                          {150, 30, 0, 100, 3.0F},    // bounded: 300 pixels of 1000
                          {150, 30, 0, 200, 2.5F},    // the bound is below the rule: the rule's
                          {100, 30, 0, 100, 2.5F},    // no wider than the rule
                          {200, 80, 0, 400, 2.0F},    // rule 2.0; bound 2.0
                          {200, 100, 0, 400, 2.5F},   // bound 2.5 below 4.0
                          {150, 0, 100, 20, 5.0F},    // a small target's window is 100 pixels
                          {150, 0, 50, 20, 3.75F},    // ... unless it is wider anyway
                          {150, 30, 400, 100, 4.0F}}; // the minimum overrides the bound
    int id = 1;
    for (const Case &c : cases) {
        config.SetXmlCtrlConfig("keepPaddingPercent", std::to_string(c.paddingPercent).c_str());
        config.SetXmlCtrlConfig("keepWindowPercent", std::to_string(c.windowPercent).c_str());
        config.SetXmlCtrlConfig("keepMinWindowPixels", std::to_string(c.minWindowPixels).c_str());
        state.ClearUp();
        HostFrame frame(1000, 600);
        TKParamOut out = MarkedOutput();
        Touch(frame, id++, {10, 10, c.side, c.side});
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_FLOAT_EQ(tracker.lastInput.padding, c.padding)
            << c.paddingPercent << " " << c.windowPercent << " " << c.minWindowPixels;
    }
}

// The filter's tuning reaches the tracker on every call, in its units; an
// element left at 0 leaves the tracker's own value.
TEST_F(TodKeepTrackingTest, FilterTuningReachesTheTracker)
{
    // The milli elements are divided by 1000, so 990 arrives as 0.99, while the number of levels
    // is passed on as it is. The scale step is not set here and is expected to arrive as 0.
    config.SetXmlCtrlConfig("keepScaleWeightMilli", "990");
    config.SetXmlCtrlConfig("keepScaleLevels", "2");
    config.SetXmlCtrlConfig("keepLearnRateMilli", "20");
    config.SetXmlCtrlConfig("keepKernelSigmaMilli", "400");
    HostFrame frame(640, 480);
    TKParamOut out = MarkedOutput();
    Touch(frame, 1, {300, 200, 40, 40});
    ASSERT_TRUE(Frame(frame, out));
    for (int i = 0; i < 2; ++i) {
        // The first pass looks at the input of Init and the second at that of the first Update.
        // The reference points into lastInput, which the next frame overwrites, so the checks must
        // come before that frame runs.
        const TrackerTuning &t = tracker.lastInput.tuning;
        EXPECT_FLOAT_EQ(t.scaleWeight, 0.99F);
        EXPECT_FLOAT_EQ(t.scaleStep, 0.0F);
        EXPECT_EQ(t.scaleLevels, 2);
        EXPECT_FLOAT_EQ(t.learnRate, 0.02F);
        EXPECT_FLOAT_EQ(t.kernelSigma, 0.4F);
        ASSERT_TRUE(Frame(frame, out));
    }
}

} // namespace
} // namespace Tracking
