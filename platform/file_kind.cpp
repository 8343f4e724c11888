/*
 * Sorts a path into three kinds from one stat call.
 */
#include "file_kind.h"

#include <sys/stat.h>

namespace Platform {

FileKind KindOfFile(const char *path, int64_t &bytes)
{
    // Cleared first, so both early returns report 0.
    bytes = 0;
    struct stat status {};
    if (path == nullptr || stat(path, &status) != 0) {
        return FileKind::Missing;
    }
    if (!S_ISREG(status.st_mode)) {
        return FileKind::Other;
    }
    bytes = static_cast<int64_t>(status.st_size);
    return FileKind::Regular;
}

} // namespace Platform
