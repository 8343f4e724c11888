/*
 * Recognises the layout of a sequence folder and supplies the helpers its readers share.
 * ReadFolderSequence asks the table's tests in turn and lets the matching reader build the
 * SequenceInfo; LocatedSequence fills in paths and frames, and the flag helpers check that
 * per-frame files fit the boxes.
 */
#include "dataset/layout_readers.h"

#include "common/error.h"
#include "dataset/ground_truth.h"
#include "media/frame_source.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// A test and the reader that goes with it; `read` is called for a folder that `holds` accepted.
struct FolderLayout {
    bool (*holds)(const fs::path &dir);
    SequenceInfo (*read)(const fs::path &dir);
};

// In the order they are tried: the first whose `holds` says yes reads the folder.
// OTB and LaSOT by their files; VOT before GOT-10k, whose folders look alike
// (images beside groundtruth.txt) but carry no sequence file, color/ or tags.
constexpr FolderLayout kFolderLayouts[] = {
    {IsOtbSequence, ReadOtbSequence},
    {IsLasotSequence, ReadLasotSequence},
    {IsVotSequence, ReadVotSequence},
    {IsGot10kSequence, ReadGot10kSequence},
};

} // namespace

std::optional<SequenceInfo> ReadFolderSequence(const fs::path &dir)
{
    for (const FolderLayout &layout : kFolderLayouts) {
        if (layout.holds(dir)) {
            return layout.read(dir);
        }
    }
    // No layout matched; this is not an error here, and the caller decides what it means. A reader
    // that throws ends the search.
    return std::nullopt;
}

bool IsFile(const fs::path &path)
{
    // With the error code, a path that is missing or cannot be examined gives false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path &path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string AbsolutePath(const fs::path &path)
{
    // Normalises the text alone, without resolving symbolic links: "/data/x/../seq/" becomes
    // "/data/seq/", and the loop then drops the last slash. The size test keeps the root "/"
    // whole.
    std::string text = fs::absolute(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

SequenceInfo LocatedSequence(Layout layout, const fs::path &dir, const fs::path &truthPath, const fs::path &framesDir)
{
    SequenceInfo seq;
    seq.layout = layout;
    seq.dir = AbsolutePath(dir);
    seq.truthPath = AbsolutePath(truthPath);
    seq.framesDir = AbsolutePath(framesDir);
    // Listed from the absolute path, once framesDir is set.
    seq.frames = ListImages(seq.framesDir);
    return seq;
}

SequenceInfo TreeSequence(Layout layout, const fs::path &truthPath, const fs::path &framesDir, const std::string &why)
{
    if (!IsFolder(framesDir)) {
        throw Error(AbsolutePath(truthPath) + ": no frames folder " + AbsolutePath(framesDir) + why);
    }
    // The frames folder also serves as the sequence's `dir`, as the truth file may lie elsewhere
    // in the tree.
    return LocatedSequence(layout, framesDir, truthPath, framesDir);
}

std::vector<std::string> SortedNames(const fs::path &dir, bool folders, const std::string &extension)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives no entries, so the result is empty.
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, ec)) {
        const fs::path &path = entry.path();
        // For folders the extension is ignored.
        const bool match = folders ? IsFolder(path) : IsFile(path) && path.extension() == extension;
        if (match && path.filename().string().front() != '.') {
            // Files lose their extension, so with ".txt" a file "car.txt" is listed as "car",
            // while folders keep their full name.
            names.push_back(folders ? path.filename().string() : path.stem().string());
        }
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

void CheckPerFrameCount(const fs::path &file, size_t values, const SequenceTruth &truth)
{
    // Values are matched to boxes by position, so one too few or too many would leave frames
    // without a value or values without a frame.
    if (values != truth.Frames()) {
        throw Error(file.string() + ": " + std::to_string(values) + " values for the " +
                    std::to_string(truth.Frames()) + " boxes of " + truth.source);
    }
}

std::vector<bool> OptionalFrameFlags(const fs::path &file, const SequenceTruth &truth)
{
    if (!IsFile(file)) {
        // No file means no flags, which differs from a file with the wrong number of them: that
        // throws.
        return {};
    }
    std::vector<bool> flags = ParseFrameFlags(ReadTextFile(file.string(), "frame flags"), file.string());
    CheckPerFrameCount(file, flags.size(), truth);
    return flags;
}

} // namespace votrack
