// The detection protocol of an evaluation: the ground-truth box, jittered and
// with seeded misses, arrives as the detector's result on every Nth frame,
// and the trackers compared are the library's detection tracking, "hold the
// last detection", and OpenCV's trackers re-initialised on each detection.
// It measures what a tracker adds between a sparse detector's results.
#ifndef VOTRACK_DETECTION_PROTOCOL_H
#define VOTRACK_DETECTION_PROTOCOL_H

#include "analysis/metrics.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace votrack {

struct DetectionProtocol {
    bool enabled = false;
    int every = 5;         // the detector reports on frames 1, 1 + every, ...
    double jitter = 0.05;  // standard deviation of the centre shift and of the log size, relative to the box
    double missRate = 0.1; // share of detector frames that find nothing (never frame 1)
    uint32_t seed = 1;
    int label = 1; // label the library is told the detections have

    std::string Describe() const;
};

// The detector's result on each frame of a sequence: a box on a detector
// frame that found the target, nothing otherwise. The same protocol, sequence
// name and truth always give the same schedule.
struct DetectorFrame {
    bool ran = false;       // the detector reported on this frame
    std::optional<Box> box; // what it found (empty on a miss)
};
std::vector<DetectorFrame> DetectionSchedule(const DetectionProtocol &protocol, const std::string &sequenceName,
                                             const std::vector<Box> &truth, int frames);

// A detection as a host's detector reports it: whole pixels, inside the
// frame. Nothing when it lies wholly outside.
std::optional<cv::Rect> DetectionRect(const DetectorFrame &frame, const cv::Size &size);

} // namespace votrack

#endif // VOTRACK_DETECTION_PROTOCOL_H
