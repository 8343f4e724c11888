// Frames resized before the library and the trackers see them, so that
// benchmark footage can be brought to the sizes a phone preview has.
#ifndef VOTRACK_FRAME_SCALE_H
#define VOTRACK_FRAME_SCALE_H

#include <opencv2/core.hpp>

#include <string>

namespace votrack {

cv::Size ScaledSize(const cv::Size &size, double scale);
// `frame` itself when scale is 1.
cv::Mat ScaleFrame(const cv::Mat &frame, double scale);

// The largest frame side the library's neural and saliency trackers take:
// the library's own limit.
extern const int kNeuralFrameLimit;
bool FitsNeuralLimit(const cv::Size &size);
// `scale` lowered so that `source` scaled by it fits the limit; `scale`
// itself when it fits already.
double FitNeuralLimit(const cv::Size &source, double scale);
// The one error for frames of `size` from `input` that `tracker` cannot take.
std::string NeuralLimitError(const std::string &input, const cv::Size &size, const std::string &tracker);

} // namespace votrack

#endif // VOTRACK_FRAME_SCALE_H
