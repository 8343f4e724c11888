// UAV123: one tree of frames, data_seq/<set>/<seq>/000001.jpg ..., and one of
// boxes, anno/<set>/<seq>.txt (1-based, NaN where the target is absent).
// UAV20L's boxes are drawn on UAV123's frames, so a set without its own
// frames folder reads UAV123's.
#include "dataset/layout_readers.h"

namespace fs = std::filesystem;

namespace votrack {
bool IsUav123Root(const fs::path &dir)
{
    return IsFolder(dir / "anno") && IsFolder(dir / "data_seq");
}

SequenceTruth ReadUav123Truth(const std::string &truthPath)
{
    return ReadSequenceTruthFile(truthPath, TruthFormat{1.0, false});
}

std::vector<SequenceInfo> ReadUav123Root(const fs::path &dir)
{
    std::vector<SequenceInfo> sequences;
    for (const std::string &set : SortedNames(dir / "anno", true, "")) {
        const fs::path annoDir = dir / "anno" / set;
        const fs::path framesDir =
            IsFolder(dir / "data_seq" / set) ? dir / "data_seq" / set : dir / "data_seq" / "UAV123";
        for (const std::string &name : SortedNames(annoDir, false, ".txt")) {
            SequenceInfo seq =
                TreeSequence(Layout::Uav123, annoDir / (name + ".txt"), framesDir / name,
                             " (parts of a split sequence need their frame range, which this layout does not carry)");
            seq.name = set + "/" + name;
            seq.truth = ReadUav123Truth(seq.truthPath);
            sequences.push_back(std::move(seq));
        }
    }
    return sequences;
}

} // namespace votrack
