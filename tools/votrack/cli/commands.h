// One function per command: its options, its help and the resolution of
// what they name, then the run. Each throws UsageError on misuse.
#ifndef VOTRACK_CLI_COMMANDS_H
#define VOTRACK_CLI_COMMANDS_H

#include <string>

namespace votrack {

int ReplayCommand(int argc, char **argv);
int EvalCommand(int argc, char **argv, bool alone); // alone: votrack alone
int ReportCommand(int argc, char **argv);
int LiveCommand(int argc, char **argv);
int TuneCommand(int argc, char **argv);

// The folder of the default set of eval, alone and tune: --sequences,
// VOTRACK_SEQUENCES or the development set beside the repository; empty
// (and said so on stdout, naming `command`) when there is none.
std::string DefaultSequences(std::string sequencesDir, const std::string &command);

// The usage of votrack itself.
extern const char *const kUsage;

} // namespace votrack

#endif // VOTRACK_CLI_COMMANDS_H
