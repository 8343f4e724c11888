/*
 * Finds the most conspicuous region of a frame and offers it to the library as a detected object.
 * A saliency map is scaled to 8 bits, split by an automatic threshold and cleaned up, and its
 * largest connected region becomes the box. Apply does this on every Nth frame and adds the result
 * to that frame's inputs; drawing is separate and only marks a region already found.
 */
#include "host/saliency_detector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

// Regions smaller than this share of the frame are noise, not an object.
constexpr double kMinAreaShare = 0.002;

} // namespace

std::optional<TKObject> DetectSalientRegion(const cv::Mat &bgr)
{
    if (bgr.empty()) {
        return std::nullopt;
    }
    cv::Ptr<cv::saliency::StaticSaliencySpectralResidual> detector =
        cv::saliency::StaticSaliencySpectralResidual::create();
    cv::Mat map;
    if (!detector->computeSaliency(bgr, map) || map.empty()) {
        return std::nullopt;
    }
    double lowest = 0.0, highest = 0.0;
    cv::minMaxLoc(map, &lowest, &highest);
    // An all-zero map has no region, and the divisions by highest below need a positive value.
    if (highest <= 0.0) {
        return std::nullopt;
    }
    cv::Mat map8;
    // Scaling by the peak uses the full 8-bit range that Otsu's method works on: with a peak of
    // 0.5, a value of 0.25 becomes about 128.
    map.convertTo(map8, CV_8U, 255.0 / highest);
    cv::Mat mask;
    // Otsu picks the threshold from the histogram, so the 0 passed here is ignored.
    cv::threshold(map8, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // Closing bridges small gaps, so one object is less likely to break into several regions.
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));

    cv::Mat labels, stats, centroids;
    int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    int best = 0;
    int bestArea = 0;
    // Label 0 is the background, so best == 0 afterwards means no region. On equal areas the first
    // label stays.
    for (int i = 1; i < count; ++i) {
        int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    // On a 640x480 frame the limit is 614.4, so a region of 614 pixels is dropped and one of 615
    // is kept.
    if (best == 0 || bestArea < kMinAreaShare * bgr.cols * bgr.rows) {
        return std::nullopt;
    }
    TKObject region{};
    region.rect = TKRect{stats.at<int>(best, cv::CC_STAT_LEFT), stats.at<int>(best, cv::CC_STAT_TOP),
                         stats.at<int>(best, cv::CC_STAT_WIDTH), stats.at<int>(best, cv::CC_STAT_HEIGHT)};
    // Mean over the region's own pixels, not its box, relative to the peak: a mean of 0.6 with a
    // peak of 0.8 scores 0.75. The floor below keeps the score above zero.
    region.score = static_cast<float>(cv::mean(map, labels == best)[0] / highest);
    region.score = std::max(region.score, 1e-3f);
    region.label = kSalientLabel;
    return region;
}

std::optional<TKObject> SaliencyDetector::Apply(const cv::Mat &bgr, int index, HostInputs &inputs) const
{
    // Testing mEvery first also avoids a modulo by zero. With 5, frames 0, 5 and 10 qualify.
    if (mEvery <= 0 || index % mEvery != 0) {
        return std::nullopt;
    }
    std::optional<TKObject> region = DetectSalientRegion(bgr);
    if (region) {
        // The region joins the objects already there, so calls on the same inputs add up. An
        // explicit objectNum must grow with it, or the count would leave the region out.
        inputs.objects.push_back(*region);
        if (inputs.objectNum) {
            *inputs.objectNum += 1;
        }
        inputs.odInfoValid = 1;
    }
    return region;
}

void DrawSalientRegion(cv::Mat &frame, const TKObject &region)
{
    const cv::Scalar colour(0, 230, 255);
    const TKRect &r = region.rect;
    // A quarter of the shorter side, at least 4 pixels: a 40x100 box gets arms of 10.
    int arm = std::max(4, std::min(r.width, r.height) / 4);
    cv::Point corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    for (const cv::Point &c : corners) {
        int dx = c.x == r.x ? arm : -arm;
        int dy = c.y == r.y ? arm : -arm;
        cv::line(frame, c, c + cv::Point(dx, 0), colour, 2, cv::LINE_AA);
        cv::line(frame, c, c + cv::Point(0, dy), colour, 2, cv::LINE_AA);
    }
    char text[48];
    std::snprintf(text, sizeof(text), "salient %.2f", region.score);
    // The baseline stays at 12 or lower on the image, so the text is still visible for a box at
    // the top edge.
    cv::putText(frame, text, cv::Point(r.x, std::max(12, r.y - 4)), cv::FONT_HERSHEY_SIMPLEX, 0.5, colour, 1,
                cv::LINE_AA);
}

} // namespace votrack
