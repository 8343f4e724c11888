// A salient textured region moving over synthetic frames, reported once by
// the host's detector and then followed through the six functions alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"

namespace {

// Both sides are even and below 768, because the tests further down expect saliency tracking to
// refuse odd or larger frames. Change these only within those limits.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSide = 64;
constexpr int kFrames = 120;
// The detector reports the region again on these frames, where it really is.
constexpr int kReportEvery = 40;

uint8_t Clamp(double value)
{
    // The value is limited before the cast because converting a double outside 0 to 255 to uint8_t
    // is undefined behaviour, not a wrap or a saturation.
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

// Colourful, high-contrast texture that moves with the region.
uint8_t RegionLuma(int u, int v)
{
    // The inner sine bends the stripes and the cosine varies them along both axes. The sum stays
    // within 128 +/- 110, so 18 to 238, and is never clipped flat.
    return Clamp(128.0 + 70.0 * std::sin(u * 0.35 + 1.1 * std::sin(v * 0.21)) + 40.0 * std::cos(v * 0.29 + u * 0.07));
}

// A dull, slowly varying background.
uint8_t BackgroundLuma(int x, int y)
{
    // Stays within 81 to 129, a far narrower swing than the region's, so the region stands out.
    return Clamp(105.0 + 12.0 * std::sin(x * 0.015) + 12.0 * std::cos(y * 0.02));
}

// Top-left corner of the region on frame i: a smooth path of up to ~3 px per
// frame that stays clear of the frame border.
void RegionCorner(int i, int &x, int &y)
{
    // Over the 120 frames x runs from 260 to 400 and y from 80 to 180. With a side of 64 the
    // region ends at most at 464 of 640 and 244 of 360, which the nearBorder check relies on.
    // Recheck this after changing kFrames, kSide or the amplitudes.
    x = 260 + static_cast<int>(std::lround(140.0 * std::sin(i * 0.025)));
    y = 130 + static_cast<int>(std::lround(50.0 * std::sin(i * 0.04)));
}

// Textures are sampled relative to the region's corner, so the pattern travels with the region
// while the background stays fixed to the frame.
TestSupport::Nv21Frame MakeFrame(int i)
{
    int ox = 0;
    int oy = 0;
    RegionCorner(i, ox, oy);
    auto inside = [ox, oy](int x, int y) { return x >= ox && x < ox + kSide && y >= oy && y < oy + kSide; };
    auto luma = [&](int x, int y) { return inside(x, y) ? RegionLuma(x - ox, y - oy) : BackgroundLuma(x, y); };
    // Chroma has half the resolution, so sample (cx, cy) is tested at pixel (2cx, 2cy). With ox at
    // 261, sample 130 (pixel 260) is still background and sample 131 (pixel 262) is the first
    // inside.
    auto v = [&](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128.0 + 60.0 * std::sin((2 * cx - ox) * 0.2)) : static_cast<uint8_t>(126);
    };
    auto u = [&](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128.0 + 60.0 * std::cos((2 * cy - oy) * 0.2)) : static_cast<uint8_t>(130);
    };
    return TestSupport::Nv21Frame(kWidth, kHeight, luma, v, u);
}

class SaliencyTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The std::string makes this a comparison of text; two bare literals would compare
        // addresses.
        if (std::string(VOTRACKING_INFERENCE_SERVICE) == "none") {
            GTEST_SKIP() << "no inference service in this build";
        }
        if (!std::filesystem::exists(std::string(VOTRACKING_HOST_ETC_DIR) + "/fear_aipp.omc")) {
            GTEST_SKIP() << "no saliency model in " << VOTRACKING_HOST_ETC_DIR;
        }
        // The switches have to be on disk before creation, which decides by them whether the
        // saliency model is opened.
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}, {"saliencyTracking", "1"}}));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    }
    // GoogleTest calls this even when SetUp skipped or failed, so both calls also run with no
    // algorithm created and no control file written.
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }
};

// Only frames 0, 40 and 80 carry a report. A box merely held from frame 0 would fail by frame 3,
// where the region has moved 10 px right and 6 px down, about 11.7 px against the limit of 10.
TEST_F(SaliencyTrackingTest, FollowsAReportedSalientRegion)
{
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;

    double worstError = 0.0;
    for (int i = 0; i < kFrames; ++i) {
        int ox = 0;
        int oy = 0;
        RegionCorner(i, ox, oy);
        TestSupport::Nv21Frame frame = MakeFrame(i);
        in.imageData = frame.Data();
        bool report = i % kReportEvery == 0;
        in.odInfoValid = report ? 1 : 0;
        in.objectNum = report ? 2 : 0;
        // Both entries are filled on each frame, but between reports objectNum and odInfoValid are
        // 0, so the true position must not count as a detection there.
        in.objects[0] = TKObject{{ox, oy, kSide, kSide}, 0.8F, 25};
        in.objects[1] = TKObject{{10, 10, 100, 80}, 0.9F, 1}; // another class: not the saliency state's
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        ASSERT_EQ(out.trackingType, 5) << "frame " << i;
        EXPECT_EQ(out.label, 25);
        EXPECT_EQ(out.trackingValid, 1);
        EXPECT_EQ(out.imageWidth, kWidth);
        // The count is already 1 on frame 0 and must go on through the reports: frame 40 expects
        // 41, not 1.
        EXPECT_EQ(out.trackCnt, i + 1) << "a report where the region is tracked must not restart it";
        EXPECT_EQ(out.nearBorder, 0);
        EXPECT_EQ(out.lowConfidence, 0);
        EXPECT_GT(out.confidence, 3.0F) << "frame " << i;

        int cx = out.rect.x + out.rect.width / 2;
        int cy = out.rect.y + out.rect.height / 2;
        double error = std::hypot(cx - (ox + kSide / 2), cy - (oy + kSide / 2));
        worstError = std::max(worstError, error);
        EXPECT_LE(error, 10.0) << "frame " << i << " box " << out.rect.x << "," << out.rect.y << " " << out.rect.width
                               << "x" << out.rect.height;
        // The integer tolerance is 64 / 3 = 21, so widths and heights from 43 to 85 pass.
        EXPECT_NEAR(out.rect.width, kSide, kSide / 3) << "frame " << i;
        EXPECT_NEAR(out.rect.height, kSide, kSide / 3) << "frame " << i;
    }
    RecordProperty("worst_centre_error_px", std::to_string(worstError));
}

// Detector boxes without size, and frames the tracker refuses, give the
// no-target record, never a valid result.
TEST_F(SaliencyTrackingTest, DetectorBoxesWithoutSizeAreRefused)
{
    struct Case {
        const char *name;
        TKRect box;
    };
    // With both sides negative the area is positive, -50 * -40 = 2000, so a check of the area
    // alone would accept the first case. INT_MIN sides also overflow an int when multiplied or
    // negated.
    const Case cases[] = {
        {"negative size", {300, 150, -50, -40}},
        {"negative width", {300, 150, -50, 40}},
        {"negative height", {300, 150, 50, -40}},
        {"INT_MIN size", {300, 150, INT_MIN, INT_MIN}},
    };
    TestSupport::Nv21Frame frame = MakeFrame(0);
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.imageData = frame.Data();
    in.odInfoValid = 1;
    in.objectNum = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        in.objects[0] = TKObject{c.box, 0.9F, 25};
        // Repeated frames show that a refused box does not start tracking later either. Nothing is
        // cleared between cases, so a target wrongly taken in one would carry into the next.
        for (int i = 0; i < 3; ++i) {
            TKParamOut out{};
            ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
            EXPECT_EQ(out.trackingValid, 0) << "frame " << i;
            EXPECT_EQ(out.trackingType, 0) << "frame " << i;
        }
    }
}

// A textured square in the box over the dull background, on a frame of any size.
TestSupport::Nv21Frame ObjectFrame(int width, int height, const TKRect &box)
{
    auto inside = [box](int x, int y) {
        return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
    };
    // Only the given box is textured, and neutral chroma of 128 leaves the frame grey, so luma
    // alone tells the object from the background.
    return TestSupport::Nv21Frame(
        width, height,
        [&](int x, int y) { return inside(x, y) ? RegionLuma(x - box.x, y - box.y) : BackgroundLuma(x, y); },
        [](int, int) { return uint8_t{128}; }, [](int, int) { return uint8_t{128}; });
}

// The saliency tracker cannot take these frames or regions: the frames go on
// to detection tracking of the object the detector reports beside them.
TEST_F(SaliencyTrackingTest, WhatTheSaliencyTrackerRefusesGoesOnToDetectionTracking)
{
    struct Case {
        const char *name;
        int width, height;
        TKRect salient;
        TKRect object; // label 1 needs a side of 90, away from the border
    };
    // Each case has one reason for refusal: x = 700 lies beyond a width of 640, 800 exceeds the
    // 768 limit, and 321 x 241 is odd although its region fits inside.
    const Case cases[] = {
        {"salient region right of the frame", 640, 480, {700, 100, 80, 60}, {250, 190, 96, 96}},
        {"frame larger than the tracker's buffers", 800, 600, {300, 150, 80, 60}, {350, 250, 96, 96}},
        {"odd sides", 321, 241, {150, 60, 80, 60}, {110, 70, 96, 96}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the target of the previous case, which had another frame size and object position.
        ClearUpVoTrackingAlgo();
        const TKRect &object = c.object;
        TestSupport::Nv21Frame frame = ObjectFrame(c.width, c.height, object);
        TKParamIn in{};
        in.width = c.width;
        in.height = c.height;
        in.imageData = frame.Data();
        in.zoomRatio = 1.0F;
        in.odInfoValid = 1;
        in.objectNum = 2;
        in.objects[0] = TKObject{c.salient, 0.9F, 25};
        in.objects[1] = TKObject{object, 0.9F, 1};
        int detected = 0;
        const int frames = 20;
        for (int i = 0; i < frames; ++i) {
            TKParamOut out{};
            ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
            EXPECT_NE(out.trackingType, TK_TRACKING_SALIENCY) << "frame " << i;
            detected += out.trackingType == TK_TRACKING_DETECTION && out.trackingValid == 1 ? 1 : 0;
        }
        // The first frame with detections only counts, so 19 of the 20 frames is the expected
        // best, and the bound of 18 leaves one spare.
        EXPECT_GE(detected, frames - 2) << "detection tracking takes the frames";
    }
}

// Here no second object is reported, so no other tracker has a target to take over and the record
// must stay empty. The box lies well inside the frame; the width of 800 alone causes the refusal.
TEST_F(SaliencyTrackingTest, RefusedInitWritesTheNoTargetRecord)
{
    // The tracker's buffers hold frames of at most 768 x 768.
    TestSupport::Nv21Frame frame(
        800, 480, [](int x, int y) { return BackgroundLuma(x, y); }, [](int, int) { return uint8_t{128}; },
        [](int, int) { return uint8_t{128}; });
    TKParamIn in{};
    in.width = 800;
    in.height = 480;
    in.imageData = frame.Data();
    in.odInfoValid = 1;
    in.objectNum = 1;
    in.objects[0] = TKObject{{300, 150, 80, 60}, 0.9F, 25};
    for (int i = 0; i < 3; ++i) {
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
        EXPECT_EQ(out.trackingValid, 0) << "frame " << i;
        EXPECT_EQ(out.trackingType, 0) << "frame " << i;
        EXPECT_EQ(out.label, 0);
        EXPECT_EQ(out.rect.width, 0);
        EXPECT_EQ(out.confidence, 0.0F);
    }
}

} // namespace
