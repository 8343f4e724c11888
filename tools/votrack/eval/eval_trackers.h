// The trackers an evaluation compares: the library, driven as a camera host
// drives it (a touch on the first box, host confirmation kept high), and
// OpenCV's KCF, CSRT and MOSSE on the same frames.
#ifndef VOTRACK_EVAL_TRACKERS_H
#define VOTRACK_EVAL_TRACKERS_H

#include "eval/eval_tracker.h"
#include "host/switches.h"

#include <memory>
#include <string>

namespace votrack {

// Known names: "ours" (the library), "kcf", "csrt", "mosse".
std::unique_ptr<EvalTracker> MakeTracker(const std::string &name, const std::string &deviceDir,
                                         const Switches &switches);

} // namespace votrack

#endif // VOTRACK_EVAL_TRACKERS_H
