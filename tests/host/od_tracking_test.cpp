// A detected object moving over synthetic frames, its detector box arriving
// every fifth frame, followed through the six functions alone: in the KCF-only
// way of running, and locked for smart zoom in the AI-configured way.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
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

// The object's box on frame i: a smooth path of up to ~3 px per frame.
TKRect ObjectBox(int i)
{
    return TKRect{200 + static_cast<int>(std::lround(140.0 * std::sin(i * 0.025))),
                  80 + static_cast<int>(std::lround(50.0 * std::cos(i * 0.04))), kSide, kSide};
}

class OdTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText(Control()));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }

    virtual ControlItems Control() const { return {{"algoEnable", "1"}}; }

    TestSupport::Nv21Frame MakeFrame(int i) const
    {
        const int ox = ObjectBox(i).x;
        const int oy = ObjectBox(i).y;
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
        const TKRect truth = ObjectBox(i);
        const bool detected = i % kDetectionEvery == 0;
        in.odInfoValid = detected ? 1 : 0;
        in.objectNum = detected ? 1 : 0;
        in.objects[0].rect = {truth.x + jitter(jitterSource), truth.y + jitter(jitterSource), kSide, kSide};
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
        const double error = std::hypot(out.rect.x + out.rect.width / 2 - (truth.x + kSide / 2),
                                        out.rect.y + out.rect.height / 2 - (truth.y + kSide / 2));
        errorSum += error;
        holdErrorSum += std::hypot(lastDetection.x - truth.x, lastDetection.y - truth.y);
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

// A preview above 71.6 Mpx (10000 x 7160): the filter's largest allowed area,
// 60 % of the frame, no longer fits in 32 bits there; a detection of modest
// size must still be taken.
TEST_F(OdTrackingTest, DetectionsAreTakenOnVeryLargeFrames)
{
    const int width = 10000;
    const int height = 7160;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3 / 2, 128);
    const TKRect box = {width / 2 - 60, height / 2 - 60, 120, 120};
    // Texture around the box, so the filter has something to learn.
    for (int y = box.y - 200; y < box.y + box.height + 200; ++y) {
        for (int x = box.x - 200; x < box.x + box.width + 200; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = mBackground[static_cast<size_t>(y % 64) * 64 + x % 64];
        }
    }
    TKParamIn in{};
    in.width = width;
    in.height = height;
    in.zoomRatio = 1.0F;
    in.imageData = pixels.data();
    in.odInfoValid = 1;
    in.objectNum = 1;
    in.objects[0] = TKObject{box, 0.9F, kLabel};
    for (int i = 0; i < 3; ++i) {
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        // The first frame with detections only counts.
        EXPECT_EQ(out.trackingType, i == 0 ? 0 : 2) << "frame " << i;
    }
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
        in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
        in.objects[0].rect = ObjectBox(i);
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

TEST_F(OdTrackingTest, SmartZoomLockOffTheFrameIsRefused)
{
    // Boxes of a usable size that cover no pixel of the frame; label 5 is a
    // smart-zoom class under the default label table.
    const TKRect offFrame[] = {
        {5000, 5000, 60, 60}, {kWidth, 100, 60, 60},      {-60, 100, 60, 60},
        {100, -500, 60, 60},  {INT_MIN, INT_MIN, 60, 60},
    };
    TestSupport::Nv21Frame frame = MakeFrame(0);
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.imageData = frame.Data();
    in.odInfoValid = 1;
    in.objectNum = 1;
    in.objects[0].label = 5;
    in.objects[0].score = 0.9F;
    for (const TKRect &box : offFrame) {
        SCOPED_TRACE(std::to_string(box.x) + "," + std::to_string(box.y));
        in.smartZoomRect = box;
        in.objects[0].rect = box;
        for (int i = 0; i < 4; ++i) {
            in.smartZoomState = i == 0 ? 1 : 0;
            TKParamOut out{};
            ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
            EXPECT_EQ(out.trackingValid, 0) << "frame " << i;
            EXPECT_EQ(out.trackingType, 0) << "frame " << i;
            EXPECT_EQ(out.confidence, 0.0F) << "frame " << i;
        }
    }
}

// AI tracking is configured only where the build has an inference service for the neural tracker.
class OdSmartZoomTrackingTest : public OdTrackingTest {
protected:
    void SetUp() override
    {
        if (VOTRACKING_HOST_INFERENCE == 0) {
            GTEST_SKIP() << "the inference service is unavailable in this build";
        }
        OdTrackingTest::SetUp();
    }
    ControlItems Control() const override { return {{"algoEnable", "1"}, {"aiTracking", "1"}}; }

    // Label 5: a smart-zoom class the neural tracker never takes over, so the
    // correlation filter tracks throughout and the result does not depend on
    // the weights of the stand-in models.
    static constexpr int kZoomLabel = 5;

    // The host's record; its region is trusted (no re-choice of the target).
    static TKParamIn SmartZoomInput()
    {
        TKParamIn in{};
        in.width = kWidth;
        in.height = kHeight;
        in.zoomRatio = 1.0F;
        in.szRoiLabel = kZoomLabel;
        in.szRoiConfidence = 0.9F;
        in.objectNum = 1;
        in.objects[0].label = kZoomLabel;
        return in;
    }

    // Runs frame i: the object where it is (truth), its detection every fifth
    // frame, the lock asked on the first frame and the region on it throughout.
    TKParamOut RunFrame(TKParamIn &in, int i, TKRect &truth) const
    {
        TestSupport::Nv21Frame frame = MakeFrame(i);
        truth = ObjectBox(i);
        in.imageData = frame.Data();
        in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
        in.objects[0].rect = truth;
        in.smartZoomState = i == 0 ? 1 : 0;
        in.smartZoomRect = truth;
        in.szRoiRect = truth;
        TKParamOut out{};
        EXPECT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        return out;
    }
};

TEST_F(OdSmartZoomTrackingTest, LockedObjectIsReportedWithThreePredictions)
{
    TKParamIn in = SmartZoomInput();
    const float identity[9] = {1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F};
    std::copy(identity, identity + 9, in.homography);

    double errorSum = 0.0;
    double predictionErrorSum = 0.0;
    double stayErrorSum = 0.0; // the current box taken as the next frame's, for comparison
    int predictions = 0;
    TKPoint predicted = {0, 0};
    TKPoint current = {0, 0};
    for (int i = 0; i < kFrames; ++i) {
        TKRect truth;
        const TKParamOut out = RunFrame(in, i, truth);
        ASSERT_EQ(out.trackingType, 1) << "frame " << i;
        EXPECT_EQ(out.label, kZoomLabel);
        EXPECT_EQ(out.trackCnt, i + 1);
        EXPECT_EQ(out.modelRunState, 1);
        ASSERT_EQ(out.predictNum, 3) << "frame " << i;
        for (const TKRect &p : out.predictRects) {
            EXPECT_EQ(p.width, out.rect.width);
            EXPECT_EQ(p.height, out.rect.height);
        }
        const int cx = truth.x + kSide / 2;
        const int cy = truth.y + kSide / 2;
        const double error = std::hypot(out.rect.x + out.rect.width / 2 - cx, out.rect.y + out.rect.height / 2 - cy);
        EXPECT_LE(error, 7.0) << "frame " << i;
        errorSum += error;
        if (i > 0) {
            predictionErrorSum += std::hypot(predicted.x - cx, predicted.y - cy);
            stayErrorSum += std::hypot(current.x - cx, current.y - cy);
            ++predictions;
        }
        current = {out.rect.x + out.rect.width / 2, out.rect.y + out.rect.height / 2};
        predicted = {out.predictRects[0].x + out.predictRects[0].width / 2,
                     out.predictRects[0].y + out.predictRects[0].height / 2};
    }
    const double predictionMean = predictionErrorSum / predictions;
    EXPECT_LT(predictionMean, 5.0);
    RecordProperty("mean_centre_error_px", std::to_string(errorSum / kFrames));
    RecordProperty("mean_one_step_prediction_error_px", std::to_string(predictionMean));
    std::printf("smart zoom: centre error mean %.2f px; one-step prediction error mean %.2f px (current box as "
                "the next: %.2f px) over %d frames\n",
                errorSum / kFrames, predictionMean, stayErrorSum / predictions, predictions);
}

TEST_F(OdSmartZoomTrackingTest, HomographyNeverFilledMeansAStillCamera)
{
    // A host that leaves the transform zeroed, in a steady scene: the
    // smoother's prediction stands in for the filter on every other frame, and
    // must stay on the object rather than be carried to the frame's corner.
    TKParamIn in = SmartZoomInput();
    in.globalState = 1;
    in.sceneChangeState = 1;

    double worst = 0.0;
    for (int i = 0; i < kFrames; ++i) {
        TKRect truth;
        const TKParamOut out = RunFrame(in, i, truth);
        ASSERT_EQ(out.trackingType, 1) << "frame " << i;
        ASSERT_EQ(out.trackingValid, 1) << "frame " << i;
        const double error = std::hypot(out.rect.x + out.rect.width / 2 - (truth.x + kSide / 2),
                                        out.rect.y + out.rect.height / 2 - (truth.y + kSide / 2));
        EXPECT_LE(error, 7.0) << "frame " << i << " box " << out.rect.x << "," << out.rect.y;
        worst = std::max(worst, error);
    }
    RecordProperty("worst_centre_error_px", std::to_string(worst));
}

} // namespace
