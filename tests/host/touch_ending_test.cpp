// Touch tracking ends where the touched target can no longer be followed: a
// new touch that the tracker refuses, and a zoom ratio that is not a number.
// Driven through the six functions alone.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/control_file.h"
#include "support/host_records.h"
#include "vo_tracking.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr TKRect kTarget = {280, 140, 64, 64};

class TouchEndingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {"touchTracking", "1"}}));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        FillTexture(frame);
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }

    TKParamOut Process()
    {
        TKParamOut out{};
        EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
        return out;
    }

    void Touch(int32_t touchId, const TKRect &rect)
    {
        frame.in.touchId = touchId;
        frame.in.touchRect = rect;
    }

    HostFrame frame{kWidth, kHeight};
};

TEST_F(TouchEndingTest, RefusedTouchEndsTrackingOfThePreviousTarget)
{
    Touch(1, kTarget);
    for (int i = 1; i <= 10; ++i) {
        const TKParamOut out = Process();
        ASSERT_EQ(out.trackingType, 4);
        ASSERT_EQ(out.trackCnt, i);
        ASSERT_GT(out.confidence, 0.236F);
    }

    // A box the tracker cannot hold: the old model must not be reported as
    // the new touch's target, neither now nor on the frames that follow.
    Touch(2, TKRect{1 << 25, 140, 64, 64});
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TKParamOut out = Process();
        EXPECT_EQ(out.trackingType, 0);
        EXPECT_EQ(out.trackingValid, 0);
        EXPECT_EQ(out.confidence, 0.0F);
    }

    // The next usable touch starts afresh.
    Touch(3, kTarget);
    TKParamOut out = Process();
    EXPECT_EQ(out.trackingType, 4);
    EXPECT_EQ(out.trackCnt, 1);
    out = Process();
    EXPECT_EQ(out.trackingType, 4);
    EXPECT_EQ(out.trackCnt, 2);
    EXPECT_GT(out.confidence, 0.236F);
}

TEST_F(TouchEndingTest, TouchOffTheFrameIsRefused)
{
    // Boxes of a usable size that cover no pixel of the frame.
    const TKRect offFrame[] = {
        {5000, 5000, 60, 60}, {kWidth, 100, 60, 60},      {-60, 100, 60, 60},
        {100, -500, 60, 60},  {INT_MIN, INT_MIN, 60, 60},
    };
    int32_t touchId = 0;
    for (const TKRect &box : offFrame) {
        SCOPED_TRACE(std::to_string(box.x) + "," + std::to_string(box.y));
        Touch(++touchId, box);
        for (int i = 0; i < 3; ++i) {
            const TKParamOut out = Process();
            EXPECT_EQ(out.trackingValid, 0) << "frame " << i;
            EXPECT_EQ(out.trackingType, 0) << "frame " << i;
            EXPECT_EQ(out.confidence, 0.0F) << "frame " << i;
        }
    }
    // The same session still takes a touch on the frame.
    Touch(++touchId, kTarget);
    const TKParamOut out = Process();
    EXPECT_EQ(out.trackingType, 4);
    EXPECT_EQ(out.trackingValid, 1);
}

struct ZoomCase {
    const char *name;
    // Ratios of the frames after the touch, which is at ratio 1.
    std::vector<float> zooms;
    // Index into zooms of the frame on which tracking has ended; -1 for never.
    int endsAt;
};

TEST_F(TouchEndingTest, NonFiniteZoomRatioCountsAsAChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ZoomCase cases[] = {
        {"NaN while tracking", {1.0F, 1.0F, nan, 1.0F}, 2},
        // The first update is not checked for a zoom change; the ratio before
        // the NaN stays the one the next frame is compared with.
        {"NaN on the first update, then a change", {nan, 2.0F}, 1},
        {"NaN on the first update, then the old ratio", {nan, 1.0F, 1.0F}, -1},
        {"infinity on two frames", {inf, inf}, 1},
    };
    int32_t touchId = 0;
    for (const ZoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        frame.in.zoomRatio = 1.0F;
        Touch(++touchId, kTarget);
        ASSERT_EQ(Process().trackingType, 4);
        for (size_t i = 0; i < c.zooms.size(); ++i) {
            SCOPED_TRACE(i);
            frame.in.zoomRatio = c.zooms[i];
            const bool ended = c.endsAt >= 0 && static_cast<int>(i) >= c.endsAt;
            EXPECT_EQ(Process().trackingType, ended ? 0 : 4);
        }
    }
}

} // namespace
