// The plain form of the correlation kernels.
#include "kcf/correlation_kernels.h"

namespace Tracking {
namespace {

void PackPlanes(const float *re, const float *im, int32_t cells, float *work)
{
    for (int32_t i = 0; i < cells; ++i) {
        // The maps are interleaved pairs, so index 2 * i takes only their real parts: cell 3 of re
        // and im, at index 6, fills work[6] and work[7].
        work[2 * i] = re[2 * i];
        work[2 * i + 1] = im != nullptr ? im[2 * i] : 0.0F;
    }
}

void CrossRun(const float *z, const float *y, int32_t u0, int32_t m0, int32_t count, float *sumRe, float *sumIm)
{
    for (int32_t j = 0; j < count; ++j) {
        // The mirror index falls as the bin index rises: with u0 = 289, m0 = 311 and j = 2, bin
        // 291 is paired with bin 309.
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
    static const CorrelationKernels kernels{"scalar", PackPlanes, CrossRun, SelfRun};
    return kernels;
}

// The form is fixed at build time, with SSE2 tested before NEON.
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
