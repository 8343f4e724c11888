// TrackingNet: a split (TRAIN_0 ... TRAIN_11, TEST) holds frames/<seq>/0.jpg,
// 1.jpg, ... and anno/<seq>.txt, one 0-based box per frame.
#include "dataset/layout_readers.h"

namespace fs = std::filesystem;

namespace votrack {

bool IsTrackingNetSplit(const fs::path &dir)
{
    return IsFolder(dir / "frames") && IsFolder(dir / "anno");
}

SequenceTruth ReadTrackingNetTruth(const std::string &truthPath)
{
    return ReadSequenceTruthFile(truthPath, TruthFormat{0.0, false});
}

std::vector<SequenceInfo> ReadTrackingNetSplit(const fs::path &dir)
{
    std::vector<SequenceInfo> sequences;
    for (const std::string &name : SortedNames(dir / "anno", false, ".txt")) {
        SequenceInfo seq = TreeSequence(Layout::TrackingNet, dir / "anno" / (name + ".txt"), dir / "frames" / name, "");
        seq.name = name;
        seq.truth = ReadTrackingNetTruth(seq.truthPath);
        sequences.push_back(std::move(seq));
    }
    return sequences;
}

} // namespace votrack
