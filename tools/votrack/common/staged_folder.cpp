/*
 * Builds a run's outputs in a hidden folder named after its pid and moves them up into the output
 * folder at the end. Both constructors go through MakeStage, which creates or takes over that
 * folder and locks it; callers then write under the paths Stage gives, and Commit renames each
 * entry into the output folder. The destructor deletes the hidden folder unless Keep was called,
 * after a Commit as well as after a failure. Stale looks at hidden folders from outside and passes
 * over those whose lock or pid shows a live run.
 */
#include "common/staged_folder.h"

#include "common/error.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// MakeStage appends the pid, as in .partial-4711, and Stale reads it back from the text behind the
// prefix, so both rely on this form.
constexpr const char *kStagePrefix = ".partial-";

// A process of that pid still runs (here; another machine's cannot be seen).
bool Alive(const std::string &pidText)
{
    char *end = nullptr;
    // The whole text must be a number: "12x" stops strtol at the x and counts as no process. Zero
    // and negative values are refused since kill would take them as process groups.
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    // This process has no hidden folder yet: one of its pid is an earlier run's.
    if (end == pidText.c_str() || *end != '\0' || pid <= 0 || pid == getpid()) {
        return false;
    }
    // Signal 0 delivers nothing and just tests for existence; EPERM means the process exists but
    // belongs to another user.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Some process holds the folder's lock: its run (or a worker of it) lives.
bool Locked(const fs::path &stage)
{
    const int fd = open(stage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB returns at once instead of waiting. Failures other than EWOULDBLOCK count as not
    // locked, which leaves the decision to the pid check in Stale.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd); // also releases the lock just taken
    return locked;
}

} // namespace

StagedFolder::StagedFolder(const std::string &dir, const std::string &adopt) : mDir(dir)
{
    MakeStage("cannot create the output folder", adopt);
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
    // Asked before create_directories, because afterwards the folder exists either way.
    mCreated = !fs::exists(dir, ec);
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        throw Error(dir + ": cannot create the output folder" + (ec ? " (" + ec.message() + ")" : ""));
    }
    try {
        MakeStage("cannot write in the output folder");
    } catch (const Error &) {
        // A constructor that throws gets no destructor call, so the new folder is removed here.
        if (mCreated) {
            fs::remove(dir, ec);
        }
        throw;
    }
}

void StagedFolder::MakeStage(const std::string &failure, const std::string &adopt)
{
    mStage = (fs::path(mDir) / (kStagePrefix + std::to_string(getpid()))).string();
    std::error_code ec;
    if (!adopt.empty()) {
        // The adopted folder takes this run's pid name, so what it holds counts as staged and is
        // moved by Commit too.
        fs::rename(adopt, mStage, ec);
        if (ec) {
            throw Error(adopt + ": cannot take over the partial results (" + ec.message() + ")");
        }
    }
    fs::create_directories(mStage, ec);
    if (ec || !fs::is_directory(mStage)) {
        throw Error(mDir + ": " + failure + (ec ? " (" + ec.message() + ")" : ""));
    }
    // Worker processes forked later hold the lock too, for as long as they live.
    mLock = open(mStage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed open or flock is no error: the run goes on unlocked and is recognised by its pid.
    if (mLock >= 0) {
        flock(mLock, LOCK_EX | LOCK_NB);
    }
}

StagedFolder::~StagedFolder()
{
    std::error_code ec;
    if (!mKeep) {
        fs::remove_all(mStage, ec);
        // This comes after the hidden folder is gone, which would otherwise keep the output folder
        // from being empty.
        if (!mCommitted && mCreated && fs::is_empty(mDir, ec)) {
            fs::remove(mDir, ec);
        }
    }
    // Closing last keeps the folder locked while it is being deleted.
    if (mLock >= 0) {
        close(mLock);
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
    // Tested after close, since buffered bytes may fail to reach the disk as late as that.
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
        // A rename cannot replace a folder that has entries, nor a file by a folder, so the old
        // target goes first.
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
        // The time stands first in the pair, so the sort orders by age and falls back on the path
        // for equal times.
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
