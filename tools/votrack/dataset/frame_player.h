// The frames of a sequence as every evaluation protocol plays them: scaled,
// cropped to an even size, in BGR for OpenCV and NV21 for the library.
#ifndef VOTRACK_EVAL_FRAMES_H
#define VOTRACK_EVAL_FRAMES_H

#include "dataset/sequence.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace votrack {

using FrameFn = std::function<void(int frameNumber, const cv::Mat &bgr, std::vector<uint8_t> &nv21)>;

// One frame of the sequence (1-based) as the trackers see it; throws Error
// when it cannot be read or is too small.
cv::Mat EvalFrame(const SequenceInfo &info, int frameNumber, double scale);

// Calls onFrame for frames firstFrame .. lastFrame; throws Error when a frame
// cannot be read, is too small or differs in size from the first.
void PlayFrames(const SequenceInfo &info, int firstFrame, int lastFrame, double scale, const FrameFn &onFrame);

} // namespace votrack

#endif // VOTRACK_EVAL_FRAMES_H
