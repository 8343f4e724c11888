// Internal hook of the stand-in for tests: its tensor information can report
// other shapes than a model's own, as another service might for a model of
// another layout, so that a test can see what its user does with them. Not
// part of the service's operations.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_TENSOR_INFO_HOOKS_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_TENSOR_INFO_HOOKS_H

#include <cstdint>

extern "C" {
// From now on ZEPH_ModelManager_getModelTensorInfo reports shape (n, c, h, w)
// for input index (output 0) or output index (output 1) of every model loaded
// under modelName. A null modelName forgets every shape given so far.
__attribute__((visibility("default"))) void VoInferenceStandinReportTensorShape(const char *modelName, int output,
                                                                                int index, const int32_t *shape);
}

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_TENSOR_INFO_HOOKS_H
