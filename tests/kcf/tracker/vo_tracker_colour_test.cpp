// VoTracker with the colour likelihood merged: a red target beside a grey
// copy of its texture. Both have the same gradients, so the correlation
// alone takes the copy nearer the window's centre; the merge takes the red one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "kcf/tracker/vo_tracker.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using TrackerTestFrames::Background;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Object;
using Tracking::VoTracker;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kSide = 40;
constexpr float kPadding = 3.75F;
constexpr uint32_t kObjectSeed = 77;
const TKRect kStart{140, 100, kSide, kSide};
// Chroma of the red target; the ground and the copy are grey.
constexpr uint8_t kRedV = 170;
constexpr uint8_t kRedU = 110;

// The target's texture at each box, the red one coloured.
Nv21Frame Scene(const TKRect &red, const TKRect *grey)
{
    const Background ground{21, 16, 110, 15};
    const Object target{red, kObjectSeed};
    const Object copy{grey != nullptr ? *grey : TKRect{0, 0, 0, 0}, kObjectSeed};
    return Nv21Frame(
        kWidth, kHeight,
        [&](int x, int y) {
            if (target.Covers(x, y)) {
                return target.Luma(x, y);
            }
            return copy.Covers(x, y) ? copy.Luma(x, y) : ground.Luma(x, y);
        },
        [&](int cx, int cy) { return target.Covers(2 * cx, 2 * cy) ? kRedV : static_cast<uint8_t>(128); },
        [&](int cx, int cy) { return target.Covers(2 * cx, 2 * cy) ? kRedU : static_cast<uint8_t>(128); });
}

int32_t CentreDistance(const TKRect &a, const TKRect &b)
{
    return std::abs((a.x + a.width / 2) - (b.x + b.width / 2)) + std::abs((a.y + a.height / 2) - (b.y + b.height / 2));
}

// The box of the frame after the target jumped and its grey copy appeared
// nearer its old place, with the colour merged at weight percent.
TKRect BoxAfterTheJump(int32_t weight, const TKRect &red, const TKRect &grey)
{
    VoTracker tracker;
    EXPECT_EQ(tracker.Create(), 0);
    Nv21Frame first = Scene(kStart, nullptr);
    Tracking::TrackerInput input = Input(first, kPadding);
    input.colourMergePercent = weight;
    TKRect box = kStart;
    EXPECT_EQ(tracker.Init(input, box), 1.0F);
    for (int i = 0; i < 3; ++i) {
        TKRect out{0, 0, 0, 0};
        tracker.Update(input, out);
    }
    Nv21Frame jumped = Scene(red, &grey);
    input.imageData = jumped.Data();
    TKRect out{0, 0, 0, 0};
    tracker.Update(input, out);
    return out;
}

TEST(VoTrackerColourTest, TheMergeFollowsTheTargetsColourWhereTheCorrelationTakesACopy)
{
    const TKRect red{kStart.x - 4, kStart.y - 36, kSide, kSide};
    const TKRect grey{kStart.x + 2, kStart.y + 6, kSide, kSide};
    const TKRect alone = BoxAfterTheJump(0, red, grey);
    EXPECT_LT(CentreDistance(alone, grey), CentreDistance(alone, red)) << "the scene does not fool the correlation";
    const TKRect merged = BoxAfterTheJump(35, red, grey);
    EXPECT_LE(CentreDistance(merged, red), 4);
}

// A frame without colour planes has no colours to merge: the weight is ignored.
TEST(VoTrackerColourTest, LumaOnlyFramesTrackAsWithoutTheMerge)
{
    const TKRect moved{kStart.x + 5, kStart.y - 3, kSide, kSide};
    TKRect boxes[2];
    float confidences[2];
    for (int weighted = 0; weighted < 2; ++weighted) {
        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        Nv21Frame first = Scene(kStart, nullptr);
        Tracking::TrackerInput input = Input(first, kPadding);
        input.streamType = 24;
        input.colourMergePercent = weighted != 0 ? 35 : 0;
        input.colourMergedConfidence = weighted != 0;
        TKRect box = kStart;
        ASSERT_EQ(tracker.Init(input, box), 1.0F);
        Nv21Frame next = Scene(moved, nullptr);
        input.imageData = next.Data();
        confidences[weighted] = tracker.Update(input, boxes[weighted]);
    }
    EXPECT_EQ(boxes[1].x, boxes[0].x);
    EXPECT_EQ(boxes[1].y, boxes[0].y);
    EXPECT_EQ(boxes[1].width, boxes[0].width);
    EXPECT_FLOAT_EQ(confidences[1], confidences[0]);
}

} // namespace
