#include "common/staged_folder.h"

#include "common/error.h"

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {

StagedFolder::StagedFolder(const std::string &dir) : mDir(dir)
{
    mStage = (fs::path(dir) / (".partial-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::create_directories(mStage, ec);
    if (ec || !fs::is_directory(mStage)) {
        throw Error(dir + ": cannot create the output folder" + (ec ? " (" + ec.message() + ")" : ""));
    }
}

StagedFolder::~StagedFolder()
{
    std::error_code ec;
    fs::remove_all(mStage, ec);
}

std::string StagedFolder::Final(const std::string &name) const
{
    return (fs::path(mDir) / name).string();
}

void StagedFolder::Commit()
{
    std::error_code ec;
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
}

} // namespace votrack
