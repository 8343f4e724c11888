// Pictures of the trackers at work on a sequence of an evaluation: a strip
// of frames spread over the sequence, and a comparison video of every
// frame, with the ground truth and every tracker's box in its own colour
// (the first run that starts on frame 1, for TRE and SRE).
#ifndef VOTRACK_FRAME_STRIP_H
#define VOTRACK_FRAME_STRIP_H

#include "analysis/evaluation.h"

#include <opencv2/core.hpp>

#include <string>

namespace votrack {

// The run whose frames the strip and the video show: the first that starts
// on frame 1 (runs.size() when none does).
size_t StripRun(const ManifestSequence &sequence);

// `count` frames, first to last, side by side, each `height` pixels high.
cv::Mat FrameStrip(const Evaluation &evaluation, size_t sequence, int count, int height);

// Every frame as MJPEG into `path`, the library's mode and confidence in the
// caption; throws Error when the video cannot be written.
void WriteComparisonVideo(const Evaluation &evaluation, size_t sequence, const std::string &path);

} // namespace votrack

#endif // VOTRACK_FRAME_STRIP_H
