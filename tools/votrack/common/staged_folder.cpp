#include "common/staged_folder.h"

#include "common/error.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {

StagedFolder::StagedFolder(const std::string &dir) : mDir(dir)
{
    MakeStage("cannot create the output folder");
}

StagedFolder::StagedFolder(const std::string &dir, const std::vector<std::string> &ownNames,
                           const std::vector<std::string> &foreignNames)
    : mDir(dir), mOwnNames(ownNames)
{
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        throw Error(dir + ": not a folder");
    }
    for (const std::string &name : foreignNames) {
        if (fs::exists(fs::path(dir) / name, ec)) {
            throw Error(dir + ": holds " + name + " of another votrack command; give another --out");
        }
    }
    mCreated = !fs::exists(dir, ec);
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        throw Error(dir + ": cannot create the output folder" + (ec ? " (" + ec.message() + ")" : ""));
    }
    try {
        MakeStage("cannot write in the output folder");
    } catch (const Error &) {
        if (mCreated) {
            fs::remove(dir, ec);
        }
        throw;
    }
}

void StagedFolder::MakeStage(const std::string &failure)
{
    mStage = (fs::path(mDir) / (".partial-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::create_directories(mStage, ec);
    if (ec || !fs::is_directory(mStage)) {
        throw Error(mDir + ": " + failure + (ec ? " (" + ec.message() + ")" : ""));
    }
}

StagedFolder::~StagedFolder()
{
    std::error_code ec;
    fs::remove_all(mStage, ec);
    if (!mCommitted && mCreated && fs::is_empty(mDir, ec)) {
        fs::remove(mDir, ec);
    }
}

std::string StagedFolder::Stage(const std::string &name) const
{
    return (fs::path(mStage) / name).string();
}

void StagedFolder::WriteFile(const std::string &name, const std::string &bytes) const
{
    const std::string path = Stage(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        throw Error(path + ": cannot write");
    }
}

std::string StagedFolder::Final(const std::string &name) const
{
    return (fs::path(mDir) / name).string();
}

void StagedFolder::Commit()
{
    std::error_code ec;
    for (const std::string &name : mOwnNames) {
        // An own output this run did not write would be stale beside the new ones.
        if (!fs::exists(fs::path(mStage) / name, ec)) {
            fs::remove(Final(name), ec);
        }
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(mStage, ec)) {
        const fs::path target = fs::path(mDir) / entry.path().filename();
        fs::remove_all(target, ec);
        fs::rename(entry.path(), target, ec);
        if (ec) {
            throw Error(target.string() + ": cannot move the output into place (" + ec.message() + ")");
        }
    }
    if (ec) {
        throw Error(mStage + ": cannot list the staged outputs (" + ec.message() + ")");
    }
    mCommitted = true;
}

} // namespace votrack
