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
    double scale = 1.0;                // frame scale relative to the library's coordinates
    cv::Point2d origin{};              // library coordinates of the drawn image's top-left corner (a crop)
    bool compact = false;              // short caption for thumbnails
    bool caption = true;               // the caption drawn on the frame
    const cv::Rect2d *truth = nullptr; // the ground-truth box, drawn in kTruthColour
    std::string reason;                // why a rule of the library ended a mode on this frame
};

// The colour of the ground-truth box in every output.
extern const cv::Scalar kTruthColour;

// The one-line caption of a frame's result: mode, confidence, trackCnt, flags.
std::string ResultCaption(const TKParamOut &out, int frameNumber, bool compact);

// Draws a box with its corners at library coordinates.
void DrawBox(cv::Mat &frame, const cv::Rect2d &box, const AnnotateExtras &extras, const cv::Scalar &colour,
             int thickness);

// Draws on `frame` in place.
void DrawResult(cv::Mat &frame, const TKParamOut &out, const AnnotateExtras &extras);

} // namespace votrack

#endif // VOTRACK_ANNOTATE_H
