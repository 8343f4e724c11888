#include "states/saliency_tracking_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/saliency_tracker.h"
#include "config/vo_tracking_config.h"
#include "states/state_frames.h"
#include "support/host_records.h"
#include "support/log_capture.h"

using Platform::LogLevel;
using TestSupport::LogCapture;

namespace Tracking {

// Stands in for the saliency network: the test sets its scores and boxes.
class ScriptedSaliencyTracker : public TrackerBase {
public:
    int Create() override { return 0; }
    void Destroy() override {}
    // Leaves box as it was passed, so on the initialising frame the output shows the reported box
    // itself. The input goes to initInput, apart from lastInput, which lets a test tell the
    // template image from the search image.
    float Init(TrackerInput input, TKRect &box) override
    {
        ++initCalls;
        initInput = input;
        initBox = box;
        return initConfidence;
    }
    // Has its own counter because the state reaches it only when the template came from the
    // detector buffer. It moves the box as Update does, so the first frame can already report a
    // tracked position.
    float InitThenUpdate(TrackerInput input, TKRect &box) override
    {
        ++initThenUpdateCalls;
        lastInput = input;
        box = nextBox;
        return confidence;
    }
    float Update(TrackerInput input, TKRect &box) override
    {
        ++updateCalls;
        lastInput = input;
        box = nextBox;
        return confidence;
    }

    // Just above 3.0, the value that still counts as low, so the first update after an Init does
    // not add to the low count.
    float initConfidence = 3.1F;
    float confidence = 5.0F;
    TKRect nextBox = {100, 100, 100, 100};
    int initCalls = 0;
    int initThenUpdateCalls = 0;
    int updateCalls = 0;
    TrackerInput initInput;
    TKRect initBox = {0, 0, 0, 0};
    TrackerInput lastInput;
};

struct SaliencyTrackingStateTestAccess {
    // Returns the replaced pointer, so the same call serves to install the scripted tracker and
    // later to put the former one back.
    static TrackerBase *SwapTracker(SaliencyTrackingState &state, TrackerBase *tracker)
    {
        TrackerBase *previous = state.mSaliencyTracker;
        state.mSaliencyTracker = tracker;
        return previous;
    }
    static int32_t TrackerState(const SaliencyTrackingState &state) { return state.mTrackerState; }
    // Forces a phase value directly, which lets a test reach the branch for unknown states.
    static void SetTrackerState(SaliencyTrackingState &state, int32_t value) { state.mTrackerState = value; }
    static int32_t KeepCnt(const SaliencyTrackingState &state) { return state.mKeepCnt; }
};

namespace {

using Access = SaliencyTrackingStateTestAccess;

// Equal to the scripted tracker's default nextBox. An update therefore leaves the target where it
// was reported, and a repeated report of kTarget overlaps it fully and does not re-target.
const TKRect kTarget = {100, 100, 100, 100};

// Copies at most TK_MAX_OBJECT_NUM entries but sets objectNum to the full size. Slots beyond the
// given objects keep what an earlier report left there, and only objectNum tells the state to
// leave them out.
void Report(HostFrame &frame, const std::vector<TKObject> &objects)
{
    frame.in.odInfoValid = 1;
    frame.in.objectNum = static_cast<int32_t>(objects.size());
    for (size_t i = 0; i < objects.size() && i < TK_MAX_OBJECT_NUM; ++i) {
        frame.in.objects[i] = objects[i];
    }
}

// Label 25 is the one the state takes as salient; the tests show 24 and 1 being passed over.
TKObject Salient(TKRect rect, float score = 0.9F)
{
    return TKObject{rect, score, 25};
}

class SaliencyTrackingStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.SetXmlCtrlConfig("algoEnable", "1");
        config.SetXmlCtrlConfig("saliencyTracking", "1");
        // Without the inference service Create fails; the configuration is kept either way.
        state.Create(&config);
        // Has to follow Create, so that the pointer Create left behind is the one saved for
        // TearDown.
        realTracker = Access::SwapTracker(state, &tracker);
    }
    void TearDown() override
    {
        // Destroy must find the pointer that Create left, not the address of a fixture member.
        Access::SwapTracker(state, realTracker);
        state.Destroy();
    }

    // One frame as the manager drives it; returns whether the state took it.
    bool Frame(HostFrame &frame, TKParamOut &out) { return TestSupport::RunStateFrame(state, frame.in, out); }
    bool Frame(HostFrame &frame)
    {
        TKParamOut out = MarkedOutput();
        return Frame(frame, out);
    }
    int FramesUntilDecline(HostFrame &frame, int limit)
    {
        return TestSupport::FramesUntilDecline(state, frame.in, limit);
    }
    // Starts tracking kTarget and runs its first update.
    void StartTracking(HostFrame &frame)
    {
        // The first frame initialises and the second updates, so the helper returns with trackCnt
        // 2 and the report still valid in the frame. A failed ASSERT here leaves only this helper,
        // not the calling test.
        Report(frame, {Salient(kTarget)});
        ASSERT_TRUE(Frame(frame));
        ASSERT_TRUE(Frame(frame));
        ASSERT_EQ(Access::TrackerState(state), 2);
    }

    // The state goes on reading this object after Create, which is why tests can flip switches in
    // mid-run. Declared before the state, it also outlives it.
    VoTrackingConfig config;
    SaliencyTrackingState state;
    ScriptedSaliencyTracker tracker;
    TrackerBase *realTracker = nullptr;
};

// The switch is turned off after Create, so this shows that it is consulted per frame. A state
// that never saw a configuration has to decline as well.
TEST_F(SaliencyTrackingStateTest, SwitchedOffItNeverRuns)
{
    HostFrame frame(640, 480);
    Report(frame, {Salient(kTarget)});
    config.SetXmlCtrlConfig("saliencyTracking", "0");
    EXPECT_EQ(FramesUntilDecline(frame, 3), 0);
    SaliencyTrackingState unconfigured;
    EXPECT_FALSE(unconfigured.NeedRun(frame.in));
    EXPECT_EQ(tracker.initCalls, 0);
}

TEST(SaliencyTrackingStateCreateTest, SwitchedOffItLoadsNoModel)
{
    VoTrackingConfig config;
    config.SetXmlCtrlConfig("algoEnable", "1");
    config.SetXmlCtrlConfig("saliencyTracking", "0");
    SaliencyTrackingState state;
    EXPECT_EQ(state.Create(&config), 0);
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 0) << "the tracker, and its model with it, is not taken";
    HostFrame frame(640, 480);
    frame.in.odInfoValid = 1;
    frame.in.objectNum = 1;
    frame.in.objects[0] = TKObject{kTarget, 0.9F, 25};
    EXPECT_FALSE(state.NeedRun(frame.in));
    state.Destroy();
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 0);
}

// Frames and targets the tracker cannot take are not taken: the frame goes on
// to the states after this one, as many frames as the host sends them.
TEST_F(SaliencyTrackingStateTest, FramesAndTargetsTheTrackerRefusesGoOn)
{
    struct Case {
        const char *name;
        int width, height;
        TKRect target;
        const char *message; // once for the run of such frames
    };
    const Case cases[] = {
        {"a box right of the frame",
         640,
         480,
         {700, 100, 80, 60},
         "saliency tracking ends by the refused-box rule: roi[700, 100, 80, 60] leaves no template in the 640x480 "
         "frame"},
        {"a box without a template pair",
         640,
         480,
         {639, 100, 1, 60},
         "saliency tracking ends by the refused-box rule: roi[639, 100, 1, 60] leaves no template in the 640x480 "
         "frame"},
        {"a frame larger than the buffers", 800, 600, kTarget,
         "saliency tracking ends by the frame rule: the 800x600 frame is not of even sides up to 768"},
        {"odd sides", 321, 241, kTarget,
         "saliency tracking ends by the frame rule: the 321x241 frame is not of even sides up to 768"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A frame the tracker takes ends the previous run of refusals.
        HostFrame taken(640, 480);
        Report(taken, {Salient(kTarget)});
        ASSERT_TRUE(Frame(taken));
        state.ClearUp();
        tracker.initCalls = 0;
        HostFrame frame(c.width, c.height);
        Report(frame, {Salient(c.target), TKObject{{100, 100, 120, 120}, 0.9F, 1}});
        LogCapture log;
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(Frame(frame)) << "frame " << i;
        }
        EXPECT_EQ(tracker.initCalls, 0);
        EXPECT_EQ(Access::TrackerState(state), 0);
        const LogLevel level = c.width == 640 ? LogLevel::Info : LogLevel::Warn;
        EXPECT_EQ(log.Count(level, c.message), 1u);
    }
    // While tracking, a frame the tracker cannot read ends tracking.
    state.ClearUp();
    HostFrame tracked(640, 480);
    StartTracking(tracked);
    const int updates = tracker.updateCalls;
    HostFrame odd(321, 241);
    odd.in.odInfoValid = 0;
    EXPECT_FALSE(Frame(odd));
    EXPECT_EQ(Access::TrackerState(state), 0);
    EXPECT_EQ(tracker.updateCalls, updates);
}

// A frame the tracker found nothing on, or refused, is no target, whatever
// box it left; tracking goes on under the score rule.
TEST_F(SaliencyTrackingStateTest, AnUpdateWithoutAScoreReportsNoTarget)
{
    HostFrame frame(640, 480);
    StartTracking(frame);
    frame.in.odInfoValid = 0;
    tracker.confidence = 0.0F;
    tracker.nextBox = {150, 120, 90, 90}; // where the previous run left it
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingValid, 0);
    EXPECT_EQ(out.trackingType, 0);
    EXPECT_EQ(out.label, 0);
    EXPECT_EQ(out.rect.width, 0);
    EXPECT_EQ(out.confidence, 0.0F);
    EXPECT_EQ(out.nearBorder, 0);
    EXPECT_EQ(out.trackCnt, 3);
    EXPECT_EQ(Access::TrackerState(state), 2);
    tracker.confidence = 4.0F;
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingType, 5);
    EXPECT_EQ(out.rect.x, 150);
}

// The score rule at both sides of its limit: 60 frames of a score at most
// 3.0 end tracking, a score just above it keeps it.
TEST_F(SaliencyTrackingStateTest, TheScoreRuleHoldsAtBothSidesOfItsLimit)
{
    struct Case {
        float score;
        int framesTaken; // until the state declines, of at most 200
    };
    const Case cases[] = {
        {0.0F, 61}, {2.75F, 61}, {3.0F, 61}, {std::nextafter(3.0F, 4.0F), 200}, {3.1F, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        state.ClearUp();
        tracker.confidence = 5.0F;
        HostFrame frame(640, 480);
        StartTracking(frame);
        frame.in.odInfoValid = 0;
        tracker.confidence = c.score;
        EXPECT_EQ(FramesUntilDecline(frame, 200), c.framesTaken);
    }
}

TEST_F(SaliencyTrackingStateTest, TracksTheHighestScoringSalientObject)
{
    HostFrame frame(640, 480);
    frame.in.rotateAngle = 90;
    const TKRect weak = {10, 10, 50, 50};
    const TKRect strong = {300, 200, 80, 60};
    // The label is checked before the score: the entry with label 1 has the top score, 1.0, and is
    // still passed over, leaving 0.9 to win over 0.4.
    Report(frame, {Salient(weak, 0.4F), TKObject{{0, 0, 600, 400}, 1.0F, 1}, Salient(strong, 0.9F)});
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.initCalls, 1);
    EXPECT_EQ(tracker.initBox.x, strong.x);
    EXPECT_EQ(tracker.initBox.width, strong.width);
    EXPECT_EQ(tracker.initInput.imageData, frame.pixels.data());
    EXPECT_EQ(tracker.initInput.rotateAngle, 90);
    EXPECT_EQ(out.trackingType, 5);
    EXPECT_EQ(out.label, 25);
    EXPECT_EQ(out.trackingValid, 1);
    EXPECT_EQ(out.trackCnt, 1);
    EXPECT_FLOAT_EQ(out.confidence, 3.1F);
    EXPECT_EQ(out.rect.x, strong.x);
    EXPECT_EQ(out.rect.height, strong.height);
    EXPECT_EQ(out.imageWidth, 640);
    EXPECT_EQ(out.imageHeight, 480);
    EXPECT_EQ(out.nearBorder, 0);
    EXPECT_EQ(out.lowConfidence, 0);
    EXPECT_EQ(out.predictNum, MarkedOutput().predictNum) << "predictions are not the saliency state's";
    EXPECT_EQ(out.modelRunState, MarkedOutput().modelRunState);

    // The report is still in the frame, but it matches the tracked box, so this frame updates
    // instead of initialising again.
    tracker.nextBox = {310, 205, 80, 60};
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.updateCalls, 1);
    EXPECT_EQ(out.trackCnt, 2);
    EXPECT_EQ(out.rect.x, 310);
    EXPECT_FLOAT_EQ(out.confidence, 5.0F);
}

// One zero-sized salient entry rejects the whole report, whether it stands before or after a
// usable one. The log line separates an invalid detector result from a valid result that holds no
// target.
TEST_F(SaliencyTrackingStateTest, ReportsThatStartNothing)
{
    struct Case {
        const char *name;
        std::vector<TKObject> objects;
        uint8_t odInfoValid;
    };
    const Case cases[] = {
        {"detector result not valid", {Salient(kTarget)}, 0},
        {"no salient label", {TKObject{kTarget, 0.9F, 24}}, 1},
        {"score 0", {Salient(kTarget, 0.0F)}, 1},
        {"negative score", {Salient(kTarget, -1.0F)}, 1},
        {"a zero-width salient entry", {Salient(kTarget), Salient({50, 50, 0, 40})}, 1},
        {"a zero-height salient entry first", {Salient({50, 50, 40, 0}), Salient(kTarget)}, 1},
        {"nothing reported", {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostFrame frame(640, 480);
        Report(frame, c.objects);
        frame.in.odInfoValid = c.odInfoValid;
        LogCapture log;
        EXPECT_FALSE(Frame(frame));
        EXPECT_EQ(log.Contains(LogLevel::Info, "odInfo invalid"), c.odInfoValid == 0);
    }
    EXPECT_EQ(tracker.initCalls, 0);
}

TEST_F(SaliencyTrackingStateTest, EntriesBeyondTheRecordAreNotRead)
{
    HostFrame frame(640, 480);
    Report(frame, {TKObject{kTarget, 0.9F, 1}});
    // Claims more entries than the array holds. The state has to stop at TK_MAX_OBJECT_NUM, yet
    // still read the last slot, which the second frame proves by starting from it.
    frame.in.objectNum = 1000;
    EXPECT_FALSE(Frame(frame));
    frame.in.objects[TK_MAX_OBJECT_NUM - 1] = Salient(kTarget);
    EXPECT_TRUE(Frame(frame));
}

TEST_F(SaliencyTrackingStateTest, ReTargetsOnlyOnASalientObjectElsewhere)
{
    struct Case {
        const char *name;
        TKRect reported;
        bool reinitialised;
    };
    // Shifting the box by 25 leaves an overlap of 7500 in a union of 12500, which is 0.6. Shifting
    // it by 54 leaves 4600 in 15400, about 0.3. The limit for re-targeting lies between these two.
    const Case cases[] = {
        {"same box", kTarget, false},
        {"IoU 0.6", {125, 100, 100, 100}, false},
        {"IoU 0.3", {154, 100, 100, 100}, true},
        {"disjoint", {400, 300, 50, 50}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        tracker.initCalls = 0;
        HostFrame frame(640, 480);
        StartTracking(frame);
        Report(frame, {Salient(c.reported)});
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.initCalls, c.reinitialised ? 2 : 1);
        // StartTracking used two frames, so a plain update gives 3, while a new Init starts the
        // count again at 1.
        EXPECT_EQ(out.trackCnt, c.reinitialised ? 1 : 3);
        if (c.reinitialised) {
            EXPECT_EQ(tracker.initBox.x, c.reported.x);
        }
    }
}

TEST_F(SaliencyTrackingStateTest, TrackingEndsOnAZeroSizeEntryOrAStreamChange)
{
    {
        SCOPED_TRACE("zero-size entry");
        HostFrame frame(640, 480);
        StartTracking(frame);
        // The first entry alone would keep tracking going; the empty one behind it makes the state
        // decline and fall back to phase 0.
        Report(frame, {Salient(kTarget), Salient({0, 0, 0, 0})});
        EXPECT_FALSE(Frame(frame));
        EXPECT_EQ(Access::TrackerState(state), 0);
    }
    {
        SCOPED_TRACE("stream change");
        state.ClearUp();
        HostFrame frame(640, 480);
        StartTracking(frame);
        frame.in.streamType = 24;
        frame.in.odInfoValid = 0; // no report this frame: the stream is not looked at
        EXPECT_TRUE(Frame(frame));
        Report(frame, {Salient(kTarget)});
        LogCapture log;
        // The change is noticed only now, because the stream is compared on frames with a valid
        // report. The message prints the stream held since the start first and the frame's stream
        // second.
        EXPECT_FALSE(Frame(frame));
        EXPECT_TRUE(log.Contains(LogLevel::Info, "streamType invalid, curr_last[0, 24], tracker exit"));
        // The next report starts over, on the new stream.
        int inits = tracker.initCalls;
        EXPECT_TRUE(Frame(frame));
        EXPECT_EQ(tracker.initCalls, inits + 1);
        EXPECT_TRUE(Frame(frame));
        EXPECT_TRUE(Frame(frame)) << "the stream of the restart is kept";
    }
}

// Each frame is judged by the confidence of the one before. Update 1 sees 3.1 and leaves the count
// at 0, update 2 sees 0.0 and makes it 1, and update 61 runs with 60. The next frame would reach
// 61 and is declined.
TEST_F(SaliencyTrackingStateTest, SixtyFramesOfLowConfidenceEndTracking)
{
    HostFrame frame(640, 480);
    Report(frame, {Salient(kTarget)});
    tracker.confidence = 0.0F;
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out)); // initialise
    int lowConfidenceFrames = 0;
    int lowFlagFrom = 0;
    while (Frame(frame, out)) {
        ++lowConfidenceFrames;
        EXPECT_EQ(tracker.lastInput.keepCnt, Access::KeepCnt(state));
        if (out.lowConfidence != 0 && lowFlagFrom == 0) {
            lowFlagFrom = Access::KeepCnt(state);
        }
        // Keeps the loop finite if the state should never decline.
        ASSERT_LT(lowConfidenceFrames, 100);
    }
    // The first update sees Init's 3.1; each later one counts, and the 61st count ends it.
    EXPECT_EQ(lowConfidenceFrames, 61);
    EXPECT_EQ(lowFlagFrom, 60);
    EXPECT_EQ(Access::TrackerState(state), 0);
}

TEST_F(SaliencyTrackingStateTest, AConfidentFrameResetsTheLowCount)
{
    HostFrame frame(640, 480);
    StartTracking(frame);
    tracker.confidence = 3.0F; // not above the threshold
    EXPECT_EQ(FramesUntilDecline(frame, 30), 30);
    tracker.confidence = 3.01F;
    // Two frames are needed: the first is still judged by the 3.0 of the previous update, and only
    // the second sees 3.01 and clears the count.
    EXPECT_EQ(FramesUntilDecline(frame, 2), 2);
    EXPECT_EQ(Access::KeepCnt(state), 0);
}

// The margins are a twentieth of each side, and a centre lying exactly on one is not near. While
// confidence holds, a near box is reported as no target with nearBorder still 0; the flag appears
// only together with the box, once the low count passes 59.
TEST_F(SaliencyTrackingStateTest, BoxesNearTheBorderAreBlankedUntilConfidenceIsLost)
{
    struct Case {
        TKRect box;
        bool near;
    };
    // 640 x 480: margins 32 and 24.
    const Case cases[] = {
        {{0, 200, 62, 40}, true},   // centre x 31
        {{0, 200, 64, 40}, false},  // centre x 32, on the margin
        {{300, 0, 40, 46}, true},   // centre y 23
        {{580, 200, 60, 40}, true}, // centre x 610 > 608
        {{300, 420, 40, 80}, true}, // centre y 460 > 456
        {{-10, 200, 0, 40}, false}, // no area: never near
        {{300, 200, 40, 40}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.box.x) + "," + std::to_string(c.box.y));
        state.ClearUp();
        HostFrame frame(640, 480);
        StartTracking(frame);
        frame.in.odInfoValid = 0;
        tracker.nextBox = c.box;
        tracker.confidence = 4.0F;
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.nearBorder, 0);
        EXPECT_EQ(out.rect.width, c.near ? 0 : c.box.width);
        EXPECT_EQ(out.rect.x, c.near ? 0 : c.box.x);
        EXPECT_FLOAT_EQ(out.confidence, c.near ? 0.0F : 4.0F);
        // A blanked box is no target: the no-target record, tracking goes on.
        EXPECT_EQ(out.trackingType, c.near ? 0 : 5);
        EXPECT_EQ(out.trackingValid, c.near ? 0 : 1);
        EXPECT_EQ(out.trackCnt, 3) << "the count goes on under the blank";
        EXPECT_EQ(Access::TrackerState(state), 2);
        // The next case's StartTracking updates through this box, so it has to be back on the
        // target.
        tracker.nextBox = kTarget;
    }
    // Once the low count passes 59 the box is reported with the flag.
    state.ClearUp();
    HostFrame frame(640, 480);
    StartTracking(frame);
    // Without this the report of kTarget, which does not overlap the box at the border, would
    // re-target and restart the count.
    frame.in.odInfoValid = 0;
    tracker.nextBox = {0, 200, 40, 40};
    tracker.confidence = 1.0F;
    TKParamOut out = MarkedOutput();
    // The loop ends after the frame that brought the count to 60, so out holds the first record
    // past the limit.
    while (Access::KeepCnt(state) <= 59) {
        ASSERT_TRUE(Frame(frame, out));
    }
    EXPECT_EQ(out.nearBorder, 1);
    EXPECT_EQ(out.lowConfidence, 1);
    EXPECT_EQ(out.rect.width, 40);
    EXPECT_FLOAT_EQ(out.confidence, 1.0F);
}

// A detector buffer with the frame's dimensions supplies the template, and the search then runs at
// once on the host frame, so the first output is already the tracked box. With other dimensions
// the buffer is ignored and a plain Init on the frame follows.
TEST_F(SaliencyTrackingStateTest, DetectorBufferOfTheSameSizeInitialisesTheTemplate)
{
    struct Case {
        const char *name;
        int aiodWidth, aiodHeight;
        bool used;
    };
    const Case cases[] = {{"same size", 640, 480, true}, {"other size", 320, 240, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        tracker.initThenUpdateCalls = 0;
        HostFrame frame(640, 480);
        std::vector<uint8_t> aiod(frame.pixels.size(), 90);
        frame.in.aiodBuffer = aiod.data();
        frame.in.aiodWidth = c.aiodWidth;
        frame.in.aiodHeight = c.aiodHeight;
        Report(frame, {Salient(kTarget)});
        // Overlaps kTarget by 7200 in a union of 10900, about 0.66, so the report still in the
        // frame does not re-target on the second frame.
        tracker.nextBox = {120, 110, 90, 90};
        LogCapture log;
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.initInput.imageData, c.used ? aiod.data() : frame.pixels.data());
        EXPECT_EQ(log.Contains(LogLevel::Info, "use AIOD buffer to init Tracker"), c.used);
        EXPECT_EQ(tracker.initThenUpdateCalls, c.used ? 1 : 0);
        if (c.used) {
            EXPECT_EQ(tracker.lastInput.imageData, frame.pixels.data()) << "the first search runs on the frame";
            EXPECT_EQ(out.rect.x, 120);
            EXPECT_FLOAT_EQ(out.confidence, 5.0F);
        }
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(tracker.lastInput.imageData, frame.pixels.data()) << "updates run on the frame";
    }
}

TEST_F(SaliencyTrackingStateTest, ARefusedInitEndsTrackingOnThatFrame)
{
    HostFrame frame(640, 480);
    Report(frame, {Salient(kTarget)});
    // The refusal shows only inside Run, after NeedRun has accepted the frame. The frame therefore
    // counts as taken, although its record holds no target and the phase is back at 0.
    tracker.initConfidence = 0.0F;
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    // Nothing is tracked: the no-target record, as the other states write it.
    EXPECT_EQ(out.trackingType, 0);
    EXPECT_EQ(out.trackingValid, 0);
    EXPECT_EQ(out.label, 0);
    EXPECT_EQ(out.rect.width, 0);
    EXPECT_FLOAT_EQ(out.confidence, 0.0F);
    EXPECT_EQ(Access::TrackerState(state), 0);
    ASSERT_TRUE(Frame(frame, out)) << "the next report is tried afresh";
    EXPECT_EQ(tracker.initCalls, 2);
    EXPECT_EQ(tracker.updateCalls, 0);
}

// The unchanged report is enough to start again, since ClearUp drops the tracked target and the
// count with it.
TEST_F(SaliencyTrackingStateTest, ClearUpRestartsOnTheNextReport)
{
    HostFrame frame(640, 480);
    StartTracking(frame);
    state.ClearUp();
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(tracker.initCalls, 2);
    EXPECT_EQ(out.trackCnt, 1);
}

TEST_F(SaliencyTrackingStateTest, MessagesOfTheRunAndOfAnUnknownState)
{
    HostFrame frame(640, 480);
    Report(frame, {Salient({100, 50, 80, 40})});
    LogCapture log;
    ASSERT_TRUE(Frame(frame));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "saliency tracking: streamType=0, keepcnt=0, trackCnt=1, conf=3.100000, "
                                             "roi[100, 50, 80, 40]"));
    // No phase has the value 7. The state has to log it, decline the frame and return to phase 0,
    // from which a later report can start again.
    Access::SetTrackerState(state, 7);
    EXPECT_FALSE(Frame(frame));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "error mTrackerState=7!"));
    EXPECT_EQ(Access::TrackerState(state), 0);
}

} // namespace
} // namespace Tracking
