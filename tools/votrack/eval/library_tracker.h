// The library as an evaluation drives it, as a camera host does: a fresh
// session per run, the host's inputs by the protocol's policy (a touch on the
// first box, or the detector's results as the host's objects), and a frame
// counted as tracked when the library reports one of the modes that count.
#ifndef VOTRACK_LIBRARY_TRACKER_H
#define VOTRACK_LIBRARY_TRACKER_H

#include "eval/eval_tracker.h"
#include "host/switches.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace votrack {

enum class LibraryInput {
    Touch,     // a touch on the start box; host confirmation kept high
    Detection, // no touch; odInfoValid and the objects from the detector's frame
};

struct LibraryTrackerSettings {
    std::string deviceDir;
    Switches switches;
    LibraryInput input = LibraryInput::Touch;
    int detectionLabel = 1;             // the label the detections carry (LibraryInput::Detection)
    std::vector<int32_t> trackingModes; // trackingType values that count as tracking
};

// A frame the library reports in none of the modes has no box: the target
// counts as lost.
std::unique_ptr<EvalTracker> MakeLibraryTracker(const LibraryTrackerSettings &settings);

} // namespace votrack

#endif // VOTRACK_LIBRARY_TRACKER_H
