// The one error type of votrack: a message that already names the file or
// option at fault, printed by main() as a single line.
#ifndef VOTRACK_ERROR_H
#define VOTRACK_ERROR_H

#include <stdexcept>
#include <string>

namespace votrack {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

// Bad command-line syntax; main() adds a hint to --help and exits with 2.
class UsageError : public Error {
public:
    explicit UsageError(const std::string &message) : Error(message) {}
};

} // namespace votrack

#endif // VOTRACK_ERROR_H
