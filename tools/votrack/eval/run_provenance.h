// What eval.json records of the run that made it: the build, the command,
// the machine and how busy it was at the start and at the end.
#ifndef VOTRACK_RUN_PROVENANCE_H
#define VOTRACK_RUN_PROVENANCE_H

#include "analysis/manifest.h"

#include <string>

namespace votrack {

// The arguments, each quoted for a POSIX shell where it needs it.
std::string CommandLine(int argc, const char *const *argv);

// This build, this machine and its load now.
Provenance StartProvenance(const std::string &commandLine, int jobs);
// The end time and load.
void EndProvenance(Provenance &provenance);

} // namespace votrack

#endif // VOTRACK_RUN_PROVENANCE_H
