#include "cli/commands.h"
#include "cli/replay_args.h"

#include "host/host_session_log.h"
#include "replay/replay.h"

#ifndef VOTRACK_DEVICE_DIR
#error "VOTRACK_DEVICE_DIR names the folder the tool's libVoTracking.so reads its control file from"
#endif

namespace votrack {

int ReplayCommand(int argc, char **argv)
{
    // The library's Info lines say why a mode ended; they are read, never shown.
    EnsureLibraryInfoLines(argv);
    const std::optional<ReplayOptions> options = ReplayFromArgs({argv + 2, argv + argc}, VOTRACK_DEVICE_DIR);
    if (options) {
        RunReplay(*options);
    }
    return 0;
}

} // namespace votrack
