// votrack eval: benchmark sequences in the layout of any of the common
// toolkits (dataset/sequence.h) through the library and OpenCV's trackers on the same frames. Every run
// writes its result files (results/<tracker>/<run>.txt and .csv) and
// eval.json, then scores those files as votrack report does: success-plot
// AUC, precision at 20 pixels, time per frame, or accuracy and failures
// under the reset protocol.
#ifndef VOTRACK_EVAL_H
#define VOTRACK_EVAL_H

#include "eval/eval_options.h"

namespace votrack {

// Throws Error on bad input or a failed write, Interrupted on SIGINT or
// SIGTERM (its partial results kept, and named in the message).
void RunEval(const EvalOptions &options);

// votrack eval --list: a line per sequence of the folders; throws Error.
void ListSequences(const std::vector<std::string> &folders);

} // namespace votrack

#endif // VOTRACK_EVAL_H
