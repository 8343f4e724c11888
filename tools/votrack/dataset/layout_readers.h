// The reader of each layout, for the search of sequence.cpp. Folder
// layouts hold one sequence per folder; the tree layouts (UAV123,
// TrackingNet) keep frames and boxes in two trees and are read whole.
#ifndef VOTRACK_DATASET_LAYOUT_READERS_H
#define VOTRACK_DATASET_LAYOUT_READERS_H

#include "dataset/sequence_info.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace votrack {

// The sequence of `dir` read by the first folder layout that holds it; none
// when no folder layout does.
std::optional<SequenceInfo> ReadFolderSequence(const std::filesystem::path &dir);

bool IsOtbSequence(const std::filesystem::path &dir);
SequenceInfo ReadOtbSequence(const std::filesystem::path &dir);
SequenceTruth ReadOtbTruth(const std::string &truthPath);

bool IsGot10kSequence(const std::filesystem::path &dir);
SequenceInfo ReadGot10kSequence(const std::filesystem::path &dir);
SequenceTruth ReadGot10kTruth(const std::filesystem::path &dir);

bool IsLasotSequence(const std::filesystem::path &dir);
SequenceInfo ReadLasotSequence(const std::filesystem::path &dir);
SequenceTruth ReadLasotTruth(const std::filesystem::path &dir);

bool IsVotSequence(const std::filesystem::path &dir);
SequenceInfo ReadVotSequence(const std::filesystem::path &dir);
SequenceTruth ReadVotTruth(const std::filesystem::path &dir);

// A folder holding anno/ and data_seq/; its sequences named "<set>/<seq>".
bool IsUav123Root(const std::filesystem::path &dir);
std::vector<SequenceInfo> ReadUav123Root(const std::filesystem::path &dir);
SequenceTruth ReadUav123Truth(const std::string &truthPath);

// A split folder (TRAIN_0, TEST) holding frames/ and anno/; sequences named after their folder.
bool IsTrackingNetSplit(const std::filesystem::path &dir);
std::vector<SequenceInfo> ReadTrackingNetSplit(const std::filesystem::path &dir);
SequenceTruth ReadTrackingNetTruth(const std::string &truthPath);

// Helpers the readers share.
// A sequence of `layout` with its own files in `dir`, its boxes in `truthPath`
// and its frames (listed here) in `framesDir`, all made absolute; the reader
// reads its truth.
SequenceInfo LocatedSequence(Layout layout, const std::filesystem::path &dir, const std::filesystem::path &truthPath,
                             const std::filesystem::path &framesDir);
// A sequence of a tree layout: its boxes in `truthPath`, its frames (its own
// folder) in `framesDir`; Error "<truthPath>: no frames folder <framesDir><why>" without it.
SequenceInfo TreeSequence(Layout layout, const std::filesystem::path &truthPath, const std::filesystem::path &framesDir,
                          const std::string &why);
bool IsFile(const std::filesystem::path &path);
bool IsFolder(const std::filesystem::path &path);
std::string AbsolutePath(const std::filesystem::path &path);
// Names in natural order of the sub-folders (folders) or of the files with
// `extension`, without it; hidden ones left out.
std::vector<std::string> SortedNames(const std::filesystem::path &dir, bool folders, const std::string &extension);
// Flags of `file` when it exists, checked to have one value per box of `truth`.
std::vector<bool> OptionalFrameFlags(const std::filesystem::path &file, const SequenceTruth &truth);
// Throws Error when a per-frame file holds another count than the boxes.
void CheckPerFrameCount(const std::filesystem::path &file, size_t values, const SequenceTruth &truth);

} // namespace votrack

#endif // VOTRACK_DATASET_LAYOUT_READERS_H
