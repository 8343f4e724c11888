/*
 * Formats printf-style messages and passes each to the installed sink or, without one, to stderr.
 * LogWrite does not test the threshold itself; LogEnabled is the separate check for that.
 * Threshold and sink are globals without a lock, so set them while no other thread logs.
 */
#include "vo_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

// Only the first letter counts, and only in upper case: "DEBUG" gives Debug, but "debug" gives
// Warn.
LogLevel ThresholdFromEnvironment()
{
    const char *value = std::getenv("VOTRACKING_LOG_LEVEL");
    if (value == nullptr) {
        return LogLevel::Warn;
    }
    switch (value[0]) {
        case 'D':
            return LogLevel::Debug;
        case 'I':
            return LogLevel::Info;
        case 'E':
            return LogLevel::Error;
        default:
            return LogLevel::Warn;
    }
}

LogLevel g_threshold = ThresholdFromEnvironment();
LogSink g_sink = nullptr;
void *g_sinkUser = nullptr;

char LevelLetter(LogLevel level)
{
    switch (level) {
        case LogLevel::Debug:
            return 'D';
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warn:
            return 'W';
        default:
            return 'E';
    }
}

} // namespace

bool LogEnabled(LogLevel level)
{
    return static_cast<int>(level) >= static_cast<int>(g_threshold);
}

void LogWrite(LogLevel level, const char *format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // Only a formatting failure is negative; a longer message is cut to 1023 characters and still
    // logged.
    if (length < 0) {
        return;
    }
    if (g_sink != nullptr) {
        // The text lies in this call's stack buffer, so a sink that keeps it must copy it.
        g_sink(level, kLogTag, message, g_sinkUser);
        return;
    }
    size_t shown = std::strlen(message);
    const char *newline = (shown > 0 && message[shown - 1] == '\n') ? "" : "\n";
    std::fprintf(stderr, "%c/%s(%d:0x%X): %s%s", LevelLetter(level), kLogTag, kLogType, kLogDomain, message, newline);
}

void SetLogSink(LogSink sink, void *user)
{
    g_sink = sink;
    g_sinkUser = user;
}

void SetLogThreshold(LogLevel level)
{
    g_threshold = level;
}

void ResetLogThresholdFromEnvironment()
{
    g_threshold = ThresholdFromEnvironment();
}

} // namespace Platform
