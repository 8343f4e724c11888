// One job of an evaluation: every tracker on one run of one sequence (the
// frames are read once for all of them), its result files written. Jobs are
// independent, so they run in any order, in worker processes of their own.
#ifndef VOTRACK_EVAL_JOBS_H
#define VOTRACK_EVAL_JOBS_H

#include "analysis/metrics.h"
#include "dataset/sequence.h"
#include "eval/eval_options.h"
#include "eval/eval_trackers.h"
#include "eval/protocols/run_schedule.h"

#include <memory>
#include <string>
#include <vector>

namespace votrack {

struct EvalJob {
    size_t sequence = 0; // position in the evaluation's list
    RunStart run;
};

// The trackers of the options, by key; throws UsageError for an unknown key.
std::vector<std::unique_ptr<EvalTracker>> MakeEvalTrackers(const EvalOptions &options);

// Runs the job and writes results/<key>/<run>.txt and .csv under resultsDir
// for every tracker; throws Error.
void RunEvalJob(const EvalJob &job, const SequenceInfo &info, const SequenceTruth &truth, int frameCount,
                const EvalOptions &options, const std::string &resultsDir);

} // namespace votrack

#endif // VOTRACK_EVAL_JOBS_H
