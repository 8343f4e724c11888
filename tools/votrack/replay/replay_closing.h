// The end of a replay: the files closed, the summary picture, the outputs
// moved into place and the closing report on stdout.
#ifndef VOTRACK_REPLAY_CLOSING_H
#define VOTRACK_REPLAY_CLOSING_H

#include "replay/replay_options.h"
#include "replay/replay_plan.h"
#include "replay/replay_sinks.h"
#include "replay/replay_step.h"

#include "soft_aiv_context.h"

namespace votrack {

// `framesSeen`: the last frame number the input gave; `accelerator` null
// without --aiv. Throws Error when no frame was replayed or a write failed.
void CloseReplay(const ReplayOptions &options, const ReplayPlan &plan, const ReplayStep &step, ReplaySinks &sinks,
                 int framesSeen, const SoftAiv::SoftAivContext *accelerator);

} // namespace votrack

#endif // VOTRACK_REPLAY_CLOSING_H
