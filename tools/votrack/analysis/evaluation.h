// An evaluation read back from its files: the merged manifests of one or
// more output folders, the ground truth of every sequence, and every
// tracker's runs scored against it. Everything a report shows comes from
// here, whether the runs were made a moment ago or on other machines.
#ifndef VOTRACK_EVALUATION_H
#define VOTRACK_EVALUATION_H

#include "analysis/manifest.h"
#include "analysis/metrics.h"
#include "analysis/reset_figures.h"
#include "analysis/result_files.h"
#include "analysis/toolkit_metrics.h"
#include "analysis/two_sided.h"
#include "dataset/sequence_truth.h"

#include <string>
#include <vector>

namespace votrack {

struct RunResult {
    std::string name;
    int firstFrame = 1;
    std::vector<FrameRecord> records;
};

// The figures of the runs of one of --starts.
struct StartFigures {
    std::vector<double> success;
    std::vector<double> precision;
    int frames = 0;
    int failures = 0;
    int trackedAfterStart = 0;
    double overlapSum = 0.0;
    TwoSided twoSided;
    AccuracyTally burnInAccuracy;
};

// One tracker on one sequence, its runs pooled frame by frame (as the OTB
// toolkit pools the runs of TRE and SRE), and per start for the spread
// over --starts. Frames the target is absent from count in no overlap or
// distance figure: they are right when the tracker reports nothing.
struct Cell {
    std::vector<RunResult> runs;
    std::vector<FrameScore> scores; // the frames with the target
    std::vector<double> success;    // curve over the overlap thresholds
    std::vector<double> precision;  // curve over the centre-error thresholds
    int frames = 0;
    int tracked = 0;                // frames the tracker itself reported the target
    bool trackedKnown = true;       // every run recorded that (boxes alone do not)
    std::vector<double> timedMs;    // frames the call did the tracker's work, by the wall clock
    std::vector<double> timedCpuMs; // the same calls by the thread's CPU clock, where the files hold it
    int failures = 0;               // reset protocol
    int trackedAfterStart = 0;      // reset protocol: frames scored for accuracy
    double overlapSum = 0.0;        // over those frames
    TwoSided twoSided;              // on target, false box and stops, frames pooled
    std::vector<StartFigures> starts;
    OverlapTally overlaps;                // GOT-10k's AO and SR: frames after each start, pooled
    std::vector<double> normPrecision;    // LaSOT's and TrackingNet's curve
    int absent = 0;                       // frames without the target
    int absentRight = 0;                  // of them, those the tracker reported nothing on
    AccuracyTally burnInAccuracy;         // reset protocol, VOT's burn-in after every start
    std::vector<ResetFragment> fragments; // reset protocol, for the expected average overlap
};

struct Evaluation {
    Manifest manifest;
    std::vector<std::string> dirs;
    std::vector<SequenceTruth> truths;    // per sequence, in the trackers' pixels
    std::vector<std::vector<Cell>> cells; // [tracker][sequence]
};

// Reads and scores the output folders of votrack eval (or of its shards).
// Tracker folders under results/ that no manifest names (results of another
// toolkit in the same layout) join as trackers of their own. `only`, when
// not empty, names the sequences to keep. Throws Error for a missing or
// malformed file, naming it, and for a name in `only` that none of the
// folders holds.
Evaluation LoadEvaluation(const std::vector<std::string> &dirs, const std::vector<std::string> &only = {});

// The cells of `tracker` on the sequences at `positions`, pooled as the
// overall rows pool them: curves averaged with every sequence weighing the
// same, times, tracked frames, failures and the two-sided counts summed;
// per start alike.
Cell PoolCells(const Evaluation &evaluation, size_t tracker, const std::vector<size_t> &positions);

// The frames of a run as the two-sided measure sees them: a frame is
// reported when the tracker itself says it tracks the target, as a host
// would use its box.
std::vector<TwoSidedFrame> TwoSidedFramesOf(const std::vector<FrameRecord> &records, const SequenceTruth &truth);

// Under the reset protocol: the mean overlap on the frames tracked after a
// start, and the failures per 100 frames.
double Accuracy(const Cell &cell);
double FailuresPer100(const Cell &cell);

} // namespace votrack

#endif // VOTRACK_EVALUATION_H
