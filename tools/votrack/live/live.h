// votrack live: a window that plays a clip through the library, where a drag
// of the mouse touches a target, as a user touches the preview of a phone.
#ifndef VOTRACK_LIVE_H
#define VOTRACK_LIVE_H

#include "dataset/sequence_truth.h"
#include "host/switches.h"

#include <string>

namespace votrack {

struct LiveOptions {
    std::string input; // a video or an image folder
    int firstFrame = 1;
    bool paused = false;
    double scale = 1.0;
    bool scaleFit = false;
    Switches switches;
    SequenceTruth groundTruth; // no boxes: none
};

// Runs the window until q or Esc; throws Error on bad input.
int RunLive(const LiveOptions &options, const std::string &deviceDir);

} // namespace votrack

#endif // VOTRACK_LIVE_H
