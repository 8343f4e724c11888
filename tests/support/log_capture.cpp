#include "support/log_capture.h"

LogCapture::LogCapture(Platform::LogLevel threshold)
{
    Platform::SetLogThreshold(threshold);
    Platform::SetLogSink(&LogCapture::Sink, this);
}

LogCapture::~LogCapture()
{
    Platform::SetLogSink(nullptr, nullptr);
    Platform::ResetLogThresholdFromEnvironment();
}

void LogCapture::Sink(Platform::LogLevel level, const char *, const char *message, void *user)
{
    static_cast<LogCapture *>(user)->mLines.push_back(CapturedLine{level, message});
}

int LogCapture::Count(const std::string &text) const
{
    int count = 0;
    for (const CapturedLine &line : mLines) {
        count += line.message == text ? 1 : 0;
    }
    return count;
}

int LogCapture::Count(Platform::LogLevel level, const std::string &text) const
{
    int count = 0;
    for (const CapturedLine &line : mLines) {
        count += (line.level == level && line.message == text) ? 1 : 0;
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
