// What a path names, learnt without opening it: opening a FIFO waits for a
// writer, and reading a device may never end.
#ifndef PLATFORM_FILE_KIND_H
#define PLATFORM_FILE_KIND_H

#include <cstdint>

namespace Platform {

enum class FileKind {
    Missing, // nothing there, or it cannot be looked at
    Regular,
    Other, // a directory, FIFO, device or socket
};

// Follows symbolic links. bytes receives the size of a regular file, else 0.
FileKind KindOfFile(const char *path, int64_t &bytes);

} // namespace Platform

#endif // PLATFORM_FILE_KIND_H
