#include "harness/harness_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "config/vo_tracking_config.h"
#include "device_dir.h"
#include "vo_log.h"
#include "vo_tracking.h"

namespace FuzzHarness {
namespace {

void DiscardLine(Platform::LogLevel, const char *, const char *, void *) {}

// The neural trackers load their models from the device folder; where the
// tree has them, the session's folder links them so those paths run too.
void LinkModels(const std::string &dir)
{
#ifdef VOTRACKING_FUZZ_MODELS_DIR
    for (const char *name : {"SiamDW_127.om", "SiamDW_198.om", "fear_aipp.omc"}) {
        const std::string source = std::string(VOTRACKING_FUZZ_MODELS_DIR) + "/" + name;
        const std::string link = dir + "/" + name;
        struct stat info;
        if (::stat(source.c_str(), &info) == 0 && ::lstat(link.c_str(), &info) != 0) {
            if (::symlink(source.c_str(), link.c_str()) != 0) {
                std::perror(link.c_str());
            }
        }
    }
#else
    (void)dir;
#endif
}

} // namespace

HarnessSession::HarnessSession(const std::string &dir) : mDir(dir)
{
    ::mkdir(mDir.c_str(), 0700);
    LinkModels(mDir);
    Platform::SetDeviceDir(mDir.c_str());
    Platform::SetLogSink(&DiscardLine, nullptr);
    Platform::SetLogThreshold(Platform::LogLevel::Debug);
}

HarnessSession::~HarnessSession()
{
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
    bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace FuzzHarness
