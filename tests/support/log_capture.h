// Collects the library's log lines for the lifetime of the object, at every
// level, instead of printing them. One capture at a time.
#ifndef TESTS_SUPPORT_LOG_CAPTURE_H
#define TESTS_SUPPORT_LOG_CAPTURE_H

#include <cstddef>
#include <string>
#include <vector>

#include "vo_log.h"

namespace TestSupport {

struct CapturedLine {
    Platform::LogLevel level;
    std::string tag;
    std::string message;
};

class LogCapture {
public:
    explicit LogCapture(Platform::LogLevel threshold = Platform::LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<CapturedLine> &Lines() const { return mLines; }
    // Lines at this level whose formatted text equals message exactly.
    size_t Count(Platform::LogLevel level, const std::string &message) const;
    bool Contains(Platform::LogLevel level, const std::string &message) const { return Count(level, message) > 0; }
    // Any line, at any level, whose text contains text.
    bool ContainsSubstring(const std::string &text) const;
    // Lines, at any level, whose text starts with start.
    size_t CountStartingWith(const std::string &start) const;
    void Clear() { mLines.clear(); }

private:
    static void Sink(Platform::LogLevel level, const char *tag, const char *message, void *user);
    std::vector<CapturedLine> mLines;
};

} // namespace TestSupport

#endif // TESTS_SUPPORT_LOG_CAPTURE_H
