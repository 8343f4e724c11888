// OTB: <seq>/img/ and <seq>/groundtruth_rect.txt, 1-based boxes, and the
// sequence's attribute codes in attributes.txt.
#include "dataset/layout_readers.h"

#include "common/error.h"
#include "dataset/attributes.h"

namespace fs = std::filesystem;

namespace votrack {
namespace {

// IsOtbSequence and ReadOtbSequence share this name, so the file tested for is the one read.
constexpr const char *kTruthName = "groundtruth_rect.txt";

} // namespace

bool IsOtbSequence(const fs::path &dir)
{
    return IsFile(dir / kTruthName);
}

SequenceTruth ReadOtbTruth(const std::string &truthPath)
{
    // Origin 1.0 makes the parser take one off x and y, so 1,1,50,40 becomes a 50x40 box at 0,0;
    // eight-value lines are refused.
    return ReadSequenceTruthFile(truthPath, TruthFormat{1.0, false});
}

SequenceInfo ReadOtbSequence(const fs::path &dir)
{
    // IsOtbSequence tests only for the truth file, so a folder can pass it and still lack img/.
    if (!IsFolder(dir / "img")) {
        throw Error(AbsolutePath(dir / "img") + ": no img/ folder of frames");
    }
    SequenceInfo seq = LocatedSequence(Layout::Otb, dir, dir / kTruthName, dir / "img");
    seq.truth = ReadOtbTruth(seq.truthPath);
    seq.attributes = LoadAttributes(seq.dir);
    return seq;
}

} // namespace votrack
