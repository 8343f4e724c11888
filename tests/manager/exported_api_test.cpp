// The exported functions as the host sees them, run on the static library so
// the log and the device directory can be redirected.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "device_dir.h"
#include "support/control_file.h"
#include "support/create_watchdog.h"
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

// A host that calls out of order hears of it: one line for each of Start and
// Destroy, one for a whole run of refused frames.
TEST_F(ExportedApiTest, CallsWithoutAnInstance)
{
    const std::string noInstanceFrames =
        "ProcessVoTrackingAlgo: no instance, CreateVoTrackingAlgo comes first; frames refused";
    LogCapture log;
    HostFrame frame(64, 48);
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(StartVoTrackingAlgo(), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    }
    ClearUpVoTrackingAlgo();
    StopVoTrackingAlgo();
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, "StartVoTrackingAlgo: no instance, CreateVoTrackingAlgo comes first"),
              1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, noInstanceFrames), 1u);
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));

    log.Clear();
    DestroyVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, "DestroyVoTrackingAlgo: no instance to destroy"), 2u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Info, "Destroy TKAlgo"), 2u);

    // After an instance has taken a frame, a new run of refusals is told again.
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    DestroyVoTrackingAlgo();
    log.Clear();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warn, noInstanceFrames), 1u);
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
        {"CheckInputError: width 0, needs at least 1", 0, 48, false, false, false},
        {"CheckInputError: height 0, needs at least 1", 64, 0, false, false, false},
        {"CheckInputError: imageData is null", 64, 48, true, false, false},
        {"CheckInputError: in is null", 64, 48, false, true, false},
        {"CheckInputError: out is null", 64, 48, false, false, true},
        {"CheckInputError: width -1, needs at least 1", -1, 48, false, false, false},
        {"CheckInputError: height -48, needs at least 1", 64, -48, false, false, false},
        {"CheckInputError: width -2147483648, needs at least 1", INT_MIN, 48, false, false, false},
        {"CheckInputError: width -64, needs at least 1", -64, -48, false, false, false},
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
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(Platform::LogLevel::Error, c.what), 1u) << "the line names the field";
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

// A library without its control file tells the host on every frame, and
// tells apart the file that switches the algorithm off on purpose.
TEST_F(ExportedApiTest, MissingControlFileLeavesTheAlgorithmOffAndSaysSo)
{
    struct Case {
        const char *what;
        bool fileThere;
        int result;
    };
    const Case cases[] = {
        {"no control file", false, TK_ALGO_DISABLED},
        {"algoEnable 0", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RemoveControlFile(CurrentTestDir());
        if (c.fileThere) {
            WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "0"}, {"motionTracking", "1"}}));
        }
        LogCapture log;
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        const std::string disabled =
            "load xml fail, ALGO DISABLED! control file " + CurrentTestDir() + "/VoTrackingConfig.xml does not exist";
        EXPECT_EQ(log.Count(Platform::LogLevel::Warn, disabled), c.fileThere ? 0u : 1u);
        EXPECT_EQ(StartVoTrackingAlgo(), 0);
        HostFrame frame(64, 48);
        frame.in.motionRect = {1, 2, 3, 4};
        for (int i = 0; i < 2; ++i) {
            TKParamOut out = MarkedOutput();
            EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), c.result);
            EXPECT_TRUE(SameBytes(out, MarkedOutput()));
        }
        DestroyVoTrackingAlgo();
    }
}

// Something else in place of the control file: creation comes back at once
// and the algorithm stays off. A FIFO without a writer would make a plain
// open wait for ever.
TEST_F(ExportedApiTest, ControlFileThatIsNoRegularFileIsRefusedAtOnce)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *what;
        int kind; // 0 FIFO, 1 directory, 2 link to a device
    };
    const Case cases[] = {{"a FIFO", 0}, {"a directory", 1}, {"a link to /dev/zero", 2}};
    const std::string path = CurrentTestDir() + "/VoTrackingConfig.xml";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RemoveControlFile(CurrentTestDir());
        if (c.kind == 0) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == 1) {
            fs::create_directory(path);
        } else {
            fs::create_symlink("/dev/zero", path);
        }
        LogCapture log;
        bool returned = false;
        EXPECT_EQ(CreateWithWatchdog(returned), 0);
        EXPECT_TRUE(returned) << "creation waits on the control file";
        EXPECT_EQ(log.Count(Platform::LogLevel::Warn,
                            "load xml fail, ALGO DISABLED! control file " + path + " is not a regular file"),
                  1u);
        HostFrame frame(64, 48);
        TKParamOut out = MarkedOutput();
        EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), TK_ALGO_DISABLED);
        DestroyVoTrackingAlgo();
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

} // namespace
