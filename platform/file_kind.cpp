/*
 * Sorts paths by what they name and opens only regular files within a size limit. KindOfFile looks
 * at the path alone, while OpenRegularFile opens first and judges the descriptor, so its checks
 * and the returned stream concern the same file. OpenFaultText words the outcome.
 */
#include "file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

FileKind KindOfFile(const char *path, int64_t &bytes)
{
    bytes = 0;
    struct stat status {};
    // Any stat failure counts as Missing, even a denied directory search.
    if (path == nullptr || stat(path, &status) != 0) {
        return FileKind::Missing;
    }
    if (!S_ISREG(status.st_mode)) {
        return FileKind::Other;
    }
    bytes = static_cast<int64_t>(status.st_size);
    return FileKind::Regular;
}

std::FILE *OpenRegularFile(const char *path, int64_t maxBytes, OpenFault &fault)
{
    fault = OpenFault::Missing;
    if (path == nullptr) {
        return nullptr;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is no directory, so nothing can exist there; a
        // permission error gives Unreadable.
        fault = (errno == ENOENT || errno == ENOTDIR) ? OpenFault::Missing : OpenFault::Unreadable;
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        fault = OpenFault::Unreadable;
    } else if (!S_ISREG(status.st_mode)) {
        fault = OpenFault::NotRegular;
    } else if (static_cast<int64_t>(status.st_size) > maxBytes) {
        // A file of exactly maxBytes still opens.
        fault = OpenFault::TooLarge;
    } else {
        // O_NONBLOCK changes nothing for the reads of a regular file.
        std::FILE *file = fdopen(fd, "rb");
        if (file != nullptr) {
            // The stream now owns fd, so the caller's fclose closes it.
            fault = OpenFault::None;
            return file;
        }
        fault = OpenFault::Unreadable;
    }
    // Refusals after the open end here, including a failed fdopen, which leaves fd open.
    close(fd);
    return nullptr;
}

const char *OpenFaultText(OpenFault fault)
{
    switch (fault) {
        case OpenFault::None:
            return "opened";
        case OpenFault::Missing:
            return "does not exist";
        case OpenFault::Unreadable:
            return "cannot be read";
        case OpenFault::NotRegular:
            return "is not a regular file";
        case OpenFault::TooLarge:
            return "is too large";
    }
    return "cannot be read";
}

} // namespace Platform
