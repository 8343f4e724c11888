// One of the library's trackers driven directly, without the tracking states:
// Init on the first box, Update on every later frame, in an evaluation beside
// OpenCV's trackers. This is what judges a tracker (or a model the Siamese
// tracker loads) on its own, apart from the rules that start and stop it.
#ifndef VOTRACK_TRACKER_ALONE_H
#define VOTRACK_TRACKER_ALONE_H

#include "eval/eval_tracker.h"

#include <memory>
#include <string>

namespace votrack {

// The tracker of that name: "vo-alone" (the correlation filter), "ai-alone"
// (the Siamese network tracker) or "sal-alone" (the saliency tracker); null
// for any other name. Model files are read from deviceDir unless
// SetAloneModelDir chose another folder.
std::unique_ptr<EvalTracker> MakeAloneTracker(const std::string &name, const std::string &deviceDir);

// Folder of the model files (a host engineer's own models); empty: deviceDir.
void SetAloneModelDir(const std::string &dir);

} // namespace votrack

#endif // VOTRACK_TRACKER_ALONE_H
