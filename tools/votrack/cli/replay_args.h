// The options of votrack replay: parsed, checked and resolved (the sequence
// and its ground truth, the touches on it, the built-in demo) into what the
// replay runs, in-process so that the tests reach every refusal.
#ifndef VOTRACK_CLI_REPLAY_ARGS_H
#define VOTRACK_CLI_REPLAY_ARGS_H

#include "replay/replay_options.h"

#include <optional>
#include <string>
#include <vector>

namespace votrack {

// `args`: the arguments after "replay". Empty when --help was asked for (and
// printed); throws UsageError or Error on misuse, and warns on stderr about
// options that have no effect.
std::optional<ReplayOptions> ReplayFromArgs(const std::vector<std::string> &args, const std::string &deviceDir);

} // namespace votrack

#endif // VOTRACK_CLI_REPLAY_ARGS_H
