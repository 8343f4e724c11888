// A detected object moving over synthetic frames, its detector box arriving
// every fifth frame, followed through the six functions alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSide = 96; // label 1 needs a side of 90 before tracking starts
constexpr int kFrames = 120;
constexpr int kDetectionEvery = 5;
constexpr int kLabel = 1;

// Blobs of random brightness blurred into a patch: texture with no period for the filter to confuse.
std::vector<uint8_t> MakePatch(int side, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(30, 225);
    std::vector<int> raw(static_cast<size_t>(side) * side);
    for (int &v : raw) {
        v = value(random);
    }
    std::vector<uint8_t> patch(raw.size());
    const int r = 3;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int sum = 0;
            int n = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    int sx = std::min(side - 1, std::max(0, x + dx));
                    int sy = std::min(side - 1, std::max(0, y + dy));
                    sum += raw[static_cast<size_t>(sy) * side + sx];
                    ++n;
                }
            }
            // Stretch the blurred values back to a strong contrast.
            int v = 128 + (sum / n - 128) * 4;
            patch[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
        }
    }
    return patch;
}

// Top-left corner of the object on frame i: a smooth path of up to ~3 px per frame.
void ObjectCorner(int i, int &x, int &y)
{
    x = 200 + static_cast<int>(std::lround(140.0 * std::sin(i * 0.025)));
    y = 80 + static_cast<int>(std::lround(50.0 * std::cos(i * 0.04)));
}

class OdTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}}));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }

    TestSupport::Nv21Frame MakeFrame(int i) const
    {
        int ox = 0;
        int oy = 0;
        ObjectCorner(i, ox, oy);
        const std::vector<uint8_t> &object = mObject;
        const std::vector<uint8_t> &background = mBackground;
        auto inside = [ox, oy](int x, int y) { return x >= ox && x < ox + kSide && y >= oy && y < oy + kSide; };
        auto luma = [&](int x, int y) {
            if (inside(x, y)) {
                return object[static_cast<size_t>(y - oy) * kSide + (x - ox)];
            }
            return static_cast<uint8_t>(background[static_cast<size_t>(y % 64) * 64 + x % 64] / 3 + 70);
        };
        auto v = [&](int cx, int cy) { return static_cast<uint8_t>(inside(cx * 2, cy * 2) ? 160 : 128); };
        auto u = [&](int cx, int cy) { return static_cast<uint8_t>(inside(cx * 2, cy * 2) ? 100 : 128); };
        return TestSupport::Nv21Frame(kWidth, kHeight, luma, v, u);
    }

    std::vector<uint8_t> mObject = MakePatch(kSide, 11);
    std::vector<uint8_t> mBackground = MakePatch(64, 12);
};

TEST_F(OdTrackingTest, DetectedObjectIsFollowedBetweenDetections)
{
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    std::mt19937 jitterSource(5);
    std::uniform_int_distribution<int> jitter(-2, 2);

    const int firstTracked = kDetectionEvery; // the first frame with detections only counts
    TKRect lastDetection = {0, 0, 0, 0};
    double holdErrorSum = 0.0; // holding the last detection, for comparison
    double errorSum = 0.0;
    double worstError = 0.0;
    int between = 0;
    for (int i = 0; i < kFrames; ++i) {
        TestSupport::Nv21Frame frame = MakeFrame(i);
        in.imageData = frame.Data();
        int ox = 0;
        int oy = 0;
        ObjectCorner(i, ox, oy);
        const bool detected = i % kDetectionEvery == 0;
        in.odInfoValid = detected ? 1 : 0;
        in.objectNum = detected ? 1 : 0;
        in.objects[0].rect = {ox + jitter(jitterSource), oy + jitter(jitterSource), kSide, kSide};
        in.objects[0].label = kLabel;
        in.objects[0].score = 0.9F;

        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        if (i < firstTracked) {
            ASSERT_EQ(out.trackingType, 0) << "frame " << i;
            EXPECT_EQ(out.trackingValid, 0);
            continue;
        }
        ASSERT_EQ(out.trackingType, 2) << "frame " << i;
        EXPECT_EQ(out.label, kLabel);
        EXPECT_EQ(out.trackingValid, 1);
        EXPECT_EQ(out.modelRunState, 1);
        EXPECT_EQ(out.predictNum, 0);
        EXPECT_EQ(out.imageWidth, kWidth);
        // Every label-1 detection re-initialises the tracker.
        EXPECT_EQ(out.trackCnt, (i - firstTracked) % kDetectionEvery + 1) << "frame " << i;
        EXPECT_EQ(out.lowConfidence, out.confidence < 0.15F ? 1 : 0);
        if (detected) {
            lastDetection = in.objects[0].rect;
            continue;
        }
        const double error = std::hypot(out.rect.x + out.rect.width / 2 - (ox + kSide / 2),
                                        out.rect.y + out.rect.height / 2 - (oy + kSide / 2));
        errorSum += error;
        holdErrorSum += std::hypot(lastDetection.x - ox, lastDetection.y - oy);
        worstError = std::max(worstError, error);
        ++between;
        EXPECT_LE(error, 7.0) << "frame " << i << " box " << out.rect.x << "," << out.rect.y << " " << out.rect.width
                              << "x" << out.rect.height;
        EXPECT_NEAR(out.rect.width, kSide, kSide / 4) << "frame " << i;
    }
    const double mean = errorSum / between;
    const double holdMean = holdErrorSum / between;
    EXPECT_LT(mean, 0.5 * holdMean) << "the tracker must do better than holding the last detection";
    RecordProperty("mean_centre_error_between_detections_px", std::to_string(mean));
    RecordProperty("worst_centre_error_between_detections_px", std::to_string(worstError));
    std::printf("centre error between detections over %d frames: mean %.2f px, worst %.2f px; "
                "holding the last detection: mean %.2f px\n",
                between, mean, worstError, holdMean);
}

TEST_F(OdTrackingTest, UnusableSmartZoomTargetEndsTracking)
{
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.objectNum = 1;
    in.objects[0].label = kLabel;
    TKParamOut out{};
    // Re-initialised on frame 10, tracking again on frame 11.
    for (int i = 0; i <= 2 * kDetectionEvery + 1; ++i) {
        TestSupport::Nv21Frame frame = MakeFrame(i);
        in.imageData = frame.Data();
        int ox = 0;
        int oy = 0;
        ObjectCorner(i, ox, oy);
        in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
        in.objects[0].rect = {ox, oy, kSide, kSide};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
    }
    ASSERT_EQ(out.trackingType, 2);

    // The host asks to lock a box the tracker cannot learn.
    const TKRect far = {1 << 25, 100, 50, 50};
    TestSupport::Nv21Frame frame = MakeFrame(12);
    in.imageData = frame.Data();
    in.odInfoValid = 1;
    in.smartZoomState = 1;
    in.smartZoomRect = far;
    in.objects[0].rect = far;
    ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
    EXPECT_EQ(out.trackingType, 0) << "the old target is not reported as the locked one";
    EXPECT_EQ(out.trackingValid, 0);

    in.smartZoomState = 0;
    in.odInfoValid = 0;
    for (int i = 13; i < 20; ++i) {
        TestSupport::Nv21Frame next = MakeFrame(i);
        in.imageData = next.Data();
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        EXPECT_EQ(out.trackingType, 0) << "frame " << i;
    }
}

} // namespace
