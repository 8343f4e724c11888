// The output folder before an evaluation starts: the hidden folders that
// interrupted runs left in it are removed, or, with --resume, the one of the
// same evaluation is taken over with the runs it completed.
#ifndef VOTRACK_EVAL_RESUME_H
#define VOTRACK_EVAL_RESUME_H

#include "analysis/manifest.h"

#include <string>
#include <vector>

namespace votrack {

struct ResumePoint {
    std::string stage;      // the hidden folder to go on in; empty to start afresh
    std::vector<bool> done; // per run of `runs`: its result files are all there
};

// What makes `earlier` (an interrupted run's eval.json) another evaluation
// than `planned`: its protocol, trackers, options, sequences or build, in
// words; empty when it is the same.
std::string ManifestDifference(const Manifest &earlier, const Manifest &planned);

// Removes the stale hidden folders of `outDir` (saying so on stderr) but the
// one --resume goes on from: the one whose eval.json is `planned`'s with the
// most of `runs` done. A run is done when every tracker's result files are
// there. Throws Error when `resume` finds stale folders but none of this
// evaluation, naming what differs (they are left alone).
ResumePoint PrepareOutput(const std::string &outDir, bool resume, const Manifest &planned,
                          const std::vector<std::string> &runs);

} // namespace votrack

#endif // VOTRACK_EVAL_RESUME_H
