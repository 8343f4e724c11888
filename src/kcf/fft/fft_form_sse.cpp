// The transform built on the SSE2 vocabulary (x86-64 builds only).
#include "kcf/fft/fft_forms.h"

#if VOTRACKING_SIMD_SSE2
#include "kcf/fft/fft_drivers.h"
#include "kcf/simd/simd_sse.h"

namespace Tracking {
namespace fft_sse {

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    FftApply2dWith<SimdSse>(inReal, inImag, outReal, outImag, size, direction);
}

} // namespace fft_sse
} // namespace Tracking
#endif
