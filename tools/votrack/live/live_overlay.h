// What the live window draws over a frame: the library's result in the
// colour of its mode, the reason tracking last ended, the host's switches and
// the keys.
#ifndef VOTRACK_LIVE_OVERLAY_H
#define VOTRACK_LIVE_OVERLAY_H

#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>

namespace votrack {

struct LiveState {
    int frameNumber = 0;
    TKParamOut out{};
    bool paused = false;
    bool detector = false;
    bool saliency = false;
    bool atEnd = false;
    std::string reason;           // why a rule last ended a mode, with the frame
    std::string message;          // a one-off note (a refused toggle, ...)
    std::optional<cv::Rect> drag; // the box being drawn
    std::optional<TKRect> touch;  // the last touch, drawn on its frame
    std::optional<cv::Rect2d> truth;
    int touchId = 0;
    int touchFrame = 0;
};

// The frame with everything drawn on it.
cv::Mat LiveOverlay(const cv::Mat &frame, const LiveState &state);

} // namespace votrack

#endif // VOTRACK_LIVE_OVERLAY_H
