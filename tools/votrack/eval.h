// votrack eval: benchmark sequences in the layout of any of the common
// toolkits (dataset/dataset_sequence.h) through the library and OpenCV's trackers on the same frames. Every run
// writes its result files (results/<tracker>/<run>.txt and .csv) and
// eval.json, then scores those files as votrack report does: success-plot
// AUC, precision at 20 pixels, time per frame, or accuracy and failures
// under the reset protocol.
#ifndef VOTRACK_EVAL_H
#define VOTRACK_EVAL_H

#include "dataset/dataset_sequence.h"
#include "detection_protocol.h"
#include "report_writer.h"
#include "run_schedule.h"
#include "shard.h"
#include "switches.h"

#include <string>
#include <vector>

namespace votrack {

struct EvalOptions {
    std::vector<std::string> folders; // sequences, or folders of sequences of any layout (dataset_sequence.h)
    std::string outDir = "votrack-eval";
    std::string command = "eval"; // or "alone"
    std::vector<std::string> trackers{"ours", "kcf", "csrt", "mosse"};
    Switches switches;
    int maxFrames = 0;
    bool progress = true;
    std::string deviceDir;
    Protocol protocol = Protocol::Touch;
    DetectionProtocol detection; // its settings under Protocol::Detection
    double scale = 1.0;          // frames and boxes resized by this factor
    int jobs = 1;                // worker processes
    Shard shard;
    ReportOptions report;
    int starts = 1; // runs per sequence, each from a shifted first box (start_shifts.h)
};

// Throws Error on bad input or a failed write.
void RunEval(const EvalOptions &options);

// votrack eval --list: a line per sequence of the folders; throws Error.
void ListSequences(const std::vector<std::string> &folders);

} // namespace votrack

#endif // VOTRACK_EVAL_H
