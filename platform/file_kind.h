// What a path names, learnt without opening it: opening a FIFO waits for a
// writer, and reading a device may never end.
#ifndef PLATFORM_FILE_KIND_H
#define PLATFORM_FILE_KIND_H

#include <cstdint>
#include <cstdio>

namespace Platform {

enum class FileKind {
    Missing, // nothing there, or it cannot be looked at
    Regular,
    Other, // a directory, FIFO, device or socket
};

// Follows symbolic links. bytes receives the size of a regular file, else 0.
FileKind KindOfFile(const char *path, int64_t &bytes);

enum class OpenFault {
    None,
    Missing,    // nothing there
    Unreadable, // there, but it cannot be opened for reading
    NotRegular, // a directory, FIFO, device or socket
    TooLarge,
};

// Opens a regular file of at most maxBytes for reading. What the path names
// is looked at on the opened descriptor, and the open itself does not wait
// (a FIFO without a writer opens at once), so a FIFO or a device swapped in
// between a look and an open is refused as well. Null on a fault, which
// fault then says.
std::FILE *OpenRegularFile(const char *path, int64_t maxBytes, OpenFault &fault);

// A few words for a log line: "is not a regular file" and the like.
const char *OpenFaultText(OpenFault fault);

} // namespace Platform

#endif // PLATFORM_FILE_KIND_H
