/*
 * Runs the tracking manager through creation, frames, clear-up and destruction, with a control
 * file and model files placed in the folder of the current test. The states hang in a table
 * outside the manager: Create fills its rows, Process lets one of them handle the frame, and
 * Destroy sets the rows back to null. The tests share that table, so a manager that was created is
 * destroyed at the end of its test, and a row that a test changed is put back.
 */
#include "manager/tracking_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "manager/state_table.h"
#include "support/control_file.h"
#include "support/host_records.h"
#include "support/log_capture.h"
#include "support/model_files.h"
#include "support/test_dir.h"

using TestSupport::LogCapture;
namespace Tracking {
namespace {

// Points into the shared table, so a write through the result changes the row itself. An unknown
// name gives null; the names passed here are among those the priority test lists.
TrackingStateInfo *FindRow(const char *name)
{
    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        if (std::string(table[i].name) == name) {
            return &table[i];
        }
    }
    return nullptr;
}

class TrackingManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetDeviceDir(CurrentTestDir().c_str());
        WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "1"}, {"motionTracking", "1"}}));
        // The neural trackers load their models from the same folder when their states are created.
        namespace fs = std::filesystem;
        for (const fs::directory_entry &model : fs::directory_iterator(TestSupport::DeviceDirWithModels())) {
            // Overwriting keeps copy_file from throwing when an earlier run left the same model in
            // the folder.
            fs::copy_file(model.path(), fs::path(CurrentTestDir()) / model.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override { Platform::SetDeviceDir(nullptr); }
};

TEST_F(TrackingManagerTest, TableIsOrderedByPriority)
{
    TrackingManager manager;
    const TrackingStateInfo *table = TrackingStateTable();
    const char *expected[] = {"TodTrackingState", "SaliencyTrackingState", "OdTrackingState", "MdTrackingState",
                              "NoneTrackingState"};
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        EXPECT_STREQ(table[i].name, expected[i]);
        EXPECT_EQ(table[i].state, nullptr);
    }
    // Asked both ways round, because a comparison that answered true for both orders could not be
    // used for sorting.
    EXPECT_TRUE(CmpPriority(table[0], table[1]));
    EXPECT_FALSE(CmpPriority(table[1], table[0]));
}

TEST_F(TrackingManagerTest, CreateFillsEveryRowAndDestroyEmptiesThem)
{
    TrackingManager manager;
    ASSERT_EQ(manager.Create(), 0);
    // The saliency switch is off, so its state is created without its tracker: every row is
    // filled whether or not this build has an inference service.
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        const TrackingStateInfo &row = TrackingStateTable()[i];
        EXPECT_NE(row.state, nullptr) << row.name;
    }
    manager.Destroy();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        EXPECT_EQ(TrackingStateTable()[i].state, nullptr);
    }
    EXPECT_EQ(manager.Config(), nullptr);
}

TEST_F(TrackingManagerTest, SwitchingStatesResetsThePreviousOne)
{
    TrackingManager manager;
    ASSERT_EQ(manager.Create(), 0);
    HostFrame frame(64, 48);
    TKParamOut out = MarkedOutput();

    manager.Process(frame.in, out); // first frame: idle, nothing to reset
    EXPECT_EQ(manager.CurrentState(), FindRow("NoneTrackingState")->state);

    frame.in.motionRect = {5, 6, 7, 8};
    for (int expected = 1; expected <= 3; ++expected) {
        manager.Process(frame.in, out);
        EXPECT_EQ(out.trackCnt, expected);
        EXPECT_FLOAT_EQ(out.confidence, 1.0F);
    }
    // A zero width alone takes the motion target away; the other three fields keep their values.
    frame.in.motionRect.width = 0;
    manager.Process(frame.in, out);
    EXPECT_EQ(out.trackingType, 0);
    // With the width back the count is 1. Had the motion state kept its old run, the count would
    // go on from 3 to 4.
    frame.in.motionRect.width = 7;
    manager.Process(frame.in, out);
    EXPECT_EQ(out.trackCnt, 1) << "the motion state was reset when idle took over";

    manager.ClearUp();
    manager.Process(frame.in, out);
    EXPECT_EQ(out.trackCnt, 1) << "a manager clear-up resets the current state too";
    manager.Destroy();
}

TEST_F(TrackingManagerTest, AFailedStateIsLeftOutAndReported)
{
    TrackingManager manager;
    TrackingStateInfo *touch = FindRow("TodTrackingState");
    // Kept because the row outlives this test. It goes back right after Create, the call that asks
    // the factory for a state.
    auto realGetInstance = touch->getInstance;
    touch->getInstance = []() -> TrackingStateBase * { return nullptr; };
    ASSERT_EQ(manager.Create(), 0);
    touch->getInstance = realGetInstance;

    HostFrame frame(64, 48);
    frame.in.motionRect = {5, 6, 7, 8};
    TKParamOut out = MarkedOutput();
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        manager.Process(frame.in, out);
    }
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, "state is null TodTrackingState"), 1u) << "once, not every frame";
    EXPECT_EQ(out.trackingType, 3) << "the other states still run";
    EXPECT_EQ(out.trackCnt, 5);

    // Emptied so that the count covers ClearUp alone, and again below for Destroy. Both report the
    // empty row at error level, while Process warned.
    log.Clear();
    manager.ClearUp();
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "state is null TodTrackingState"), 1u);
    log.Clear();
    manager.Destroy();
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "state is null TodTrackingState"), 1u);
}

TEST_F(TrackingManagerTest, DisabledAlgorithmAsksNoState)
{
    // Replaces the file from SetUp before Create runs. Motion tracking stays on and the rectangle
    // is valid, so algoEnable is what keeps the output untouched.
    WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "0"}, {"motionTracking", "1"}}));
    TrackingManager manager;
    ASSERT_EQ(manager.Create(), 0);
    HostFrame frame(64, 48);
    frame.in.motionRect = {5, 6, 7, 8};
    TKParamOut out = MarkedOutput();
    manager.Process(frame.in, out);
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));
    // Null is not the same as idle: an enabled manager without a target has the NoneTrackingState
    // as its current state.
    EXPECT_EQ(manager.CurrentState(), nullptr);
    manager.Destroy();
}

} // namespace
} // namespace Tracking
