/*
 * Stages output files in one folder and moves them to their final names in a single closing step.
 * Stage records each temporary path with its final path before anything is written, so the
 * destructor can find and remove even a half-written file. Commit walks that same list and sets
 * the flag that turns the removal off, so it must be the last call.
 */
#include "staged_outputs.h"

#include "error.h"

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

StagedOutputs::~StagedOutputs()
{
    if (!mCommitted) {
        for (const auto &file : mFiles) {
            std::error_code ec;
            fs::remove(file.first, ec);
        }
    }
}

std::string StagedOutputs::Final(const std::string &name) const
{
    return (fs::path(mDir) / name).string();
}

std::string StagedOutputs::Stage(const std::string &name)
{
    std::string temp = (fs::path(mDir) / (".partial-" + std::to_string(getpid()) + "-" + name)).string();
    mFiles.emplace_back(temp, Final(name));
    return temp;
}

void StagedOutputs::WriteFile(const std::string &name, const std::string &bytes)
{
    std::string temp = Stage(name);
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches a write that fails only at
    // that point.
    file.close();
    if (!file) {
        throw Error(temp + ": cannot write");
    }
}

void StagedOutputs::Commit()
{
    for (const auto &file : mFiles) {
        std::error_code ec;
        fs::rename(file.first, file.second, ec);
        if (ec) {
            throw Error(file.second + ": cannot move the output into place (" + ec.message() + ")");
        }
    }
    // Reached only when every rename worked; after a throw the destructor still removes the
    // temporaries not yet renamed.
    mCommitted = true;
}

} // namespace votrack
