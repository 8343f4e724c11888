/*
 * Fills a parameter block with the colour conversion and normalising values shared by the template
 * and search crops.
 */
#include "ai/saliency_aipp_para.h"

namespace Tracking {

SaliencyAippPara DefaultSaliencyAippPara()
{
    // Zeroing first leaves crop, resize, padding, switches, channelMin and the reserved bytes at
    // 0.
    SaliencyAippPara para = {};
    para.inputFormat[0] = 1;
    para.inputFormat[1] = 1;
    para.inputFormat[2] = 1;
    para.cscEnable = 1;
    para.srcImageWidth = 768;
    para.srcImageHeight = 768;
    // BT.601 YUV to RGB.
    const int16_t matrix[9] = {298, 0, 409, 298, -100, -208, 298, 516, 0};
    // With 8 fraction bits, 298 means 298 / 256, about 1.16.
    for (int i = 0; i < 9; ++i) {
        para.cscMatrix[i] = matrix[i];
    }
    para.inputBias[0] = 16;
    para.inputBias[1] = 128;
    para.inputBias[2] = 128;
    para.channelMean[0] = 123;
    para.channelMean[1] = 117;
    para.channelMean[2] = 104;
    // About 1/58.41, 1/57.14, 1/57.39 and 1/128.
    para.channelFactor[0] = 0x2462;
    para.channelFactor[1] = 0x247B;
    para.channelFactor[2] = 0x2476;
    para.channelFactor[3] = 0x2000;
    return para;
}

} // namespace Tracking
