// One of the library's trackers driven directly, without the tracking states:
// Init on the first box, Update on every later frame, in an evaluation beside
// OpenCV's trackers. This is what judges a tracker (or a model the Siamese
// tracker loads) on its own, apart from the rules that start and stop it.
#ifndef VOTRACK_TRACKER_ALONE_H
#define VOTRACK_TRACKER_ALONE_H

#include "eval/eval_tracker.h"

#include <memory>
#include <string>
#include <vector>

namespace votrack {

// Names of the trackers that can run alone: "vo-alone" (the correlation filter),
// "ai-alone" (the Siamese network tracker), "sal-alone" (the saliency tracker).
std::vector<std::string> AloneTrackerNames();

// The tracker of that name, or null when the name is not one of them. Model
// files are read from deviceDir unless SetAloneModelDir chose another folder.
std::unique_ptr<EvalTracker> MakeAloneTracker(const std::string &name, const std::string &deviceDir);

// Folder of the model files (a host engineer's own models); empty: deviceDir.
void SetAloneModelDir(const std::string &dir);

} // namespace votrack

#endif // VOTRACK_TRACKER_ALONE_H
