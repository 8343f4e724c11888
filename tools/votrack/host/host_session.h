// votrack as a camera host: it writes the control file the library reads at
// creation, then drives the library through its six exported functions only.
#ifndef VOTRACK_HOST_SESSION_H
#define VOTRACK_HOST_SESSION_H

#include "common/call_timer.h"
#include "host/host_session_log.h"
#include "host/scenario.h"
#include "host/switches.h"
#include "vo_tracking.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace votrack {

// Name of the control file inside the library's device folder.
constexpr const char *kControlFileName = "VoTrackingConfig.xml";

// Writes the switches as the control file into `deviceDir` (created if
// needed) under a temporary name and renames it into place; throws Error.
void WriteControlFile(const std::string &deviceDir, const Switches &switches);

// One algorithm instance, from create to destroy. The library holds one
// instance per process, so only one session may exist at a time.
class HostSession {
public:
    // Writes the control file, then CreateVoTrackingAlgo and
    // StartVoTrackingAlgo; throws Error when either fails. A lock file in
    // `deviceDir` keeps two votrack runs from reading each other's switches.
    // With `captureLog` the library's lines go to TakeLines instead of stderr.
    HostSession(const std::string &deviceDir, const Switches &switches, int frameRate, bool captureLog = false);
    ~HostSession(); // StopVoTrackingAlgo, DestroyVoTrackingAlgo
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Hands one NV21 frame and the host inputs to ProcessVoTrackingAlgo.
    // `out` is zeroed first, so a field the library does not write reads 0.
    // Returns the function's result; `time` is the time of the call.
    int Process(std::vector<uint8_t> &nv21, int width, int height, const HostInputs &inputs, TKParamOut &out,
                CallTime &time);

    // From now on every frame offers the library this accelerator with its
    // blocks, and useAiv 1.
    void UseAccelerator(const std::shared_ptr<TKAivContext> &context, const TKAivBuffer (&buffers)[TK_AIV_BUFFER_NUM]);

    // The library's lines since the last call (captureLog only).
    std::vector<LibraryLine> TakeLines();

private:
    void Capture(bool on);

    TKParamIn mIn{};
    std::unique_ptr<LogCapture> mCapture;
    std::vector<LibraryLine> mLines;
};

} // namespace votrack

#endif // VOTRACK_HOST_SESSION_H
