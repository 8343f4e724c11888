/*
 * Finds sequences by walking down from a root folder, and ties each layout to its printed name and
 * its truth reader. FindSequences checks the root, then hands one output list to the recursive
 * Search, which tries the folder layouts first, then the tree layouts, and descends into
 * sub-folders when neither yields a sequence. Names grow on the way down from the folder names
 * passed along as a prefix. ReadSequenceTruth skips the search and goes from a known layout
 * straight to its reader.
 */
#include "dataset/sequence.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/ground_truth.h"
#include "dataset/layout_readers.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Deep enough for <benchmark>/<split>/<sequence> below a folder of benchmarks.
constexpr int kMaxDepth = 4;

struct LayoutNameEntry {
    Layout layout;
    const char *name;
};

constexpr LayoutNameEntry kLayoutNames[] = {
    {Layout::Otb, "OTB"},       {Layout::Got10k, "GOT-10k"},          {Layout::Lasot, "LaSOT"},
    {Layout::Uav123, "UAV123"}, {Layout::TrackingNet, "TrackingNet"}, {Layout::Vot, "VOT"},
};

// An empty prefix stands for the root, so no name starts with a slash: "" and "val" give "val",
// then "val" and "a" give "val/a".
std::string Below(const std::string &prefix, const std::string &name)
{
    return prefix.empty() ? name : prefix + "/" + name;
}

// The sub-folders to search: those list.txt names, in its order, else all.
std::vector<std::string> ChildFolders(const fs::path &dir)
{
    const fs::path list = dir / "list.txt";
    if (!IsFile(list)) {
        return SortedNames(dir, true, "");
    }
    std::vector<std::string> names;
    std::istringstream lines(ReadTextFile(list.string(), "sequence list"));
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        // Blank lines are counted before they are skipped, so the number in the error below
        // matches the file.
        ++lineNo;
        const std::string name = Trim(line);
        if (name.empty()) {
            continue;
        }
        if (!IsFolder(dir / name)) {
            throw Error(list.string() + ":" + std::to_string(lineNo) + ": no sequence folder " + name);
        }
        names.push_back(name);
    }
    return names;
}

// Appends to `found` in visiting order; `prefix` is the path below the root, empty at the root
// itself, where `depth` is 0.
void Search(const fs::path &dir, const std::string &prefix, int depth, std::vector<SequenceInfo> &found)
{
    if (std::optional<SequenceInfo> seq = ReadFolderSequence(dir)) {
        // With no prefix the name comes from the sequence's absolute folder, since `dir` may be a
        // relative path as the user typed it.
        seq->name = prefix.empty() ? fs::path(seq->dir).filename().string() : prefix;
        found.push_back(std::move(*seq));
        return;
    }
    std::vector<SequenceInfo> tree;
    if (IsUav123Root(dir)) {
        tree = ReadUav123Root(dir);
    } else if (IsTrackingNetSplit(dir)) {
        tree = ReadTrackingNetSplit(dir);
    }
    // A tree folder that gave no sequences is not an end: its sub-folders are still searched like
    // those of an ordinary folder.
    if (!tree.empty()) {
        for (SequenceInfo &seq : tree) {
            seq.name = Below(prefix, seq.name);
            found.push_back(std::move(seq));
        }
        return;
    }
    // Tested only after the layouts, so a folder four levels below the root can still be a
    // sequence, but its children are not visited.
    if (depth == kMaxDepth) {
        return;
    }
    for (const std::string &child : ChildFolders(dir)) {
        Search(dir / child, Below(prefix, child), depth + 1, found);
    }
}

} // namespace

const char *LayoutName(Layout layout)
{
    for (const LayoutNameEntry &entry : kLayoutNames) {
        if (entry.layout == layout) {
            return entry.name;
        }
    }
    return "?";
}

// The match is exact, including case, and `layout` keeps its old value when the result is false.
bool ParseLayout(const std::string &text, Layout &layout)
{
    for (const LayoutNameEntry &entry : kLayoutNames) {
        if (text == entry.name) {
            layout = entry.layout;
            return true;
        }
    }
    return false;
}

std::vector<SequenceInfo> FindSequences(const std::string &root)
{
    const fs::path dir(root);
    // With an error code these queries return false on failure instead of throwing a filesystem
    // exception, so the caller gets an Error naming the root.
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        throw Error(root + ": no such folder");
    }
    if (!fs::is_directory(dir, ec)) {
        throw Error(root + ": not a folder");
    }
    std::vector<SequenceInfo> found;
    Search(dir, "", 0, found);
    if (found.empty()) {
        throw Error(root + ": holds no sequence of a known layout (OTB, GOT-10k, LaSOT, UAV123, TrackingNet, VOT)");
    }
    return found;
}

SequenceTruth ReadSequenceTruth(Layout layout, const std::string &dir, const std::string &truthPath)
{
    switch (layout) {
        case Layout::Otb:
            return ReadOtbTruth(truthPath);
        case Layout::Got10k:
            return ReadGot10kTruth(dir);
        case Layout::Lasot:
            return ReadLasotTruth(dir);
        case Layout::Vot:
            return ReadVotTruth(dir);
        case Layout::Uav123:
            return ReadUav123Truth(truthPath);
        case Layout::TrackingNet:
            return ReadTrackingNetTruth(truthPath);
    }
    // Reached only by a value that is none of the enumerators above, such as a bad cast.
    throw Error(truthPath + ": unknown layout");
}

std::string FormatSequenceList(const std::vector<SequenceInfo> &sequences)
{
    // The name column is at least 8 wide and never narrower than the longest name, which keeps the
    // unsigned subtraction below from wrapping.
    int width = 8;
    for (const SequenceInfo &seq : sequences) {
        width = std::max(width, static_cast<int>(seq.name.size()));
    }
    std::string text;
    char line[64];
    for (const SequenceInfo &seq : sequences) {
        std::snprintf(line, sizeof(line), "  %-11s %6zu frames %6d absent\n", LayoutName(seq.layout), seq.frames.size(),
                      seq.truth.AbsentFrames());
        // The name is added outside the fixed buffer so that its length cannot cut the line; in a
        // column of 14, a 5-character name gets 9 blanks.
        text += seq.name + std::string(static_cast<size_t>(width) - seq.name.size(), ' ') + line;
    }
    return text;
}

} // namespace votrack
