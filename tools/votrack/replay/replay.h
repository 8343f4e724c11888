// votrack replay: a video or image folder through the library with the host
// inputs of a scenario, into a CSV of every output field, an annotated video
// and a summary picture.
#ifndef VOTRACK_REPLAY_H
#define VOTRACK_REPLAY_H

#include "replay/replay_options.h"

namespace votrack {

// Runs the replay; throws Error on bad input or a failed write.
void RunReplay(const ReplayOptions &options);

} // namespace votrack

#endif // VOTRACK_REPLAY_H
