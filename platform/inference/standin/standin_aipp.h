// The service's pre-processing stage: each NV21 image input is cropped,
// resized, padded, converted to RGB and normalised as its 160-byte parameter
// block says, then the model runs on the prepared inputs.
//
// Block fields (little-endian): source width and height (int32 at 8, 12);
// colour matrix (9 x int16 at 16, rows R, G, B over columns Y, U, V, 8
// fraction bits); input offsets of Y, U, V (3 x uint8 at 43); switches of
// crop, resize and padding (3 x uint8 at 64); crop start x, y and size
// (int32 at 72 ... 84); resize input and output sizes (int32 at 88 ... 100);
// padding top, bottom, left, right (int32 at 104 ... 116); per channel mean,
// minimum (int16 at 120, 128) and factor (half-precision float at 136).
// The bytes at 0 ... 4 are not read.
//
// Each output pixel of the resized region samples the crop bilinearly (pixel
// centres aligned, Y, U and V interpolated, chroma shared by 2 x 2 pixels),
// converts with the matrix and clamps to 0 ... 255; padded pixels are 0.
// Every channel then becomes (value - mean - minimum) * factor.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H

#include <cstdint>
#include <string>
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

extern "C" {
// Internal hook for tests: prepares one input of shape (1, 3, outHeight,
// outWidth) from an image of imageWidth x imageHeight NV21 pixels (the
// buffer's capacity; the frame inside is the block's source size). False,
// with the reason in error (at least errorSize bytes), when the block does
// not fit the image or the shape; nothing outside the buffers is touched.
__attribute__((visibility("default"))) bool VoInferenceStandinPrepareAipp(const uint8_t *block, const uint8_t *image,
                                                                          int32_t imageWidth, int32_t imageHeight,
                                                                          int32_t outWidth, int32_t outHeight,
                                                                          float *out, char *error, size_t errorSize);
}

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_AIPP_H
