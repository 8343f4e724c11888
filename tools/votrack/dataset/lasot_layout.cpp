// LaSOT: <class>/<class>-N/img/ with groundtruth.txt (1-based boxes),
// full_occlusion.txt and out_of_view.txt (a line of 0/1 per frame; either
// flag makes the frame absent) and the target described in nlp.txt.
#include "dataset/layout_readers.h"

#include "common/text_parse.h"
#include "dataset/ground_truth.h"

namespace fs = std::filesystem;

namespace votrack {

bool IsLasotSequence(const fs::path &dir)
{
    return IsFile(dir / "groundtruth.txt") && IsFolder(dir / "img");
}

SequenceTruth ReadLasotTruth(const fs::path &dir)
{
    const std::string path = (dir / "groundtruth.txt").string();
    SequenceTruth truth = ReadSequenceTruthFile(path, TruthFormat{1.0, false});
    truth.MarkAbsent(OptionalFrameFlags(dir / "full_occlusion.txt", truth));
    truth.MarkAbsent(OptionalFrameFlags(dir / "out_of_view.txt", truth));
    return truth;
}

SequenceInfo ReadLasotSequence(const fs::path &dir)
{
    SequenceInfo seq = LocatedSequence(Layout::Lasot, dir, dir / "groundtruth.txt", dir / "img");
    seq.truth = ReadLasotTruth(seq.dir);
    const fs::path nlp = fs::path(seq.dir) / "nlp.txt";
    if (IsFile(nlp)) {
        seq.description = Trim(ReadTextFile(nlp.string(), "description"));
    }
    return seq;
}

} // namespace votrack
