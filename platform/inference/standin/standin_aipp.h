// The service's pre-processing stage: each NV21 image input is cropped,
// resized, padded, converted to RGB and normalised as its 160-byte parameter
// block says, then the model runs on the prepared inputs.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H

#include <vector>

#include "inference/ai_model_manager_proxy.h"
#include "standin_model.h"

namespace Standin {

int RunAipp(const char *operation, Model &model, ZEPH_TensorBuffer *inputs[], ZEPH_TensorAippPara *paras[],
            int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount);

// Checks the output buffers and runs the model on prepared float inputs.
int RunPrepared(const char *operation, Model &model, const std::vector<const float *> &inputs,
                ZEPH_TensorBuffer *outputs[], int outputCount);

} // namespace Standin

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H
