// The plain form of the correlation kernels.
#include "kcf/correlation/correlation_kernels.h"

namespace Tracking {
namespace {

float BlendPlanes(float *model, const float *window, int32_t values, float keep, float eta)
{
    float norm = 0.0F;
    // values counts floats, not pairs, and must be even, since BlendPair touches i and i + 1.
    for (int32_t i = 0; i < values; i += 2) {
        BlendPair(model, window, i, keep, eta, norm);
    }
    return norm;
}

float WindowPlanes(const float *features, const float *window, int32_t sizeX, int32_t sizeY, int32_t channels,
                   float *out)
{
    const int32_t planeSize = sizeX * sizeY;
    float sum = 0.0F;
    for (int32_t k = 0; k < channels; ++k) {
        float *plane = out + 2 * k * planeSize;
        for (int32_t i = 0; i < sizeY; ++i) {
            for (int32_t j = 0; j < sizeX; ++j) {
                const int32_t cell = i * sizeX + j;
                // Features lie channel by channel within a cell, while the output is one plane per
                // channel. With sizeX 4, 3 channels, i 1, j 2 and k 1, cell is 6: features[19] is
                // read and plane[12] written.
                const float v = features[cell * channels + k] * window[cell];
                plane[2 * cell] = v;
                plane[2 * cell + 1] = 0.0F;
                sum += v * v;
            }
        }
    }
    return sum;
}

void PackPlanes(const float *re, const float *im, int32_t cells, float *work)
{
    for (int32_t i = 0; i < cells; ++i) {
        work[2 * i] = re[2 * i];
        // Only the real parts of both inputs are taken; a null im fills the imaginary half with
        // zeros.
        work[2 * i + 1] = im != nullptr ? im[2 * i] : 0.0F;
    }
}

void CrossRun(const float *z, const float *y, int32_t u0, int32_t m0, int32_t count, float *sumRe, float *sumIm)
{
    for (int32_t j = 0; j < count; ++j) {
        // The mirror index falls as the bin index rises: u0 1, m0 7 and count 3 give the pairs (1,
        // 7), (2, 6) and (3, 5).
        AddCrossBin(z, y, u0 + j, m0 - j, sumRe, sumIm);
    }
}

void SelfRun(const float *z, int32_t u0, int32_t m0, int32_t count, float *sumRe)
{
    for (int32_t j = 0; j < count; ++j) {
        AddSelfBin(z, u0 + j, m0 - j, sumRe);
    }
}

} // namespace

const CorrelationKernels &ScalarCorrelationKernels()
{
    // The initialisers are positional and must follow the field order of CorrelationKernels.
    static const CorrelationKernels kernels{"scalar", BlendPlanes, WindowPlanes, PackPlanes, CrossRun, SelfRun};
    return kernels;
}

// The choice is made at build time from the SIMD macros, with no check of the processor at run
// time.
const CorrelationKernels &DefaultCorrelationKernels()
{
#if VOTRACKING_SIMD_SSE2
    return SseCorrelationKernels();
#elif VOTRACKING_SIMD_NEON
    return NeonCorrelationKernels();
#else
    return ScalarCorrelationKernels();
#endif
}

} // namespace Tracking
