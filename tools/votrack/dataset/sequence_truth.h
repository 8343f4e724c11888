// The ground truth of a sequence in any benchmark's layout: a box per frame,
// or the mark that the target is absent from it (fully occluded or out of
// view). Benchmarks write absence as a line of NaN or of zeros, or in flag
// files beside the boxes; readers turn all of them into `absent`.
#ifndef VOTRACK_DATASET_SEQUENCE_TRUTH_H
#define VOTRACK_DATASET_SEQUENCE_TRUTH_H

#include "media/box.h"

#include <string>
#include <vector>

namespace votrack {

struct SequenceTruth {
    std::string source;       // the file of the boxes, for messages
    double origin = 1.0;      // of the file's coordinates, to quote its boxes as it has them
    std::vector<Box> boxes;   // 0-based pixels; all zero on an absent frame
    std::vector<bool> absent; // one per box

    size_t Frames() const { return boxes.size(); }
    bool Present(size_t frame) const { return frame < absent.size() && !absent[frame]; }
    int AbsentFrames() const;
    // Marks frame i absent where flags[i]; flags must not be longer than the boxes.
    void MarkAbsent(const std::vector<bool> &flags);
};

// How a layout writes its boxes.
struct TruthFormat {
    double origin = 1.0;   // coordinate of the first pixel: 1 in the MATLAB toolkits' files, else 0
    bool polygons = false; // 8 values x1,y1,...,x4,y4 are allowed and become their bounding box
};

// One box per line, fields split at commas or else at blanks and tabs. A line
// of NaN or of zeros is an absent frame; blank lines are allowed only at the
// end. Anything else that is not a box of positive width and height throws
// Error "<source>:<line>: ...".
SequenceTruth ParseSequenceTruth(const std::string &text, const std::string &source, const TruthFormat &format);
// The boxes of the file at `path`, parsed as above; Error "<path>: cannot open the ground truth" without it.
SequenceTruth ReadSequenceTruthFile(const std::string &path, const TruthFormat &format);

// A per-frame flag file: values 0 or 1 separated by commas, blanks or line
// breaks (LaSOT writes one line, GOT-10k and VOT a line per frame). Throws
// Error "<source>:<line>: ..." for any other value.
std::vector<bool> ParseFrameFlags(const std::string &text, const std::string &source);

// Per-frame integers of a label file (GOT-10k's cover.label: 0..8), with the
// same separators; values outside [low, high] throw Error naming the line.
std::vector<int> ParseFrameLabels(const std::string &text, const std::string &source, int low, int high);

} // namespace votrack

#endif // VOTRACK_DATASET_SEQUENCE_TRUTH_H
