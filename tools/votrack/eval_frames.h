// The frames of a sequence as every evaluation protocol plays them: scaled,
// cropped to an even size, in BGR for OpenCV and NV21 for the library.
#ifndef VOTRACK_EVAL_FRAMES_H
#define VOTRACK_EVAL_FRAMES_H

#include "eval.h"
#include "eval_trackers.h"
#include "metrics.h"
#include "protocols/start_shifts.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace votrack {

using FrameFn = std::function<void(int frameNumber, const cv::Mat &bgr, std::vector<uint8_t> &nv21)>;

// The box a tracker is started on: the ground truth rounded, at least 1 x 1,
// then moved by the start's shift.
cv::Rect StartRect(const Box &truth, StartShift shift = {});

// "David" for one start, "David, start 3/25" for the third of several.
std::string StartLabel(const std::string &sequence, size_t start, size_t starts);

// Calls onFrame for frames 1 .. frameCount and returns their size; throws
// Error when the frames are too small or fewer can be read.
cv::Size PlayFrames(const SequenceInfo &info, int frameCount, double scale, bool showProgress, const FrameFn &onFrame);

// The whole evaluation under the reset protocol (reset_protocol.h) with
// trackers made for the touch protocol; writes results.txt.
void RunResetEval(const std::vector<SequenceInfo> &sequences, const std::vector<std::vector<Box>> &truths,
                  const std::vector<int> &frameCounts, std::vector<std::unique_ptr<EvalTracker>> &trackers,
                  const EvalOptions &options);

} // namespace votrack

#endif // VOTRACK_EVAL_FRAMES_H
