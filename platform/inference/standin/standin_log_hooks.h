// Internal hooks of the stand-in for tests and tools: its log lines go
// through its own copy of the system-log source, so a test that wants them
// points that copy's sink here. Not part of the service's operations.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_LOG_HOOKS_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_LOG_HOOKS_H

#include "vo_log.h"

extern "C" {
__attribute__((visibility("default"))) void VoInferenceStandinSetLogSink(Platform::LogSink sink, void *user);
__attribute__((visibility("default"))) void VoInferenceStandinSetLogThreshold(Platform::LogLevel level);
}

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_LOG_HOOKS_H
