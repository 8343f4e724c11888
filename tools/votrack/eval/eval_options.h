// What an evaluation runs: the sequences, trackers, protocol and the
// settings of the host and of the report.
#ifndef VOTRACK_EVAL_OPTIONS_H
#define VOTRACK_EVAL_OPTIONS_H

#include "eval/protocols/detection_protocol.h"
#include "eval/protocols/run_schedule.h"
#include "eval/protocols/shard.h"
#include "host/switches.h"
#include "report/report_writer.h"

#include <string>
#include <vector>

namespace votrack {

struct EvalOptions {
    std::vector<std::string> folders; // sequences, or folders of sequences of any layout (dataset/sequence.h)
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
    bool scaleFit = false;       // --scale fit: the factor is chosen for the set (eval.cpp)
    int jobs = 1;                // worker processes
    Shard shard;
    ReportOptions report;
    int starts = 1;          // runs per sequence, each from a shifted first box (start_shifts.h)
    std::string commandLine; // as typed, for eval.json
    bool resume = false;     // go on from an interrupted run's partial results
    // false: the result files and eval.json only, quietly (votrack tune scores them itself)
    bool writeReport = true;
};

} // namespace votrack

#endif // VOTRACK_EVAL_OPTIONS_H
