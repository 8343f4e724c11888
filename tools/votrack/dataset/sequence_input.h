// What replay and live are given as their INPUT: a video, a folder of
// frames, or a sequence folder of any of the folder layouts, which brings
// its frames and its ground truth. --groundtruth FILE takes the place of the
// sequence's own; it is read as OTB writes boxes (1-based, NaN or zeros
// where the target is absent), rectangles or 4-corner polygons.
#ifndef VOTRACK_DATASET_SEQUENCE_INPUT_H
#define VOTRACK_DATASET_SEQUENCE_INPUT_H

#include "dataset/sequence_truth.h"

#include <string>

namespace votrack {

struct SequenceInput {
    std::string frames; // the video or folder of images to play
    std::string title;  // the sequence's name, where the input is one (or its img/ folder)
    bool hasTruth = false;
    SequenceTruth truth;
};

// Throws Error naming the file of an unreadable ground truth or sequence.
SequenceInput ResolveSequenceInput(const std::string &input, const std::string &groundTruthPath);

} // namespace votrack

#endif // VOTRACK_DATASET_SEQUENCE_INPUT_H
