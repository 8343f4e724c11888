// The manager's last look at every result: a state's output that a host
// cannot use leaves as the no-target record, told once per run.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "device_dir.h"
#include "manager/state_table.h"
#include "manager/tracking_manager.h"
#include "support/control_file.h"
#include "support/host_records.h"
#include "support/log_capture.h"
#include "support/test_dir.h"

using Platform::LogLevel;
using TestSupport::LogCapture;
namespace Tracking {
namespace {

// A state that takes every frame and writes whatever result it is given.
class ScriptedResultState : public TrackingStateBase {
public:
    int Create(VoTrackingConfig *) override { return 0; }
    bool NeedRun(const TKParamIn &) override { return true; }
    void Prepare(const TKParamIn &) override {}
    // Apart from the box and the confidence, every field gets a fixed nonzero value, so a zero in
    // one of them afterwards was written by the manager.
    void Run(TKParamOut &out) override
    {
        out.rect = rect;
        out.confidence = confidence;
        out.trackingType = 4;
        out.label = 7;
        out.trackingValid = 1;
        out.imageWidth = 640;
        out.imageHeight = 480;
        out.trackCnt = 12;
    }
    void ClearUp() override {}
    void Destroy() override {}

    TKRect rect = {10, 10, 50, 50};
    float confidence = 0.5F;
};

// At namespace scope because the replaced getInstance is a plain function pointer: its lambda can
// capture nothing and needs an object with static storage.
ScriptedResultState g_scripted;

size_t CountContaining(const LogCapture &log, LogLevel level, const std::string &text)
{
    size_t n = 0;
    for (const auto &line : log.Lines()) {
        n += line.level == level && line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Swaps the instance functions of the TodTrackingState row, first in the table, for a pair that
// hands out g_scripted. As its NeedRun accepts every frame, the scripted result is what reaches
// the manager's check.
class ResultCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetDeviceDir(CurrentTestDir().c_str());
        WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "1"}}));
        // The table is shared by the whole process, so a changed row outlasts the test unless
        // TearDown undoes it.
        TrackingStateInfo *table = TrackingStateTable();
        for (size_t i = 0; i < kTrackingStateNum; ++i) {
            if (std::string(table[i].name) == "TodTrackingState") {
                mRow = &table[i];
            }
        }
        ASSERT_NE(mRow, nullptr);
        mGetInstance = mRow->getInstance;
        mDestroyInstance = mRow->destroyInstance;
        mRow->getInstance = []() -> TrackingStateBase * { return &g_scripted; };
        // Does nothing, because g_scripted has static storage and must not be deleted.
        mRow->destroyInstance = []() {};
        ASSERT_EQ(manager.Create(), 0);
    }
    void TearDown() override
    {
        // Destroy comes before the real functions go back, so that the real destroyInstance cannot
        // be called for a row holding g_scripted.
        manager.Destroy();
        mRow->getInstance = mGetInstance;
        mRow->destroyInstance = mDestroyInstance;
        Platform::SetDeviceDir(nullptr);
    }

    // Starts from a fresh marked output each time, so nothing in the returned record is left from
    // an earlier call. The manager is kept, and with it the run it is counting.
    TKParamOut Process(const TKRect &rect, float confidence)
    {
        g_scripted.rect = rect;
        g_scripted.confidence = confidence;
        TKParamOut out = MarkedOutput();
        manager.Process(frame.in, out);
        return out;
    }

    TrackingManager manager;
    HostFrame frame{640, 480};
    TrackingStateInfo *mRow = nullptr;
    TrackingStateBase *(*mGetInstance)() = nullptr;
    void (*mDestroyInstance)() = nullptr;
};

TEST_F(ResultCheckTest, UnusableResultsLeaveAsTheNoTargetRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        TKRect rect;
        float confidence;
        const char *fault; // null: the result is usable
    };
    // Rows with two faults pin the order of the checks: a NaN confidence with a 0 x 0 box is told
    // as the confidence. INT_MIN + 60 still fits in int32, so that box is only off the frame,
    // while INT_MAX + 1 is out of range. Edges are exclusive: x -10 with width 10 ends at 0 and
    // covers no column, but x 639 still covers one.
    const Case cases[] = {
        {"inside the frame", {10, 10, 50, 50}, 0.5F, nullptr},
        {"partly left of the frame", {-30, 10, 50, 50}, 0.5F, nullptr},
        {"one pixel in the bottom-right corner", {639, 479, 50, 50}, 0.5F, nullptr},
        {"a million pixels tall across the frame", {100, -500000, 50, 1000000}, 0.5F, nullptr},
        {"NaN confidence, 0 x 0 box", {0, 0, 0, 0}, nan, "confidence not finite"},
        {"infinite confidence, negative size", {100, 100, -20, -20}, inf, "confidence not finite"},
        {"minus infinity", {10, 10, 50, 50}, -inf, "confidence not finite"},
        {"empty box", {10, 10, 0, 0}, 0.0F, "box of non-positive size"},
        {"negative width", {300, 100, -50, 40}, 0.9F, "box of non-positive size"},
        {"negative height", {300, 100, 50, -40}, 0.9F, "box of non-positive size"},
        {"right edge beyond int32", {INT_MAX - 10, 10, 50, 50}, 0.9F, "box beyond the int32 range"},
        {"bottom edge beyond int32", {10, INT_MAX, 50, 1}, 0.9F, "box beyond the int32 range"},
        {"at INT_MIN", {INT_MIN, INT_MIN, 60, 60}, 1.0F, "box off the frame"},
        {"far beyond the bottom right", {5000, 5000, 60, 60}, 1.0F, "box off the frame"},
        {"just right of the frame", {640, 0, 10, 10}, 1.0F, "box off the frame"},
        {"just below the frame", {0, 480, 10, 10}, 1.0F, "box off the frame"},
        {"ending on the left edge", {-10, 0, 10, 10}, 1.0F, "box off the frame"},
        {"ending on the top edge", {0, -10, 10, 10}, 1.0F, "box off the frame"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A usable frame between the cases ends any run, so each case is told.
        Process({10, 10, 50, 50}, 0.5F);
        // Capture starts after the usable frame, so the line that ends the previous row's run is
        // not counted by the size checks below.
        LogCapture log;
        const TKParamOut out = Process(c.rect, c.confidence);
        if (c.fault == nullptr) {
            EXPECT_EQ(out.trackingValid, 1);
            EXPECT_EQ(out.rect.height, c.rect.height);
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_EQ(out.trackingValid, 0);
        EXPECT_EQ(out.trackingType, 0);
        EXPECT_EQ(out.label, 0);
        EXPECT_EQ(out.confidence, 0.0F);
        EXPECT_EQ(out.rect.x, 0);
        EXPECT_EQ(out.rect.width, 0);
        EXPECT_EQ(out.imageWidth, 0);
        EXPECT_EQ(out.trackCnt, 12) << "fields the no-target record does not name keep the state's values";
        EXPECT_EQ(CountContaining(log, LogLevel::Error, std::string("result refused, ") + c.fault), 1u);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// Refused frames are counted across faults: 5 with NaN and 2 off the frame give the 7 in the
// closing line, although each fault is told separately.
TEST_F(ResultCheckTest, ARunOfRefusedResultsIsToldOnceWithItsCount)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Process({0, 0, 0, 0}, nan).trackingValid, 0);
    }
    EXPECT_EQ(CountContaining(log, LogLevel::Error, "result refused"), 1u);
    // Another fault starts a run of its own.
    Process({5000, 5000, 60, 60}, 1.0F);
    Process({5000, 5000, 60, 60}, 1.0F);
    EXPECT_EQ(CountContaining(log, LogLevel::Error, "result refused, box off the frame"), 1u);
    EXPECT_EQ(CountContaining(log, LogLevel::Error, "result refused"), 2u);
    EXPECT_EQ(Process({10, 10, 50, 50}, 0.5F).trackingValid, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warn, "results usable again after 7 refused frames"));
    // Two refusals and one recovery; the repeated frames add nothing.
    EXPECT_EQ(log.Lines().size(), 3u);
}

// Going from 11 to -4 neither ends the run nor starts another, as both lie outside 0..10: 3 frames
// plus 1 make the 4 told at its end.
TEST_F(ResultCheckTest, ObjectCountOutOfRangeIsToldOncePerRun)
{
    LogCapture log;
    // Box and confidence stay usable throughout, which keeps the result check silent and leaves
    // only the objectNum lines in the log.
    frame.in.objectNum = 11;
    for (int i = 0; i < 3; ++i) {
        Process({10, 10, 50, 50}, 0.5F);
    }
    frame.in.objectNum = -4;
    Process({10, 10, 50, 50}, 0.5F);
    EXPECT_EQ(log.Count(LogLevel::Warn, "objectNum 11 out of range 0..10, 10 entries read"), 1u);
    frame.in.objectNum = 1;
    Process({10, 10, 50, 50}, 0.5F);
    EXPECT_TRUE(log.Contains(LogLevel::Warn, "objectNum in range again after 4 frames"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

} // namespace
} // namespace Tracking
