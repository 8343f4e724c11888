// FFTApply2d: the build's default vector form of the fixed-size transforms.
#include "kcf/fft.h"

#include "kcf/fft_forms.h"

namespace Tracking {

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
#if VOTRACKING_SIMD_SSE2
    fft_sse::FFTApply2d(inReal, inImag, outReal, outImag, size, direction);
#elif VOTRACKING_SIMD_NEON
    fft_neon::FFTApply2d(inReal, inImag, outReal, outImag, size, direction);
#else
    fft_scalar::FFTApply2d(inReal, inImag, outReal, outImag, size, direction);
#endif
}

const char *FftVectorForm()
{
    return SimdDefault::kName;
}

} // namespace Tracking
