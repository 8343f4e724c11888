// The runs of a sequence under each protocol. The touch, detection and reset
// protocols run once from the first frame; the robustness protocols run
// several times: TRE from evenly spaced frames to the end (robustness to the
// moment a tracker is started), SRE from the first frame with the first box
// shifted and scaled (robustness to a carelessly drawn box).
#ifndef VOTRACK_RUN_SCHEDULE_H
#define VOTRACK_RUN_SCHEDULE_H

#include "analysis/metrics.h"
#include "analysis/protocol.h"
#include "eval/protocols/start_shifts.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace votrack {

// One run of a sequence: its first frame (1-based), the box the trackers
// start on (0-based pixels), which of --starts it is with its shift of every
// start box, and the name its result files take.
struct RunStart {
    int firstFrame = 1;
    Box box;
    std::string name;
    int start = 0;
    StartShift shift;
};

constexpr int kTreRuns = 20;
constexpr double kSreShift = 0.1; // of the box's width and height
constexpr double kSreScales[] = {0.8, 0.9, 1.1, 1.2};
constexpr int kSreRuns = 8 + static_cast<int>(sizeof(kSreScales) / sizeof(double)); // 8 shifts, then the scales

// Frames 1 + floor(k * frames / 20), k = 0..19, without repeats (a sequence
// shorter than 20 frames has fewer starts).
std::vector<int> TreStartFrames(int frames);

// The 12 first boxes of SRE, in the order left, right, up, down, up-left,
// up-right, down-left, down-right (by a tenth of the box's width and
// height), then scaled by 0.8, 0.9, 1.1, 1.2 about the centre; each cut to
// the frame, keeping at least 1 x 1.
std::vector<Box> SreBoxes(const Box &first, const cv::Size &frame);

// The runs of one sequence, every run of the protocol once per start shift;
// `truth` holds its boxes, frames 1..frames, an empty one where the target
// is absent (a TRE start there moves to the next frame with the target; the
// first frame must have it). A single run is named after the
// sequence, several "<sequence>_01", "<sequence>_02", ... (the starts of a
// protocol run one after the other).
std::vector<RunStart> SequenceRuns(Protocol protocol, const std::string &sequence, const std::vector<Box> &truth,
                                   int frames, const cv::Size &frameSize, const std::vector<StartShift> &shifts);

} // namespace votrack

#endif // VOTRACK_RUN_SCHEDULE_H
