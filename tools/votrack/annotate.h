// Drawing one frame's result: the box in the colour of its tracking mode,
// the mode's name, the confidence and the flags.
#ifndef VOTRACK_ANNOTATE_H
#define VOTRACK_ANNOTATE_H

#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <string>

namespace votrack {

// "none", "smart-zoom", "detection", "motion", "touch", "saliency", or "type N".
std::string ModeName(int trackingType);
cv::Scalar ModeColour(int trackingType);

struct AnnotateExtras {
    int frameNumber = 0;
    const TKRect *touch = nullptr; // the host's touch, drawn on the frame it happened
    int touchId = 0;
    double scale = 1.0;   // frame scale relative to the library's coordinates
    bool compact = false; // short caption for thumbnails
};

// Draws on `frame` in place.
void DrawResult(cv::Mat &frame, const TKParamOut &out, const AnnotateExtras &extras);

} // namespace votrack

#endif // VOTRACK_ANNOTATE_H
