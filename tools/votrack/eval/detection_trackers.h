// The trackers of the detection protocol: the library in detection tracking
// (the detector's result handed over as the host's objects), "hold the last
// detection", and OpenCV's trackers re-initialised on every detection.
#ifndef VOTRACK_DETECTION_TRACKERS_H
#define VOTRACK_DETECTION_TRACKERS_H

#include "eval/eval_trackers.h"
#include "eval/protocols/detection_protocol.h"
#include "host/switches.h"

#include <memory>
#include <string>
#include <vector>

namespace votrack {

// "ours", "hold", "kcf", "csrt", "mosse".
std::vector<std::string> DetectionTrackerNames();
// Throws UsageError for an unknown name.
std::unique_ptr<EvalTracker> MakeDetectionTracker(const std::string &name, const std::string &deviceDir,
                                                  const Switches &switches, const DetectionProtocol &protocol);

} // namespace votrack

#endif // VOTRACK_DETECTION_TRACKERS_H
