// GOT-10k: the frames 00000001.jpg ... beside groundtruth.txt (0-based
// boxes), absence.label (1 where the target is absent) and cover.label (the
// visible share in eighths: 0 is no part of it in view).
#include "dataset/layout_readers.h"

#include "dataset/ground_truth.h"

namespace fs = std::filesystem;

namespace votrack {

bool IsGot10kSequence(const fs::path &dir)
{
    return IsFile(dir / "groundtruth.txt") && !IsFolder(dir / "img");
}

SequenceTruth ReadGot10kTruth(const fs::path &dir)
{
    const std::string path = (dir / "groundtruth.txt").string();
    SequenceTruth truth = ReadSequenceTruthFile(path, TruthFormat{0.0, false});
    truth.MarkAbsent(OptionalFrameFlags(dir / "absence.label", truth));
    const fs::path coverPath = dir / "cover.label";
    if (IsFile(coverPath)) {
        const std::vector<int> cover =
            ParseFrameLabels(ReadTextFile(coverPath.string(), "cover labels"), coverPath.string(), 0, 8);
        CheckPerFrameCount(coverPath, cover.size(), truth);
        std::vector<bool> hidden;
        for (int c : cover) {
            hidden.push_back(c == 0);
        }
        truth.MarkAbsent(hidden);
    }
    return truth;
}

SequenceInfo ReadGot10kSequence(const fs::path &dir)
{
    SequenceInfo seq = LocatedSequence(Layout::Got10k, dir, dir / "groundtruth.txt", dir);
    seq.truth = ReadGot10kTruth(seq.dir);
    return seq;
}

} // namespace votrack
