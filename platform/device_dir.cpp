/*
 * Keeps one process-wide directory string, changed without a lock, and joins file names to it.
 */
#include "device_dir.h"

#include <cstdio>

#ifndef VOTRACKING_ETC_DIR
#define VOTRACKING_ETC_DIR "/chip_prod/etc/camera/VoTracking"
#endif

namespace Platform {
namespace {
char g_dir[512] = VOTRACKING_ETC_DIR;
} // namespace

const char *DeviceDir()
{
    return g_dir;
}

bool DevicePath(const char *fileName, char *buffer, size_t bufferSize)
{
    int length = std::snprintf(buffer, bufferSize, "%s/%s", g_dir, fileName);
    // snprintf returns the untruncated length, so one equal to bufferSize already lost its last
    // character.
    return length >= 0 && static_cast<size_t>(length) < bufferSize;
}

void SetDeviceDir(const char *dir)
{
    const char *chosen = (dir != nullptr) ? dir : VOTRACKING_ETC_DIR;
    int length = std::snprintf(g_dir, sizeof(g_dir), "%s", chosen);
    // 512 characters or more leave an empty string, not a shortened path naming another directory.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(g_dir)) {
        g_dir[0] = '\0';
    }
}

} // namespace Platform
