/*
 * Stages single files beside their final places, under hidden names that carry the pid. Stage
 * hands out a temporary path and records it with its final path in mFiles; Commit renames along
 * that list, and the destructor deletes the listed temporaries if Commit did not finish.
 */
#include "common/staged_outputs.h"

#include "common/error.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {

StagedOutputs::StagedOutputs(const std::string &dir) : mDir(dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        throw Error(dir + ": cannot create the output folder" + (ec ? " (" + ec.message() + ")" : ""));
    }
}

StagedOutputs::StagedOutputs(const std::string &dir, const std::vector<std::string> &ownNames,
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
    // Writing a real file shows whether the folder takes new files, which its mere existence does
    // not tell.
    const std::string probe = (fs::path(dir) / (".partial-" + std::to_string(getpid()) + "-probe")).string();
    std::ofstream file(probe, std::ios::binary | std::ios::trunc);
    file << "probe";
    file.close();
    const bool writable = static_cast<bool>(file);
    fs::remove(probe, ec);
    if (!writable) {
        if (mCreated) {
            fs::remove(dir, ec);
        }
        throw Error(dir + ": cannot write in the output folder");
    }
}

StagedOutputs::~StagedOutputs()
{
    if (!mCommitted) {
        std::error_code ec;
        for (const auto &file : mFiles) {
            fs::remove(file.first, ec);
        }
        // A folder that holds anything else by now is left alone, even if this run created it.
        if (mCreated && fs::is_empty(mDir, ec)) {
            fs::remove(mDir, ec);
        }
    }
}

std::string StagedOutputs::Final(const std::string &name) const
{
    return (fs::path(mDir) / name).string();
}

// Stage each name once and then write the file: Commit throws when a recorded temporary is
// missing, as it would be for a second entry of the same name.
std::string StagedOutputs::Stage(const std::string &name)
{
    std::string temp = (fs::path(mDir) / (".partial-" + std::to_string(getpid()) + "-" + name)).string();
    // Recorded before anything is written, so the destructor also finds a half-written file.
    mFiles.emplace_back(temp, Final(name));
    return temp;
}

void StagedOutputs::WriteFile(const std::string &name, const std::string &bytes)
{
    // Stages the name itself, so callers do not call Stage for it as well.
    std::string temp = Stage(name);
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        throw Error(temp + ": cannot write");
    }
}

void StagedOutputs::Commit()
{
    // A rename replaces an existing file of that name. Old own outputs are removed after all
    // renames succeeded, so a failed rename leaves them in place.
    for (const auto &file : mFiles) {
        std::error_code ec;
        fs::rename(file.first, file.second, ec);
        if (ec) {
            throw Error(file.second + ": cannot move the output into place (" + ec.message() + ")");
        }
    }
    for (const std::string &name : mOwnNames) {
        const std::string path = Final(name);
        bool written = false;
        for (const auto &file : mFiles) {
            // Both paths come from Final, so equal names give equal strings.
            written = written || file.second == path;
        }
        std::error_code ec;
        if (!written) {
            fs::remove(path, ec);
        }
    }
    mCommitted = true;
}

} // namespace votrack
