#include "staged_folder.h"

#include "error.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

constexpr const char *kStagePrefix = ".partial-";

// A process of that pid still runs (here; another machine's cannot be seen).
bool Alive(const std::string &pidText)
{
    char *end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    // This process has no hidden folder yet: one of its pid is an earlier run's.
    if (end == pidText.c_str() || *end != '\0' || pid <= 0 || pid == getpid()) {
        return false;
    }
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Some process holds the folder's lock: its run (or a worker of it) lives.
bool Locked(const fs::path &stage)
{
    const int fd = open(stage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd); // also releases the lock just taken
    return locked;
}

} // namespace

StagedFolder::StagedFolder(const std::string &dir, const std::string &adopt) : mDir(dir)
{
    mStage = (fs::path(dir) / (kStagePrefix + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!adopt.empty() && !ec) {
        fs::rename(adopt, mStage, ec);
        if (ec) {
            throw Error(adopt + ": cannot take over the partial results (" + ec.message() + ")");
        }
    }
    fs::create_directories(mStage, ec);
    if (ec || !fs::is_directory(mStage)) {
        throw Error(dir + ": cannot create the output folder" + (ec ? " (" + ec.message() + ")" : ""));
    }
    mLock = open(mStage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mLock >= 0) {
        flock(mLock, LOCK_EX | LOCK_NB);
    }
}

StagedFolder::~StagedFolder()
{
    if (!mKeep) {
        std::error_code ec;
        fs::remove_all(mStage, ec);
    }
    if (mLock >= 0) {
        close(mLock);
    }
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
        // A rename cannot replace a folder that has content, so the old entry goes first. Entries
        // of the target with other names stay.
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

std::vector<std::string> StagedFolder::Stale(const std::string &dir)
{
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kStagePrefix, 0) != 0 || !entry.is_directory(ec)) {
            continue;
        }
        // A lock held, or without one (an older votrack's) a process of its pid.
        if (Locked(entry.path()) || Alive(name.substr(std::string(kStagePrefix).size()))) {
            continue;
        }
        found.emplace_back(entry.last_write_time(ec), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> stale;
    for (const auto &entry : found) {
        stale.push_back(entry.second);
    }
    return stale;
}

} // namespace votrack
