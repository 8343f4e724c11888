// VOT: a sequence file naming the colour channel's images (color/%08d.jpg),
// or the images beside groundtruth.txt in older sets; boxes as rectangles
// x,y,w,h or as polygons of four corners (0-based), and a <tag>.tag file per
// attribute with 0 or 1 per frame (an empty one: on no frame).
#include "dataset/layout_readers.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/attributes.h"
#include "dataset/ground_truth.h"

#include <algorithm>
#include <sstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

std::vector<fs::path> TagFiles(const fs::path &dir)
{
    std::vector<fs::path> tags;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".tag" && IsFile(entry.path())) {
            tags.push_back(entry.path());
        }
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// The folder of the colour images: from channels.color in the sequence file,
// else color/ when there is one, else the sequence folder.
fs::path FramesFolder(const fs::path &dir)
{
    const fs::path sequenceFile = dir / "sequence";
    if (IsFile(sequenceFile)) {
        std::istringstream lines(ReadTextFile(sequenceFile.string(), "sequence file"));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos && Trim(line.substr(0, eq)) == "channels.color") {
                return dir / fs::path(Trim(line.substr(eq + 1))).parent_path();
            }
        }
    }
    return IsFolder(dir / "color") ? dir / "color" : dir;
}

} // namespace

bool IsVotSequence(const fs::path &dir)
{
    return IsFile(dir / "groundtruth.txt") &&
           (IsFile(dir / "sequence") || IsFolder(dir / "color") || !TagFiles(dir).empty());
}

SequenceTruth ReadVotTruth(const fs::path &dir)
{
    const std::string path = (dir / "groundtruth.txt").string();
    return ReadSequenceTruthFile(path, TruthFormat{0.0, true});
}

SequenceInfo ReadVotSequence(const fs::path &dir)
{
    const fs::path frames = FramesFolder(dir);
    if (!IsFolder(frames)) {
        throw Error(AbsolutePath(dir / "sequence") + ": its colour channel's folder " + AbsolutePath(frames) +
                    " does not exist");
    }
    SequenceInfo seq = LocatedSequence(Layout::Vot, dir, dir / "groundtruth.txt", frames);
    seq.truth = ReadVotTruth(seq.dir);
    for (const fs::path &tag : TagFiles(seq.dir)) {
        const std::vector<bool> flags = ParseFrameFlags(ReadTextFile(tag.string(), "tag file"), tag.string());
        if (flags.empty()) {
            continue;
        }
        CheckPerFrameCount(tag, flags.size(), seq.truth);
        if (std::find(flags.begin(), flags.end(), true) != flags.end()) {
            const std::vector<std::string> code = ParseAttributes(tag.stem().string(), tag.string());
            seq.attributes.insert(seq.attributes.end(), code.begin(), code.end());
        }
    }
    return seq;
}

} // namespace votrack
