// The 160-byte block that tells the inference service how to turn one raw
// NV21 frame into a model input: crop, resize, pad, convert YUV to RGB and
// normalise each channel. Little-endian, fields at their natural alignment.
#ifndef AI_SALIENCY_AIPP_PARA_H
#define AI_SALIENCY_AIPP_PARA_H

#include <cstddef>
#include <cstdint>

namespace Tracking {

struct SaliencyAippPara {
    uint8_t inputFormat[3];    // 0
    uint8_t reserved3;         // 3
    uint8_t cscEnable;         // 4
    uint8_t reserved5[3];      // 5
    int32_t srcImageWidth;     // 8
    int32_t srcImageHeight;    // 12
    int16_t cscMatrix[9];      // 16, 8 fraction bits
    uint8_t reserved34[9];     // 34
    uint8_t inputBias[3];      // 43, offsets of Y, U, V
    uint8_t reserved46[18];    // 46
    uint8_t switches[3];       // 64, crop, resize, padding
    uint8_t reserved67[5];     // 67
    int32_t cropStartX;        // 72
    int32_t cropStartY;        // 76
    int32_t cropWidth;         // 80
    int32_t cropHeight;        // 84
    int32_t resizeInWidth;     // 88
    int32_t resizeInHeight;    // 92
    int32_t resizeOutWidth;    // 96
    int32_t resizeOutHeight;   // 100
    int32_t paddingTop;        // 104
    int32_t paddingBottom;     // 108
    int32_t paddingLeft;       // 112
    int32_t paddingRight;      // 116
    int16_t channelMean[4];    // 120
    int16_t channelMin[4];     // 128
    uint16_t channelFactor[4]; // 136, half-precision bit patterns
    uint8_t reserved144[16];   // 144
};

static_assert(sizeof(SaliencyAippPara) == 160, "the parameter block is 160 bytes");
static_assert(offsetof(SaliencyAippPara, cscEnable) == 4, "cscEnable at 4");
static_assert(offsetof(SaliencyAippPara, srcImageWidth) == 8, "srcImageWidth at 8");
static_assert(offsetof(SaliencyAippPara, cscMatrix) == 16, "cscMatrix at 16");
static_assert(offsetof(SaliencyAippPara, inputBias) == 43, "inputBias at 43");
static_assert(offsetof(SaliencyAippPara, switches) == 64, "switches at 64");
static_assert(offsetof(SaliencyAippPara, cropStartX) == 72, "cropStartX at 72");
static_assert(offsetof(SaliencyAippPara, resizeInWidth) == 88, "resizeInWidth at 88");
static_assert(offsetof(SaliencyAippPara, resizeOutWidth) == 96, "resizeOutWidth at 96");
static_assert(offsetof(SaliencyAippPara, paddingTop) == 104, "paddingTop at 104");
static_assert(offsetof(SaliencyAippPara, paddingRight) == 116, "paddingRight at 116");
static_assert(offsetof(SaliencyAippPara, channelMean) == 120, "channelMean at 120");
static_assert(offsetof(SaliencyAippPara, channelMin) == 128, "channelMin at 128");
static_assert(offsetof(SaliencyAippPara, channelFactor) == 136, "channelFactor at 136");
static_assert(offsetof(SaliencyAippPara, reserved144) == 144, "tail at 144");

// The values every block starts from; crop, resize and padding are rewritten
// before each use.
SaliencyAippPara DefaultSaliencyAippPara();

} // namespace Tracking

#endif // AI_SALIENCY_AIPP_PARA_H
