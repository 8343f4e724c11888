// A touched object moving over synthetic frames by known amounts, followed
// through the six functions alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"

namespace {

// Touches a textured square once, at its place on frame 0, and then checks over 150 frames that
// the reported box stays on it. ObjectCorner gives the true position both to MakeFrame, which
// paints the square, and to the test, which measures the error against it. Each frame goes into
// the same input record, where nothing but the image pointer changes.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSide = 64;
constexpr int kFrames = 150;

// Smooth, non-periodic texture that moves with the object; the background stays.
uint8_t ObjectTexture(int u, int v)
{
    // The u * u term tightens the pattern from left to right, so a sideways shift does not match
    // it again. Values stay within 28 to 228.
    double value =
        128.0 + 60.0 * std::sin(u * 0.21 + 1.3 * std::sin(v * 0.13)) + 40.0 * std::cos(v * 0.17 + 0.05 * u * u / 16.0);
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

uint8_t Background(int x, int y)
{
    return static_cast<uint8_t>(100 + 20 * std::sin(x * 0.02) + 20 * std::cos(y * 0.03));
}

// Top-left corner of the object on frame i: a smooth path of up to ~3 px per frame.
void ObjectCorner(int i, int &x, int &y)
{
    x = 200 + static_cast<int>(std::lround(150.0 * std::sin(i * 0.02)));
    y = 140 + static_cast<int>(std::lround(60.0 * std::sin(i * 0.035)));
}

TestSupport::Nv21Frame MakeFrame(int i)
{
    int ox = 0;
    int oy = 0;
    ObjectCorner(i, ox, oy);
    auto luma = [ox, oy](int x, int y) {
        if (x >= ox && x < ox + kSide && y >= oy && y < oy + kSide) {
            return ObjectTexture(x - ox, y - oy);
        }
        return Background(x, y);
    };
    // Neutral chroma everywhere leaves brightness as the sole difference between object and
    // background.
    auto chroma = [](int, int) { return static_cast<uint8_t>(128); };
    return TestSupport::Nv21Frame(kWidth, kHeight, luma, chroma, chroma);
}

class TouchTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {"touchTracking", "1"}}));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }
};

TEST_F(TouchTrackingTest, FollowsAMovingObject)
{
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.touchTrackingOn = 1;
    in.szRoiConfidence = 1.0F;
    // The id and the rectangle keep these values for the whole run, so later frames repeat the
    // first touch and trackCnt must go on counting instead of starting again.
    in.touchId = 1;
    int ox = 0;
    int oy = 0;
    ObjectCorner(0, ox, oy);
    in.touchRect = {ox, oy, kSide, kSide};

    double worstError = 0.0;
    for (int i = 0; i < kFrames; ++i) {
        TestSupport::Nv21Frame frame = MakeFrame(i);
        in.imageData = frame.Data();
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        ASSERT_EQ(out.trackingType, 4) << "frame " << i;
        ASSERT_EQ(out.trackCnt, i + 1);
        EXPECT_EQ(out.trackingValid, 1);
        EXPECT_EQ(out.imageWidth, kWidth);
        EXPECT_EQ(out.lowConfidence, out.confidence < 0.15F ? 1 : 0);
        int cx = out.rect.x + out.rect.width / 2;
        int cy = out.rect.y + out.rect.height / 2;
        // The margin is a tenth of each side, 64 and 36 pixels, and is applied to the centre of
        // the reported box, not to its edges.
        bool nearBorder =
            cx < kWidth / 10 || cy < kHeight / 10 || cx > kWidth - kWidth / 10 || cy > kHeight - kHeight / 10;
        EXPECT_EQ(out.nearBorder, nearBorder ? 1 : 0);

        // Reuses ox and oy for the true corner of this frame; touchRect already holds its own copy
        // of the first one.
        ObjectCorner(i, ox, oy);
        double error = std::hypot(cx - (ox + kSide / 2), cy - (oy + kSide / 2));
        worstError = std::max(worstError, error);
        EXPECT_LE(error, 4.0) << "frame " << i << " box " << out.rect.x << "," << out.rect.y << " " << out.rect.width
                              << "x" << out.rect.height;
        // A quarter of 64 is 16, so widths from 48 to 80 pass.
        EXPECT_NEAR(out.rect.width, kSide, kSide / 4) << "frame " << i;
    }
    RecordProperty("worst_centre_error_px", std::to_string(worstError));
}

} // namespace
