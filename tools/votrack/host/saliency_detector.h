// A host's salient-region detector for replays: OpenCV contrib's spectral
// residual saliency, thresholded, its largest region reported as a label-25
// object every Nth frame, as a camera host's detector would.
#ifndef VOTRACK_SALIENCY_DETECTOR_H
#define VOTRACK_SALIENCY_DETECTOR_H

#include "host/scenario.h"
#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <optional>

namespace votrack {

// Label the library follows as a salient region.
constexpr int kSalientLabel = 25;

// The largest salient region of a colour frame, with the mean saliency inside
// it (0..1] as its score; nothing when no region stands out.
std::optional<TKObject> DetectSalientRegion(const cv::Mat &bgr);

class SaliencyDetector {
public:
    // every: detect on the 1st, (1 + every)th, ... replayed frame; 0 never.
    explicit SaliencyDetector(int every) : mEvery(every) {}

    // On a detection frame adds the region to the host inputs' detector
    // results and marks them valid; returns the region it reported.
    std::optional<TKObject> Apply(const cv::Mat &bgr, int index, HostInputs &inputs) const;

private:
    int mEvery;
};

// Draws a reported region on a frame (thin, dashed corners) with its score.
void DrawSalientRegion(cv::Mat &frame, const TKObject &region);

} // namespace votrack

#endif // VOTRACK_SALIENCY_DETECTOR_H
