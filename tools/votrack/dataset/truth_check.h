// The one check of a ground truth against the frames it belongs to, made by
// every command that reads both, so that replay, live, eval and alone refuse
// the same input with the same words.
#ifndef VOTRACK_DATASET_TRUTH_CHECK_H
#define VOTRACK_DATASET_TRUTH_CHECK_H

#include "dataset/sequence_truth.h"

#include <opencv2/core.hpp>

#include <string>

namespace votrack {

enum class TruthCoverage {
    EveryFrame, // scoring every frame: as many boxes as frames
    AtMost,     // frames past the ground truth's end are only left unscored
};

// Throws Error
//   "<truth>: N boxes for M frames in <frames>" when there are more boxes than
//     frames (the ground truth of a longer video?), or fewer under EveryFrame;
//   "<truth>:<line>: the box x,y,w,h lies wholly outside the WxH frame (is it
//     the ground truth of this input?)" for a present box with no pixel in it.
// frameCount 0: not known (a video that does not say); only the boxes are checked.
void CheckTruth(const SequenceTruth &truth, int frameCount, const cv::Size &frameSize, const std::string &frames,
                TruthCoverage coverage);

// A box as its file writes it, "x,y,w,h" in the file's own origin.
std::string TruthBoxText(const SequenceTruth &truth, size_t frame);

} // namespace votrack

#endif // VOTRACK_DATASET_TRUTH_CHECK_H
