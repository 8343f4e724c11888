// The system log as the library sees it: printf-style lines at four levels
// under the library's label. A line below the threshold is never formatted.
#ifndef PLATFORM_VO_LOG_H
#define PLATFORM_VO_LOG_H

namespace Platform {

enum class LogLevel { Debug = 3, Info = 4, Warn = 5, Error = 6 };

// The label the device log files every line under.
constexpr int kLogType = 3;
constexpr unsigned int kLogDomain = 0xD002BA1;
constexpr const char *kLogTag = "VoTracking";

bool LogEnabled(LogLevel level);
void LogWrite(LogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Internal hooks for tests and tools; not exported from the shared object.
using LogSink = void (*)(LogLevel level, const char *tag, const char *message, void *user);
void SetLogSink(LogSink sink, void *user); // null restores stderr
void SetLogThreshold(LogLevel level);
void ResetLogThresholdFromEnvironment();

} // namespace Platform

#define VO_LOG_AT(level, ...)                                                                                          \
    do {                                                                                                               \
        if (Platform::LogEnabled(level)) {                                                                             \
            Platform::LogWrite(level, __VA_ARGS__);                                                                    \
        }                                                                                                              \
    } while (0)

#define VO_LOGD(...) VO_LOG_AT(Platform::LogLevel::Debug, __VA_ARGS__)
#define VO_LOGI(...) VO_LOG_AT(Platform::LogLevel::Info, __VA_ARGS__)
#define VO_LOGW(...) VO_LOG_AT(Platform::LogLevel::Warn, __VA_ARGS__)
#define VO_LOGE(...) VO_LOG_AT(Platform::LogLevel::Error, __VA_ARGS__)

#endif // PLATFORM_VO_LOG_H
