// The device directory that holds the control file and the model files.
#ifndef PLATFORM_DEVICE_DIR_H
#define PLATFORM_DEVICE_DIR_H

#include <cstddef>

namespace Platform {

// Directory the library reads its files from, without a trailing slash.
const char *DeviceDir();

// Writes DeviceDir() + "/" + fileName into buffer; false when it does not fit.
bool DevicePath(const char *fileName, char *buffer, size_t bufferSize);

// Internal hook for tests: replaces the directory (null restores the built-in one).
void SetDeviceDir(const char *dir);

} // namespace Platform

#endif // PLATFORM_DEVICE_DIR_H
