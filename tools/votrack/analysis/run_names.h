// Result files are named after their run, and a run after its sequence's
// path below the folder it was found in. Two sequences found in different
// folders may still share that path (dupA/seqC and dupB/seqC given side by
// side are both "seqC"); their runs would write one file and the later
// would be scored as both. That is refused before anything runs.
#ifndef VOTRACK_ANALYSIS_RUN_NAMES_H
#define VOTRACK_ANALYSIS_RUN_NAMES_H

#include <string>
#include <vector>

namespace votrack {

struct NamedRun {
    std::string name;   // its result files' name below results/<tracker>/
    std::string source; // the sequence folder it comes from
};

// Throws Error "<source A> and <source B> both write results/<tracker>/<name>.txt: ..."
// for the first name two runs share.
void RefuseSharedRunNames(const std::vector<NamedRun> &runs);

} // namespace votrack

#endif // VOTRACK_ANALYSIS_RUN_NAMES_H
