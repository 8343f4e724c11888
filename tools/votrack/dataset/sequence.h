// A benchmark sequence: a folder with its frames in img/ and, one box per
// frame, groundtruth_rect.txt. The one place that says which folder is one.
#ifndef VOTRACK_SEQUENCE_H
#define VOTRACK_SEQUENCE_H

#include <string>
#include <vector>

namespace votrack {

constexpr const char *kGroundTruthName = "groundtruth_rect.txt";
constexpr const char *kFramesFolderName = "img";

// A sequence folder: its name, frames and ground truth.
struct SequenceInfo {
    std::string name;
    std::string dir;
    std::vector<std::string> frames;
    std::string groundTruthPath;
};

// Sequences of `folder`: the folder itself when it holds groundtruth_rect.txt,
// otherwise its sub-folders that do (in natural order); Error when none.
std::vector<SequenceInfo> FindSequences(const std::string &folder);

// What a replay's INPUT names: a sequence folder (one with img/) is played
// from its img/ with its ground truth when it has one, and titled by its
// name; an img/ folder itself is titled by the folder around it. Anything
// else is played as it is, untitled, without ground truth.
struct SequenceInput {
    std::string frames;      // the video or image folder to play
    std::string title;       // empty: none
    std::string groundTruth; // empty: none
};
SequenceInput ResolveSequenceInput(const std::string &input);

} // namespace votrack

#endif // VOTRACK_SEQUENCE_H
