/*
 * Turns the input argument into what to play, a title and, where there is one, a ground truth. A
 * folder is first tried as a sequence, then as one with frames in img/, then as an img/ folder
 * itself; other input passes through unchanged.
 */
#include "dataset/sequence_input.h"

#include "dataset/layout_readers.h"

namespace fs = std::filesystem;

namespace votrack {

SequenceInput ResolveSequenceInput(const std::string &input, const std::string &groundTruthPath)
{
    SequenceInput resolved;
    resolved.frames = input;
    if (!input.empty() && IsFolder(input)) {
        const fs::path absolute = fs::absolute(input).lexically_normal();
        // "seq/" normalises to "seq/" with an empty file name: its parent's is the one meant.
        const fs::path named = absolute.filename().empty() ? absolute.parent_path() : absolute;
        if (std::optional<SequenceInfo> seq = ReadFolderSequence(input)) {
            resolved.frames = seq->framesDir;
            resolved.title = named.filename().string();
            resolved.hasTruth = true;
            resolved.truth = std::move(seq->truth);
        }
        // An empty title marks that no sequence was recognised above; a recognised one keeps the
        // frames folder its reader chose.
        if (resolved.title.empty() && IsFolder(named / "img")) {
            // Frames without a ground truth, in a sequence's place.
            resolved.frames = (fs::path(input) / "img").string();
            resolved.title = named.filename().string();
        } else if (resolved.title.empty() && named.filename() == "img") {
            resolved.title = named.parent_path().filename().string();
        }
    }
    // Runs last so that the given file replaces a sequence's own truth, and outside the folder
    // test so that videos can have one too.
    if (!groundTruthPath.empty()) {
        resolved.hasTruth = true;
        resolved.truth = ReadSequenceTruthFile(groundTruthPath, TruthFormat{1.0, true});
    }
    return resolved;
}

} // namespace votrack
