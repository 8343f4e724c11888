// votrack eval: benchmark sequences (img/ frames and groundtruth_rect.txt)
// through the library and OpenCV's trackers on the same frames. Every run
// writes its result files (results/<tracker>/<run>.txt and .csv) and
// eval.json, then scores those files as votrack report does: success-plot
// AUC, precision at 20 pixels, time per frame, or accuracy and failures
// under the reset protocol.
#ifndef VOTRACK_EVAL_H
#define VOTRACK_EVAL_H

#include "detection_protocol.h"
#include "report_writer.h"
#include "run_schedule.h"
#include "shard.h"
#include "switches.h"

#include <string>
#include <vector>

namespace votrack {

struct EvalOptions {
    std::vector<std::string> folders; // sequences, or folders of sequences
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
    std::string commandLine; // as typed, for eval.json
    bool resume = false;     // go on from an interrupted run's partial results
};

// A sequence folder: its name, frames and ground truth.
struct SequenceInfo {
    std::string name;
    std::string dir;
    std::vector<std::string> frames;
    std::string groundTruthPath;
};

// Sequences of `folder`: the folder itself when it holds groundtruth_rect.txt,
// otherwise its sub-folders that do (in natural order); Error when none.
std::vector<SequenceInfo> FindSequences(const std::string &folder);

// Throws Error on bad input or a failed write, Interrupted on SIGINT or
// SIGTERM (its partial results kept, and named in the message).
void RunEval(const EvalOptions &options);

} // namespace votrack

#endif // VOTRACK_EVAL_H
