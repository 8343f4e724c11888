// votrack tune: the library on a set of sequences once per setting of the
// swept control-file keys, each run by the evaluation's runner and workers
// into an evaluation folder of its own (runs/NN, which votrack report reads);
// then the on-target / false-box curve of the settings, the choice, and the
// chosen control file.
#ifndef VOTRACK_TUNE_H
#define VOTRACK_TUNE_H

#include "analysis/tune_choice.h"
#include "host/switches.h"
#include "tune/tune_sweep.h"

#include <string>
#include <vector>

namespace votrack {

struct TuneOptions {
    std::vector<std::string> folders;
    std::vector<SweepKey> sweeps;
    Switches base; // the switches every setting starts from
    int starts = 1;
    int jobs = 1;
    int maxFrames = 0;
    double maxFalseBox = kDefaultMaxFalseBox;
    std::string outDir;
    std::string deviceDir;
    std::string commandLine; // as typed, for every setting's eval.json
    bool progress = true;
};

// Throws Error on bad input or a failed write.
void RunTune(const TuneOptions &options);

} // namespace votrack

#endif // VOTRACK_TUNE_H
