/*
 * Registers the object as the log sink, so lines the logger passes on are appended to mLines,
 * which the query methods then scan.
 */
#include "support/log_capture.h"

namespace TestSupport {

LogCapture::LogCapture(Platform::LogLevel threshold)
{
    Platform::SetLogSink(&LogCapture::Sink, this);
    Platform::SetLogThreshold(threshold);
}

LogCapture::~LogCapture()
{
    // The sink holds a raw pointer to this object, so it is detached before mLines is destroyed;
    // an earlier sink is not put back.
    Platform::SetLogSink(nullptr, nullptr);
    Platform::ResetLogThresholdFromEnvironment();
}

size_t LogCapture::Count(Platform::LogLevel level, const std::string &message) const
{
    size_t count = 0;
    for (const CapturedLine &line : mLines) {
        if (line.level == level && line.message == message) {
            ++count;
        }
    }
    return count;
}

bool LogCapture::ContainsSubstring(const std::string &text) const
{
    for (const CapturedLine &line : mLines) {
        if (line.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t LogCapture::CountStartingWith(const std::string &start) const
{
    size_t count = 0;
    for (const CapturedLine &line : mLines) {
        // With position 0, rfind can match only at the very start: "abc" counts for "ab" but not
        // for "bc".
        count += line.message.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

void LogCapture::Sink(Platform::LogLevel level, const char *tag, const char *message, void *user)
{
    // Copies tag and message into strings, so captured lines don't depend on the caller's buffers.
    static_cast<LogCapture *>(user)->mLines.push_back(CapturedLine{level, tag, message});
}

} // namespace TestSupport
