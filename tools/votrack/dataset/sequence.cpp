#include "dataset/sequence.h"

#include "common/error.h"

#include "media/frame_source.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

bool IsSequenceDir(const fs::path &dir)
{
    std::error_code ec;
    return fs::is_regular_file(dir / kGroundTruthName, ec);
}

SequenceInfo LoadSequenceInfo(const fs::path &dir)
{
    SequenceInfo info;
    info.dir = fs::absolute(dir).lexically_normal().string();
    while (info.dir.size() > 1 && info.dir.back() == '/') {
        info.dir.pop_back();
    }
    info.name = fs::path(info.dir).filename().string();
    info.groundTruthPath = (fs::path(info.dir) / kGroundTruthName).string();
    fs::path img = fs::path(info.dir) / kFramesFolderName;
    std::error_code ec;
    if (!fs::is_directory(img, ec)) {
        throw Error(img.string() + ": no img/ folder of frames");
    }
    info.frames = ListImages(img.string());
    return info;
}

} // namespace

std::vector<SequenceInfo> FindSequences(const std::string &folder)
{
    fs::path dir(folder);
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        throw Error(folder + ": no such folder");
    }
    if (!fs::is_directory(dir, ec)) {
        throw Error(folder + ": not a folder");
    }
    if (IsSequenceDir(dir)) {
        return {LoadSequenceInfo(dir)};
    }
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory() && IsSequenceDir(entry.path())) {
            names.push_back(entry.path().filename().string());
        }
    }
    if (names.empty()) {
        throw Error(folder + ": holds no " + kGroundTruthName + " and no sequence folders with one");
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<SequenceInfo> sequences;
    for (const std::string &name : names) {
        sequences.push_back(LoadSequenceInfo(dir / name));
    }
    return sequences;
}

SequenceInput ResolveSequenceInput(const std::string &input)
{
    SequenceInput resolved;
    resolved.frames = input;
    if (input.empty()) {
        return resolved;
    }
    std::error_code ec;
    const fs::path folder(input);
    if (fs::is_directory(folder / kFramesFolderName, ec)) {
        resolved.title = fs::absolute(folder).lexically_normal().filename().string();
        if (resolved.title.empty()) {
            resolved.title = fs::absolute(folder).lexically_normal().parent_path().filename().string();
        }
        resolved.frames = (folder / kFramesFolderName).string();
        if (fs::is_regular_file(folder / kGroundTruthName, ec)) {
            resolved.groundTruth = (folder / kGroundTruthName).string();
        }
    } else if (folder.filename() == kFramesFolderName ||
               (folder.filename().empty() && folder.parent_path().filename() == kFramesFolderName)) {
        resolved.title = fs::absolute(folder).lexically_normal().parent_path().filename().string();
    }
    return resolved;
}

} // namespace votrack
