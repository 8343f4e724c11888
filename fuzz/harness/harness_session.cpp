/*
 * Sets up and takes down the surroundings of one run: a device folder holding the control file and
 * optional model links, and the log settings. The constructor must run before an instance is
 * created, since it tells the library which folder to use. The destructor puts the process-wide
 * settings back, so the next run in the same process starts afresh.
 */
#include "harness/harness_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/vo_tracking_config.h"
#include "device_dir.h"
#include "vo_log.h"
#include "vo_tracking.h"

namespace FuzzHarness {
namespace {

void DiscardLine(Platform::LogLevel, const char *, const char *, void *) {}

const char kSaliencyModelName[] = "fear_aipp.omc";
const char *const kModelNames[] = {"SiamDW_127.om", "SiamDW_198.om", kSaliencyModelName};

} // namespace

void HarnessSession::SetModels(Models models) const
{
    // Old links go first, because symlink fails on a name that exists. A missing source model is
    // skipped silently; a failed link is printed and the run goes on.
    for (const char *name : kModelNames) {
        const std::string link = mDir + "/" + name;
        ::unlink(link.c_str());
#if defined(VOTRACKING_FUZZ_MODELS_DIR) && defined(VOTRACKING_FUZZ_HOSTILE_MODELS_DIR)
        if (models == Models::kNone) {
            continue;
        }
        std::string folder = VOTRACKING_FUZZ_MODELS_DIR;
        if (std::string(name) == kSaliencyModelName && models == Models::kInfiniteSaliencyScores) {
            folder = VOTRACKING_FUZZ_HOSTILE_MODELS_DIR "/inf-scores";
        } else if (std::string(name) == kSaliencyModelName && models == Models::kCrossedSaliencyBoxes) {
            folder = VOTRACKING_FUZZ_HOSTILE_MODELS_DIR "/crossed-boxes";
        }
        const std::string source = folder + "/" + name;
        struct stat info;
        if (::stat(source.c_str(), &info) == 0 && ::symlink(source.c_str(), link.c_str()) != 0) {
            std::perror(link.c_str());
        }
#else
        (void)models;
#endif
    }
}

HarnessSession::HarnessSession(const std::string &dir) : mDir(dir)
{
    ::mkdir(mDir.c_str(), 0700);
    // Clears links an earlier run left in the same folder, as the destructor removes only the
    // control file.
    SetModels(Models::kNone);
    Platform::SetDeviceDir(mDir.c_str());
    // VOTRACKING_FUZZ_LOG=1 keeps the library's log on stderr, to follow one input by hand.
    const char *keepLog = std::getenv("VOTRACKING_FUZZ_LOG");
    if (keepLog == nullptr || std::string(keepLog) != "1") {
        Platform::SetLogSink(&DiscardLine, nullptr);
    }
    Platform::SetLogThreshold(Platform::LogLevel::Debug);
}

HarnessSession::~HarnessSession()
{
    // Comes first, so the instance ends under the folder and log settings it ran with.
    DestroyVoTrackingAlgo();
    std::remove((ConfigPath()).c_str());
    Platform::SetDeviceDir(nullptr);
    Platform::SetLogSink(nullptr, nullptr);
    Platform::ResetLogThresholdFromEnvironment();
}

std::string HarnessSession::ConfigPath() const
{
    return mDir + "/" + Tracking::kConfigFileName;
}

bool HarnessSession::WriteControlFile(const uint8_t *data, size_t size) const
{
    std::FILE *file = std::fopen((ConfigPath()).c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Empty input skips fwrite and leaves an empty file. On the next line fclose stands first, so
    // the file is closed even after a short write, and a failed flush counts as failure.
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace FuzzHarness
