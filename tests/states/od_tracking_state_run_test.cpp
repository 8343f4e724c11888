// Object-detection state, KCF-only way of running: the skip rule for steady
// frames, a refused target, and the flags of the output record.
#include "ai/ai_vo_tracker.h"
#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "kcf/tracker/vo_tracker.h"
#include "states/od_tracking_state_test_support.h"
#include "support/log_capture.h"
#include "support/model_files.h"

using TestSupport::LogCapture;
namespace Tracking {
namespace {

TEST_F(OdTrackingStateTest, SteadyFramesWithoutADetectionSkipTheTracker)
{
    struct Case {
        int globalState;
        int sceneChangeState;
        bool updated;
    };
    // A frame is skipped when the global state is 1 or 2 and the scene change state is 0. Any
    // other scene change value, -1 included, makes the tracker run, and so do global states 0 and
    // 3.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}, {1, 1, true}, {2, -1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.globalState) + " " + std::to_string(c.sceneChangeState));
        state.ClearUp();
        // The first tracked box and confidence differ from the second pair set below, so the
        // output tells which update it came from: 300 and 0.9 after a skip, 320 and 0.7 after an
        // update.
        kcf.nextBox = {300, 200, 100, 100};
        kcf.updateConfidence = 0.9F;
        HostFrame frame(640, 480);
        ASSERT_TRUE(Start(frame, kCentred));
        ClearDetections(frame);
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out)); // one update from the box Init learnt
        kcf.Forget();
        frame.in.globalState = c.globalState;
        frame.in.sceneChangeState = c.sceneChangeState;
        kcf.nextBox = {320, 220, 90, 90};
        kcf.updateConfidence = 0.7F;
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(kcf.Count("Update"), c.updated ? 1 : 0);
        // Init gives count 1, the update before gives 2, and this frame gives 3 whether or not the
        // tracker ran.
        EXPECT_EQ(out.trackCnt, 3) << "a skipped frame still counts";
        EXPECT_EQ(out.rect.x, c.updated ? 320 : 300);
        EXPECT_FLOAT_EQ(out.confidence, c.updated ? 0.7F : 0.9F);
    }
}

TEST_F(OdTrackingStateTest, RefusedTargetEndsTrackingOnThatFrame)
{
    HostFrame frame(640, 480);
    // A confidence of zero from Init means that the tracker refused the target.
    kcf.initConfidence = 0.0F;
    TKParamOut out = MarkedOutput();
    SetDetections(frame, {{kCentred, 1}});
    Frame(frame, out);
    LogCapture log;
    // The frame still counts as run, so the record is written: its marked values are replaced by
    // zeros and not left for the host to read.
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(kcf.calls, std::vector<std::string>({"Init"})) << "no update of the old model";
    EXPECT_EQ(out.trackingValid, 0);
    EXPECT_EQ(out.trackingType, 0);
    EXPECT_EQ(out.label, 0);
    EXPECT_EQ(out.confidence, 0.0F);
    EXPECT_EQ(out.rect.width, 0);
    EXPECT_EQ(out.imageWidth, 0);
    EXPECT_EQ(TrackingType(), 0);
    EXPECT_TRUE(
        log.Contains(Platform::LogLevel::Warn, "Od Tracking: target roi[270, 190, 100, 100] refused, tracking ends"));

    ClearDetections(frame);
    EXPECT_FALSE(Frame(frame)) << "searching again";
    kcf.initConfidence = 1.0F;
    SetDetections(frame, {{kCentred, 1}});
    // The refusal also restarts the count of frames with detections, so the new target is taken on
    // the second frame and not on the first.
    EXPECT_FALSE(Frame(frame));
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingType, 2);
    EXPECT_EQ(out.trackCnt, 1);
}

TEST_F(OdTrackingStateTest, OutputFlags)
{
    struct Case {
        const char *name;
        int type;
        bool ai;
        int model;
        int label;
        float confidence;
        int keepCnt;
        int lostCnt;
        TKRect box;
        int lowConfidence;
        int nearBorder;
    };
    // 640 x 480: detection margins 64 and 48; smart-zoom margins are the host's, 100 and 30 here.
    const TKRect mid = {270, 190, 100, 100};
    // Detection tracking is weak below 0.15, or below 0.3 once the keep count passes 20, though
    // label 21 is spared the second rule. Smart zoom is weak below 0.35 with a lost count above
    // 10, and the neural tracker below 0.6. For the border the centre counts: 13 + 50 = 63 lies
    // inside the margin of 64, 383 + 50 = 433 is past 480 - 48 = 432, and for smart zoom 401 + 50
    // = 451 is past 480 - 30 = 450.
    const Case cases[] = {
        {"below 0.15", 2, false, 1, 1, 0.14F, 0, 0, mid, 1, 0},
        {"0.15", 2, false, 1, 1, 0.15F, 0, 0, mid, 0, 0},
        {"weak and long unconfirmed", 2, false, 1, 1, 0.29F, 21, 0, mid, 1, 0},
        {"weak, keep count of 20", 2, false, 1, 1, 0.29F, 20, 0, mid, 0, 0},
        {"0.3, long unconfirmed", 2, false, 1, 1, 0.3F, 21, 0, mid, 0, 0},
        {"label 21 has no keep rule", 2, false, 1, 21, 0.2F, 25, 0, mid, 0, 0},
        {"label 21 below 0.15", 2, false, 1, 21, 0.14F, 0, 0, mid, 1, 0},
        {"smart zoom weak and lost", 1, false, 1, 1, 0.34F, 0, 11, mid, 1, 0},
        {"smart zoom lost count of 10", 1, false, 1, 1, 0.34F, 0, 10, mid, 0, 0},
        {"smart zoom 0.35", 1, false, 1, 1, 0.35F, 0, 11, mid, 0, 0},
        {"neural tracker below 0.6", 2, true, 2, 1, 0.59F, 0, 0, mid, 1, 0},
        {"filter below 0.6 in the AI way", 2, true, 1, 1, 0.59F, 0, 0, mid, 0, 0},
        {"centre x 63", 2, false, 1, 1, 0.5F, 0, 0, {13, 190, 100, 100}, 0, 1},
        {"centre x 64", 2, false, 1, 1, 0.5F, 0, 0, {14, 190, 100, 100}, 0, 0},
        {"centre y 433", 2, false, 1, 1, 0.5F, 0, 0, {270, 383, 100, 100}, 0, 1},
        {"smart zoom centre x 99", 1, false, 1, 1, 0.5F, 0, 0, {49, 190, 100, 100}, 0, 1},
        {"smart zoom centre x 100", 1, false, 1, 1, 0.5F, 0, 0, {50, 190, 100, 100}, 0, 0},
        {"smart zoom centre y 451", 1, false, 1, 1, 0.5F, 0, 0, {270, 401, 100, 100}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostFrame frame(640, 480);
        frame.in.borderMarginX = 100;
        frame.in.borderMarginY = 30;
        // Without a target NeedRun declines, but it has to come before PostProcess, whose border
        // check depends on the frame size and margins.
        ASSERT_FALSE(state.NeedRun(frame.in)); // takes the frame's geometry
        // The scripted filter is passed as the neural tracker just to select the AI way; null
        // selects the KCF-only way.
        OdTrackingStateTestAccess::UseAi(state, c.ai ? &kcf : nullptr, nullptr);
        // Puts the run values straight into the state, so each limit can be met exactly without
        // tracking frames up to it.
        OdTrackingStateTestAccess::SetRun(state, c.type, c.model, c.label, c.confidence, c.keepCnt, c.lostCnt, c.box);
        TKParamOut out = MarkedOutput();
        OdTrackingStateTestAccess::PostProcess(state, out);
        EXPECT_EQ(out.lowConfidence, c.lowConfidence);
        EXPECT_EQ(out.nearBorder, c.nearBorder);
        EXPECT_EQ(out.trackingType, c.type);
        EXPECT_EQ(out.label, c.label);
        EXPECT_EQ(out.modelRunState, c.model);
        EXPECT_EQ(out.rect.x, c.box.x);
        // Removes the tracking type that SetRun left. A state that is tracking would accept the
        // next case's frame in NeedRun instead of declining it.
        state.ClearUp();
    }
}

TEST_F(OdTrackingStateTest, KeepCountIsLoggedEveryDetectionTrackingFrame)
{
    HostFrame frame(640, 480);
    ASSERT_TRUE(Start(frame, kCentred));
    ClearDetections(frame);
    LogCapture log;
    ASSERT_TRUE(Frame(frame));
    ASSERT_TRUE(Frame(frame));
    // The first three frames without detections log 0, 0 and 1, so two lines are expected here and
    // one new line after the third frame.
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "OdTrackingTypeProcess mOdTrackingKeepCnt=0"), 2u);
    ASSERT_TRUE(Frame(frame));
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "OdTrackingTypeProcess mOdTrackingKeepCnt=1"), 1u);
}

TEST(OdTrackingStateLifecycle, CreateTakesTheTrackersOfTheWayOfRunningDestroyReturnsThem)
{
    struct Case {
        const char *aiTracking;
        int neuralReferences;
    };
    // Setting 1 takes a reference to the neural tracker; 0 and 2 leave it alone. The correlation
    // filter is taken in all three.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 0}};
    const std::string modelDir = TestSupport::DeviceDirWithModels();
    // Set before the proxy is asked for and before Create, since the neural tracker's models are
    // found through this folder. modelDir stays alive to the end of the test, and with it the
    // characters passed here.
    Platform::SetDeviceDir(modelDir.c_str());
    const bool inference = AiModelManagerProxy::GetInstance() != nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aiTracking);
        if (c.neuralReferences > 0 && !inference) {
            continue; // no neural tracker to take in this build
        }
        // Declared before the state, so it is destroyed after it and the pointer given to Create
        // stays valid throughout.
        VoTrackingConfig config;
        config.SetXmlCtrlConfig("aiTracking", c.aiTracking);
        // The trackers are shared and counted, so the test compares with the counts before Create
        // instead of assuming that they start at zero.
        const int kcfBefore = VoTracker::InstanceRefCount();
        const int aiBefore = AiVoTracker::InstanceRefCount();
        OdTrackingState state;
        ASSERT_EQ(state.Create(&config), 0);
        EXPECT_EQ(VoTracker::InstanceRefCount(), kcfBefore + 1);
        EXPECT_EQ(AiVoTracker::InstanceRefCount(), aiBefore + c.neuralReferences);
        state.Destroy();
        // A reference that Destroy failed to return would keep the count one above its old value.
        EXPECT_EQ(VoTracker::InstanceRefCount(), kcfBefore);
        EXPECT_EQ(AiVoTracker::InstanceRefCount(), aiBefore);
    }
    Platform::SetDeviceDir(nullptr);
}

} // namespace
} // namespace Tracking
