/*
 * Runs the idle and the motion state directly, taking each frame through NeedRun, Prepare and Run.
 * The output record starts out filled with marks, so a check can tell a field the state wrote from
 * one it left alone. The motion state works from the config it was given in Create and keeps a
 * count from frame to frame until ClearUp.
 */
#include <gtest/gtest.h>

#include "config/vo_tracking_config.h"
#include "states/md_tracking_state.h"
#include "states/none_tracking_state.h"
#include "support/host_records.h"

namespace Tracking {
namespace {

TEST(NoneTrackingStateTest, WritesAnEmptyResultAndLeavesTheRest)
{
    NoneTrackingState state;
    HostFrame frame(64, 48);
    TKParamOut out = MarkedOutput();
    ASSERT_EQ(state.Create(nullptr), 0);
    ASSERT_TRUE(state.NeedRun(frame.in));
    state.Prepare(frame.in);
    state.Run(out);
    // The bitwise or is zero only if all four are zero; in a sum, a negative value could cancel a
    // positive one.
    EXPECT_EQ(out.rect.x | out.rect.y | out.rect.width | out.rect.height, 0);
    EXPECT_EQ(out.trackingType, 0);
    EXPECT_EQ(out.label, 0);
    EXPECT_EQ(out.confidence, 0.0F);
    EXPECT_EQ(out.trackingValid, 0);
    EXPECT_EQ(out.imageWidth, 0);
    EXPECT_EQ(out.imageHeight, 0);
    const TKParamOut marked = MarkedOutput();
    EXPECT_EQ(out.trackCnt, marked.trackCnt);
    EXPECT_EQ(out.nearBorder, marked.nearBorder);
    EXPECT_EQ(out.lowConfidence, marked.lowConfidence);
    EXPECT_EQ(out.predictNum, marked.predictNum);
    EXPECT_EQ(out.modelRunState, marked.modelRunState);
    EXPECT_EQ(0, std::memcmp(out.predictRects, marked.predictRects, sizeof(out.predictRects)));
    EXPECT_EQ(0, std::memcmp(out.reserved28, marked.reserved28, sizeof(out.reserved28)));
}

class MdTrackingStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(state.Create(&config), 0); }
    void TearDown() override { state.Destroy(); }

    // Declared ahead of the state, so it is destroyed after it: the state follows switches that
    // are set here after Create has taken the pointer.
    VoTrackingConfig config;
    MdTrackingState state;
};

TEST_F(MdTrackingStateTest, AcceptsOnlyUsableBoxesWhenSwitchedOn)
{
    HostFrame frame(64, 48);
    struct Case {
        const char *motionSwitch;
        TKRect rect;
        bool accepted;
    };
    // Width and height must both be above zero. The switch counts as on for -1 as well as for 1,
    // so it is not a comparison with 1.
    const Case cases[] = {
        {"1", {1, 2, 3, 4}, true},   {"1", {1, 2, 0, 4}, false}, {"1", {1, 2, 3, 0}, false},
        {"1", {1, 2, -3, 4}, false}, {"0", {1, 2, 3, 4}, false}, {"-1", {1, 2, 3, 4}, true},
    };
    for (const Case &c : cases) {
        config.SetXmlCtrlConfig("motionTracking", c.motionSwitch);
        frame.in.motionRect = c.rect;
        EXPECT_EQ(state.NeedRun(frame.in), c.accepted) << c.motionSwitch << " " << c.rect.width << "x" << c.rect.height;
    }
}

TEST_F(MdTrackingStateTest, ReportsTheHostBoxWithACount)
{
    config.SetXmlCtrlConfig("motionTracking", "1");
    HostFrame frame(64, 48);
    frame.in.motionRect = {5, 6, 7, 8};
    TKParamOut out = MarkedOutput();
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(state.NeedRun(frame.in));
        state.Prepare(frame.in);
        state.Run(out);
        EXPECT_EQ(out.trackCnt, expected);
    }
    EXPECT_EQ(out.rect.x, 5);
    EXPECT_EQ(out.rect.height, 8);
    EXPECT_EQ(out.trackingType, 3);
    EXPECT_EQ(out.label, 0);
    EXPECT_FLOAT_EQ(out.confidence, 1.0F);
    EXPECT_EQ(out.trackingValid, 1);
    EXPECT_EQ(out.imageWidth, 64);
    EXPECT_EQ(out.imageHeight, 48);
    // These two are written as 0, whereas predictNum and modelRunState below keep their marks.
    EXPECT_EQ(out.nearBorder, 0);
    EXPECT_EQ(out.lowConfidence, 0);
    EXPECT_EQ(out.predictNum, MarkedOutput().predictNum);
    EXPECT_EQ(out.modelRunState, MarkedOutput().modelRunState);

    // Without this the fourth frame would report 4.
    state.ClearUp();
    ASSERT_TRUE(state.NeedRun(frame.in));
    state.Prepare(frame.in);
    state.Run(out);
    EXPECT_EQ(out.trackCnt, 1);
}

} // namespace
} // namespace Tracking
