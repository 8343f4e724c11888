// The replay's salient-region detector on frames made here.
#include "host/saliency_detector.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace votrack {
namespace {

// A smooth grey-green field with one small, high-contrast textured patch.
cv::Mat FieldWithPatch(const cv::Rect &patch)
{
    cv::Mat frame(360, 480, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < frame.cols; ++x) {
            // The two waves move g between about 90 and 130, so g - 20 and g - 30 stay well above
            // 0 and cannot wrap in a uchar.
            uchar g = static_cast<uchar>(110 + 10 * std::sin(x * 0.01) + 10 * std::cos(y * 0.013));
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(g - 20, g, g - 30);
        }
    }
    for (int y = patch.y; y < patch.y + patch.height; ++y) {
        for (int x = patch.x; x < patch.x + patch.width; ++x) {
            // Squares of 6 pixels, counted from the frame's corner and not the patch's: at (300,
            // 90), 50 + 15 = 65 is odd, so that corner is dark.
            bool bright = ((x / 6) + (y / 6)) % 2 == 0;
            frame.at<cv::Vec3b>(y, x) = bright ? cv::Vec3b(40, 220, 250) : cv::Vec3b(30, 20, 120);
        }
    }
    return frame;
}

float Iou(const TKRect &a, const cv::Rect &b)
{
    cv::Rect ra(a.x, a.y, a.width, a.height);
    // Rectangles that do not meet intersect in an empty one, so the area and the result are 0.
    double inter = (ra & b).area();
    return static_cast<float>(inter / (ra.area() + b.area() - inter));
}

TEST(SaliencyDetectorTest, FindsTheConspicuousPatch)
{
    const cv::Rect patch(300, 90, 48, 40);
    std::optional<TKObject> region = DetectSalientRegion(FieldWithPatch(patch));
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->label, 25);
    EXPECT_GT(region->score, 0.0F);
    EXPECT_LE(region->score, 1.0F);
    // A loose bound on overlap: a 72x60 region around the 48x40 patch still passes, with 1920 /
    // 4320 = 0.44.
    EXPECT_GT(Iou(region->rect, patch), 0.4F)
        << region->rect.x << "," << region->rect.y << " " << region->rect.width << "x" << region->rect.height;
}

TEST(SaliencyDetectorTest, ReportsEveryNthFrameBesideTheScenariosObjects)
{
    const cv::Mat frame = FieldWithPatch(cv::Rect(100, 100, 48, 48));
    SaliencyDetector detector(3);
    for (int index = 0; index < 7; ++index) {
        HostInputs inputs;
        // One object is there beforehand, so the test shows that a found region is added to the
        // scenario's list and does not replace it. The stated objectNum has to rise with it, from
        // 1 to 2.
        inputs.objects.push_back(TKObject{{1, 2, 3, 4}, 0.5F, 1});
        inputs.objectNum = 1;
        std::optional<TKObject> region = detector.Apply(frame, index, inputs);
        // With an interval of 3, indexes 0, 3 and 6 report.
        bool reported = index % 3 == 0;
        EXPECT_EQ(region.has_value(), reported) << index;
        EXPECT_EQ(inputs.objects.size(), reported ? 2u : 1u) << index;
        EXPECT_EQ(*inputs.objectNum, reported ? 2 : 1) << index;
        EXPECT_EQ(inputs.odInfoValid, reported ? 1 : 0) << index;
    }
    HostInputs untouched;
    // An interval of 0 turns detection off, even for index 0, where the detector above does
    // report.
    EXPECT_FALSE(SaliencyDetector(0).Apply(frame, 0, untouched).has_value());
    EXPECT_TRUE(untouched.objects.empty());
}

} // namespace
} // namespace votrack
