// Object-detection state, AI-configured way of running: both trackers learn
// the target, the model state machine hands the frames between them, and the
// box smoother predicts three boxes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "states/od_tracking_state_test_support.h"
#include "support/log_capture.h"
#include "utils/kalman_filter_tracker.h"

using Platform::LogLevel;
using TestSupport::LogCapture;
namespace Tracking {
namespace {

// Writes a pure shift by (tx, ty), row by row, with the shift in elements 2 and 5. A shift of (0,
// 0) gives the identity, which is a usable transform that says the camera stands still.
void SetHomography(HostFrame &frame, float tx, float ty)
{
    const float h[9] = {1.0F, 0.0F, tx, 0.0F, 1.0F, ty, 0.0F, 0.0F, 1.0F};
    for (int i = 0; i < 9; ++i) {
        frame.in.homography[i] = h[i];
    }
}

// Adds a scripted neural tracker and a real box smoother to the base fixture, whose kcf is
// scripted as well. The scripted trackers return the boxes and confidences that a test sets, so
// the hand-over rules can be checked without image content.
class OdAiModeTest : public OdTrackingStateTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since UseAi then changes the state it has prepared.
        OdTrackingStateTest::SetUp();
        OdTrackingStateTestAccess::UseAi(state, &ai, &kalman);
    }

    // Locks a detection of any class through smart zoom and moves to tracking;
    // the filter's update on that second frame returns kcfConfidence.
    void Lock(HostFrame &frame, int label, float kcfConfidence)
    {
        // Smart zoom locks on its first frame, where a plain detection needs two, and it lets in
        // classes that the detection filter would turn down, such as 5 and 0.
        frame.in.smartZoomState = 1;
        frame.in.smartZoomRect = kCentred;
        SetDetections(frame, {{kCentred, label}});
        ASSERT_TRUE(Frame(frame));
        frame.in.smartZoomState = 0;
        ClearDetections(frame);
        // Set between the two frames: the first one teaches the trackers, and the second one's
        // update is the first to return this value. The frame after Lock then decides on it.
        kcf.updateConfidence = kcfConfidence;
        ASSERT_TRUE(Frame(frame));
        // Drops the calls made so far, so that the counts in a test begin with the first frame
        // after Lock.
        kcf.Forget();
        ai.Forget();
    }

    ScriptedOdTracker ai;
    KalmanFilterTracker kalman;
};

TEST_F(OdAiModeTest, InitialisationTeachesBothTrackersAndPredicts)
{
    struct Case {
        const char *name;
        float tx;
        float ty;
        bool aiod;
        TKRect predicted;
    };
    // With kCentred at (270, 190), the motion of (4, -2) gives 270 + 4 = 274 and 190 - 2 = 188.
    // The same box is expected for all three predictions, so the motion is applied once and not
    // once per step, which would put the third at 282.
    const Case cases[] = {
        {"no global motion", 0.0F, 0.0F, false, kCentred},
        {"global motion of (4, -2)", 4.0F, -2.0F, false, {274, 188, 100, 100}},
        // The filter's first update in the preview frame places the box the smoother starts from.
        {"on the detector's buffer", 0.0F, 0.0F, true, {300, 200, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        kcf.Forget();
        ai.Forget();
        // The checks below read images[0], so pictures from an earlier case must not stay at the
        // front of the lists.
        kcf.images.clear();
        ai.images.clear();
        HostFrame frame(640, 480);
        // One byte per pixel and half as much again, 460800 bytes for 640 x 480.
        std::vector<uint8_t> aiod(640 * 480 * 3 / 2, 0);
        if (c.aiod) {
            frame.in.aiodBuffer = aiod.data();
            frame.in.aiodWidth = 640;
            frame.in.aiodHeight = 480;
        }
        frame.in.useAiv = 1; // the accelerator is for the KCF-only way
        SetHomography(frame, c.tx, c.ty);
        SetDetections(frame, {{kCentred, 1}});
        // The first frame with detections only counts; tracking starts on the next one, whose
        // output is checked.
        Frame(frame);
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(ai.calls, std::vector<std::string>({"Init"}));
        EXPECT_TRUE(SameRect(ai.lastBox, kCentred));
        EXPECT_EQ(ai.images[0], c.aiod ? aiod.data() : frame.pixels.data());
        // On the detector's buffer the filter learns from that buffer and is then updated on the
        // preview frame within the same tracking frame. The neural tracker gets its Init alone in
        // both cases.
        EXPECT_EQ(kcf.calls,
                  c.aiod ? std::vector<std::string>({"Init", "InitThenUpdate"}) : std::vector<std::string>({"Init"}));
        EXPECT_EQ(out.modelRunState, 1);
        EXPECT_EQ(out.trackCnt, 1);
        ASSERT_EQ(out.predictNum, 3);
        for (const TKRect &p : out.predictRects) {
            EXPECT_TRUE(SameRect(p, c.predicted)) << p.x << "," << p.y << " " << p.width << "x" << p.height;
        }
    }
}

TEST_F(OdAiModeTest, NeuralTrackerTakesOver)
{
    struct Case {
        const char *name;
        int label;
        float kcfConfidence;
        int globalState;
        int sceneChangeState;
        bool takesOver;
    };
    // The neural tracker takes over when the filter's last confidence is below 0.4, the label is
    // one of those it accepts (1, 2 and 4 here, not 0 or 5), and either the global state is 0 or
    // the scene change state is 1. Each refusing case breaks one of these conditions. The last two
    // also use states in which the tracker is not skipped, because the filter is expected to
    // update once there.
    const Case cases[] = {
        {"weak filter, no global motion", 1, 0.39F, 0, 0, true},
        {"confidence of 0.4", 1, 0.4F, 0, 0, false},
        {"label 4", 4, 0.39F, 0, 0, true},
        {"label 5 never", 5, 0.01F, 0, 0, false},
        {"label 0 never", 0, 0.01F, 0, 0, false},
        {"scene change", 2, 0.39F, 2, 1, true},
        {"other scene change state", 2, 0.39F, 2, 2, false},
        {"global state 3", 3, 0.39F, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        HostFrame frame(640, 480);
        SetHomography(frame, 0.0F, 0.0F);
        // Set before Lock, so that its two frames and the deciding frame all see the same scene.
        frame.in.globalState = c.globalState;
        frame.in.sceneChangeState = c.sceneChangeState;
        Lock(frame, c.label, c.kcfConfidence);
        LogCapture log;
        TKParamOut out = MarkedOutput();
        // The weak confidence came from the frame before, so this frame goes to the neural tracker
        // at once and the filter is not asked as well.
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(ai.Count("Update"), c.takesOver ? 1 : 0);
        EXPECT_EQ(kcf.Count("Update"), c.takesOver ? 0 : 1);
        EXPECT_EQ(out.modelRunState, c.takesOver ? 2 : 1);
        EXPECT_EQ(out.label, c.label);
        if (c.takesOver) {
            EXPECT_TRUE(SameRect(ai.lastBox, kcf.nextBox)) << "the neural tracker searches from the tracked box";
            EXPECT_TRUE(log.ContainsSubstring("current model: [1: KCF, 2:AI], mModelRunState = 2"));
        }
    }
}

TEST_F(OdAiModeTest, NeuralTrackerHandsBack)
{
    struct Case {
        float aiConfidence;
        int aiUpdates;
    };
    // The length of the neural tracker's turn depends on its own confidence: 29 updates at 1.0 and
    // 31 at 0.5.
    const Case cases[] = {{1.0F, 29}, {0.5F, 31}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aiConfidence);
        state.ClearUp();
        HostFrame frame(640, 480);
        SetHomography(frame, 0.0F, 0.0F);
        // A confidence of 0.1 with label 1 and no camera motion meets the take-over conditions, so
        // the next frame runs the neural tracker.
        Lock(frame, 1, 0.1F);
        // Raised after Lock, so that the filter's first update on its return is a strong one and
        // the output is not flagged as low confidence.
        kcf.updateConfidence = 0.9F;
        ai.updateConfidence = c.aiConfidence;
        // A box of its own, so that the checks below can tell the neural tracker's result from a
        // box the filter already had.
        ai.nextBox = {310, 210, 100, 100};
        TKParamOut out = MarkedOutput();
        int frames = 0;
        do {
            ASSERT_TRUE(Frame(frame, out));
            // Stops on the first frame that reports the filter again. The limit of 100 ends the
            // loop if the hand-back never comes.
            ++frames;
        } while (out.modelRunState == 2 && frames < 100);
        EXPECT_EQ(ai.Count("Update"), c.aiUpdates);
        EXPECT_EQ(kcf.Count("Update"), 1) << "the filter carries on from the neural tracker's box, without Init";
        // Lock dropped the Init of the start, so a count of zero means that the hand-back did not
        // teach the filter anew.
        EXPECT_EQ(kcf.Count("Init"), 0);
        EXPECT_TRUE(SameRect(kcf.lastBox, ai.nextBox));
        ASSERT_EQ(kcf.recentredOn.size(), 1U) << "the filter is moved to that box before its update";
        EXPECT_TRUE(SameRect(kcf.recentredOn[0], ai.nextBox));
        EXPECT_EQ(kcf.calls.front(), "Recentre");
        EXPECT_EQ(out.lowConfidence, 0);
    }
}

TEST_F(OdAiModeTest, EvenSteadyFramesReportThePrediction)
{
    HostFrame frame(640, 480);
    SetHomography(frame, 0.0F, 0.0F);
    frame.in.globalState = 1;
    frame.in.sceneChangeState = 1; // passes the skip rule without the neural tracker's conditions
    kcf.nextBox = {300, 200, 100, 100};
    TKParamOut out = MarkedOutput();
    SetDetections(frame, {{kCentred, 1}});
    Frame(frame);
    ASSERT_TRUE(Frame(frame, out)); // trackCnt 1: Init, prediction on kCentred
    ClearDetections(frame);
    for (int trackCnt = 2; trackCnt <= 5; ++trackCnt) {
        SCOPED_TRACE(trackCnt);
        // Copied before the frame runs, because an even frame must report what the previous frame
        // predicted and out is about to be overwritten.
        const TKParamOut before = out;
        kcf.Forget();
        // Gives 0.7, 0.8, 0.9 and 1.0 for counts 2 to 5. As the values differ, a carried-over
        // confidence shows: count 4 still reports the 0.8 of count 3, not 0.9.
        kcf.updateConfidence = 0.5F + 0.1F * static_cast<float>(trackCnt);
        ASSERT_TRUE(Frame(frame, out));
        ASSERT_EQ(out.trackCnt, trackCnt);
        if (trackCnt % 2 == 0) {
            EXPECT_EQ(kcf.Count("Update"), 0);
            EXPECT_TRUE(SameRect(out.rect, before.predictRects[0]));
            EXPECT_FLOAT_EQ(out.confidence, before.confidence);
            // The filter goes on from the prediction on the next frame.
            ASSERT_EQ(kcf.recentredOn.size(), 1U);
            EXPECT_TRUE(SameRect(kcf.recentredOn[0], before.predictRects[0]));
        } else {
            // The filter was already moved to the prediction on the even frame before, so the odd
            // frame goes straight to its update.
            EXPECT_EQ(kcf.Count("Recentre"), 0);
            EXPECT_EQ(kcf.Count("Update"), 1);
            EXPECT_TRUE(SameRect(out.rect, kcf.nextBox));
            EXPECT_FLOAT_EQ(out.confidence, kcf.updateConfidence);
        }
        EXPECT_EQ(out.predictNum, 3);
    }
}

TEST_F(OdAiModeTest, SkippedFrameNeitherCorrectsNorPredicts)
{
    HostFrame frame(640, 480);
    SetHomography(frame, 0.0F, 0.0F);
    TKParamOut out = MarkedOutput();
    // Away from kCentred, so that the update below moves the predictions and a later comparison
    // can notice a change.
    kcf.nextBox = {330, 230, 100, 100};
    SetDetections(frame, {{kCentred, 1}});
    Frame(frame);
    ASSERT_TRUE(Frame(frame, out));
    ClearDetections(frame);
    ASSERT_TRUE(Frame(frame, out)); // an update moves the box and the predictions
    const TKParamOut updated = out;
    // Without this the checks after the skipped frame would prove little, since predictions that
    // never left the start box would match as well.
    EXPECT_FALSE(SameRect(updated.predictRects[0], kCentred));

    // Global state 2 without a scene change is skipped. The count still goes from 2 to 3, while
    // the box and the three predictions stay as they were instead of moving one step ahead.
    frame.in.globalState = 2;
    kcf.Forget();
    ai.Forget();
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_TRUE(kcf.calls.empty());
    EXPECT_TRUE(ai.calls.empty());
    EXPECT_EQ(out.trackCnt, 3);
    EXPECT_TRUE(SameRect(out.rect, updated.rect));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameRect(out.predictRects[k], updated.predictRects[k]));
    }
}

// A homography that gives no finite motion at the box centre is taken as a still camera. The box
// must not move, and the log must tell once when such a run begins and once when it ends.
TEST_F(OdAiModeTest, TransformThatCannotSayMeansNoCameraMotion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Some of the cases below, worked out at (320, 240): in the singular one the second row is
    // twice the first, so the determinant is 0. The zero divisor is 1 * 320 + 0 * 240 - 320 = 0.
    // The overflowing one holds 3e38 * 320, past the float maximum of about 3.4e38. In the last, x
    // becomes 1e30 * 320 / 1e-8 = 3.2e40, which no float can hold either.
    struct Case {
        const char *name;
        float h[9];
    };
    // The box centre is (320, 240).
    const Case cases[] = {
        {"all zero, as a host that never fills it", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a NaN", {1, 0, nan, 0, 1, 0, 0, 0, 1}},
        {"an infinity", {1, 0, 0, 0, inf, 0, 0, 0, 1}},
        {"singular", {1, 2, 3, 2, 4, 6, 0, 0, 1}},
        {"divisor zero at the centre", {1, 0, 0, 0, 1, 0, 1, 0, -320}},
        {"divisor overflows at the centre", {1, 0, 0, 0, 1, 0, 3e38F, 3e38F, 1}},
        {"motion beyond the float range", {1e30F, 0, 0, 0, 1, 0, 0, 0, 1e-8F}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        kcf.Forget();
        HostFrame frame(640, 480);
        std::copy(c.h, c.h + 9, frame.in.homography);
        frame.in.globalState = 1;
        frame.in.sceneChangeState = 1;
        // Keeps the scripted filter's box still, so that any movement in the output would have to
        // come from the transform.
        kcf.moveBox = false;
        // Opened before Start, because the line about the unusable transform may come on the first
        // tracked frame.
        LogCapture log;
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Start(frame, kCentred));
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(Frame(frame, out));
            // Even frames report the smoother's prediction: it stays on the still box.
            EXPECT_TRUE(SameRect(out.rect, kCentred)) << "frame " << i << ": " << out.rect.x << "," << out.rect.y;
            ASSERT_EQ(out.predictNum, 3);
            for (const TKRect &p : out.predictRects) {
                EXPECT_TRUE(SameRect(p, kCentred)) << p.x << "," << p.y;
            }
        }
        // Matches the start and the end of the message and leaves out the numbers between them,
        // which differ from case to case.
        const auto guardLines = std::count_if(log.Lines().begin(), log.Lines().end(), [](const auto &line) {
            return line.level == LogLevel::Error && line.message.find("GlobalMotion(") == 0 &&
                   line.message.find("), division error!") != std::string::npos;
        });
        EXPECT_EQ(guardLines, 1) << "once for the run of such frames";
        EXPECT_FALSE(log.ContainsSubstring("ProtectDoubleDivision"));

        // A usable transform ends the run, and the count is told.
        SetHomography(frame, 0.0F, 0.0F);
        frame.in.sceneChangeState = 1;
        ASSERT_TRUE(Frame(frame, out));
        // Seven is the frame on which Start began tracking plus the six frames of the loop.
        EXPECT_TRUE(log.Contains(LogLevel::Warn, "homography usable again after 7 frames"));
    }
}

// The real correlation filter loses an object that jumps out of its window;
// the neural tracker follows it there and hands back.
TEST_F(OdAiModeTest, HandedBackFilterTracksFromTheNeuralTrackersBox)
{
    // Swaps the scripted filter for the real one, which needs real texture to follow. The neural
    // tracker stays scripted and simply reports where the object went.
    OdTrackingStateTestAccess::UseKcf(state, realKcf);
    const TKRect before = kCentred;
    // The same size but 200 pixels to the right, twice the width of the box.
    const TKRect jumped = {470, 190, 100, 100};
    HostFrame frame(640, 480);
    SetHomography(frame, 0.0F, 0.0F);
    // Draws the texture relative to the object's corner, so the same pattern appears wherever the
    // object is put, on a flat background of 128. The waves add at most 60 + 30 = 90, which keeps
    // the values between 38 and 218 and inside a byte.
    auto draw = [&frame](const TKRect &object) {
        for (int y = 0; y < frame.in.height; ++y) {
            for (int x = 0; x < frame.in.width; ++x) {
                const bool inside =
                    x >= object.x && x < object.x + object.width && y >= object.y && y < object.y + object.height;
                const double v = 128.0 + 60.0 * std::sin((x - object.x) * 0.31) * std::cos((y - object.y) * 0.23) +
                                 30.0 * std::sin(((x - object.x) + 2 * (y - object.y)) * 0.07);
                frame.pixels[static_cast<size_t>(y) * frame.in.width + x] = static_cast<uint8_t>(inside ? v : 128);
            }
        }
    };
    draw(before);
    frame.in.smartZoomState = 1;
    frame.in.smartZoomRect = before;
    SetDetections(frame, {{before, 1}});
    ASSERT_TRUE(Frame(frame));
    frame.in.smartZoomState = 0;
    ClearDetections(frame);
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    ASSERT_EQ(out.modelRunState, 1);
    // Makes sure that the filter holds the object before the jump; otherwise the end of the test
    // would say nothing about the hand-back.
    ASSERT_LE(std::abs(out.rect.x - before.x), 2);

    draw(jumped);
    ai.updateConfidence = 1.0F;
    ai.nextBox = jumped;
    int frames = 0;
    do {
        ASSERT_TRUE(Frame(frame, out)) << "frame " << frames;
        // The filter still reports model 1 until its confidence drops, so the loop must also wait
        // for the first neural update. At full confidence the neural tracker's turn lasts 29
        // updates, which leaves room within 60 frames.
        ++frames;
    } while ((out.modelRunState == 2 || ai.Count("Update") == 0) && frames < 60);
    ASSERT_GT(ai.Count("Update"), 0) << "the neural tracker took over";
    ASSERT_EQ(out.modelRunState, 1) << "and handed back";
    // Four pixels are little against the jump of 200, so a filter that went on from its old place
    // would fail here.
    EXPECT_LE(std::abs(out.rect.x - jumped.x), 4) << "the filter's box is at x = " << out.rect.x;
    EXPECT_LE(std::abs(out.rect.y - jumped.y), 4) << "the filter's box is at y = " << out.rect.y;
    // At 0.4 or above the filter keeps the target; a lower value would send it back to the neural
    // tracker.
    EXPECT_GT(out.confidence, 0.4F);
}

TEST_F(OdAiModeTest, RefusedNeuralInitNeverTakesOver)
{
    HostFrame frame(640, 480);
    SetHomography(frame, 0.0F, 0.0F);
    // Must be set before Lock, whose first frame calls Init on both trackers. All other take-over
    // conditions are met, so the refused Init is what holds the neural tracker back.
    ai.initConfidence = 0.0F; // no template learnt
    Lock(frame, 1, 0.1F);
    TKParamOut out = MarkedOutput();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.modelRunState, 1) << "frame " << i;
    }
    EXPECT_EQ(ai.Count("Update"), 0);
    EXPECT_EQ(kcf.Count("Update"), 5) << "the correlation filter keeps the target";
    // Type 1 is smart zoom, the way Lock started the target.
    EXPECT_EQ(out.trackingType, 1);
}

} // namespace
} // namespace Tracking
