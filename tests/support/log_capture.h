// Captures the library's log lines for the lifetime of the object.
#ifndef TESTS_SUPPORT_LOG_CAPTURE_H
#define TESTS_SUPPORT_LOG_CAPTURE_H

#include <string>
#include <vector>

#include "vo_log.h"

struct CapturedLine {
    Platform::LogLevel level;
    std::string message;
};

class LogCapture {
public:
    explicit LogCapture(Platform::LogLevel threshold = Platform::LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<CapturedLine> &Lines() const { return mLines; }
    void Clear() { mLines.clear(); }
    // Number of lines whose message equals text exactly (at any level, or at level).
    int Count(const std::string &text) const;
    int Count(Platform::LogLevel level, const std::string &text) const;
    bool Contains(const std::string &text) const { return Count(text) > 0; }
    bool ContainsSubstring(const std::string &text) const;

private:
    static void Sink(Platform::LogLevel level, const char *tag, const char *message, void *user);
    std::vector<CapturedLine> mLines;
};

#endif // TESTS_SUPPORT_LOG_CAPTURE_H
