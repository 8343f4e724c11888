// The exported functions as the host sees them, run on the static library so
// the log and the device directory can be redirected.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "device_dir.h"
#include "support/control_file.h"
#include "support/host_records.h"
#include "support/log_capture.h"
#include "support/test_dir.h"
#include "vo_tracking.h"

using TestSupport::LogCapture;
namespace {

class ExportedApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetDeviceDir(CurrentTestDir().c_str());
        WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "1"}, {"motionTracking", "1"}}));
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        Platform::SetDeviceDir(nullptr);
    }
};

TEST_F(ExportedApiTest, CreateLogsTheVersionAndRefusesASecondInstance)
{
    LogCapture log;
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter::OnCreate"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Create TrackingManager"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "ret= 0, Create TKAlgo Version is: 2.0.0"), 1u);
    log.Clear();
    EXPECT_EQ(CreateVoTrackingAlgo(), -1);
    ASSERT_EQ(log.Lines().size(), 1u) << "a refused second instance is told in one line";
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Warn, "CreateVoTrackingAlgo: an instance exists already, refused"));

    HostFrame frame(64, 48);
    frame.in.motionRect = {1, 2, 3, 4};
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    EXPECT_EQ(out.trackingType, 3) << "the first instance keeps working";
}

TEST_F(ExportedApiTest, CallsWithoutAnInstance)
{
    LogCapture log;
    HostFrame frame(64, 48);
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(StartVoTrackingAlgo(), -1);
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    ClearUpVoTrackingAlgo();
    StopVoTrackingAlgo();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));

    DestroyVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Destroy TKAlgo"), 2u);
}

TEST_F(ExportedApiTest, ProcessAfterDestroyIsRefusedSilently)
{
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    DestroyVoTrackingAlgo();
    LogCapture log;
    HostFrame frame(64, 48);
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ExportedApiTest, UnusableInputIsRefused)
{
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    struct Case {
        const char *what;
        int width;
        int height;
        bool nullImage;
        bool nullIn;
        bool nullOut;
    };
    const Case cases[] = {
        {"width 0", 0, 48, false, false, false},          {"height 0", 64, 0, false, false, false},
        {"null image", 64, 48, true, false, false},       {"null in", 64, 48, false, true, false},
        {"null out", 64, 48, false, false, true},         {"width -1", -1, 48, false, false, false},
        {"height -48", 64, -48, false, false, false},     {"width INT_MIN", INT_MIN, 48, false, false, false},
        {"both negative", -64, -48, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HostFrame frame(64, 48);
        frame.in.width = c.width;
        frame.in.height = c.height;
        frame.in.motionRect = {1, 2, 3, 4};
        if (c.nullImage) {
            frame.in.imageData = nullptr;
        }
        TKParamOut out = MarkedOutput();
        LogCapture log;
        EXPECT_EQ(ProcessVoTrackingAlgo(c.nullIn ? nullptr : &frame.in, c.nullOut ? nullptr : &out), -1);
        EXPECT_EQ(log.Count(Platform::LogLevel::Error, "CheckInputError"), 1u);
        EXPECT_TRUE(SameBytes(out, MarkedOutput()));
    }
}

TEST_F(ExportedApiTest, StartStopAndClearUpOnlyLogAndReset)
{
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    LogCapture log;
    EXPECT_EQ(StartVoTrackingAlgo(), 0);
    StopVoTrackingAlgo();
    ClearUpVoTrackingAlgo();
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter::OnInit"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter::OnDeInit"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Debug, "Enter::OnClearUp"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "ClearUp TrackingState"), 1u);

    // Process works after stop as before.
    HostFrame frame(64, 48);
    frame.in.motionRect = {1, 2, 3, 4};
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    EXPECT_EQ(out.trackingType, 3);
}

TEST_F(ExportedApiTest, DestroyReleasesStatesAndRecreateBuildsFreshOnes)
{
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    HostFrame frame(64, 48);
    frame.in.motionRect = {1, 2, 3, 4};
    TKParamOut out = MarkedOutput();
    ProcessVoTrackingAlgo(&frame.in, &out);
    ProcessVoTrackingAlgo(&frame.in, &out);
    EXPECT_EQ(out.trackCnt, 2);

    LogCapture log;
    DestroyVoTrackingAlgo();
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter::OnDestory"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Destroy TrackingManager"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter:~MdTrackingState()"), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter::~VoTrackingAlgo"), 1u);
    EXPECT_EQ(log.Lines().back().message, "Destroy TKAlgo");

    log.Clear();
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Enter:MdTrackingState()"), 1u);
    ProcessVoTrackingAlgo(&frame.in, &out);
    EXPECT_EQ(out.trackCnt, 1);
}

TEST_F(ExportedApiTest, MissingControlFileLeavesTheAlgorithmOff)
{
    RemoveControlFile(CurrentTestDir());
    LogCapture log;
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, "load xml fail, ALGO DISABLED!"), 1u);
    HostFrame frame(64, 48);
    frame.in.motionRect = {1, 2, 3, 4};
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));
}

} // namespace
