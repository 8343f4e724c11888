// The transform built on the NEON vocabulary (aarch64 builds only).
#include "kcf/fft/fft_forms.h"

#if VOTRACKING_SIMD_NEON
#include "kcf/fft/fft_drivers.h"
#include "kcf/simd/simd_neon.h"

namespace Tracking {
namespace fft_neon {

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    FftApply2dWith<SimdNeon>(inReal, inImag, outReal, outImag, size, direction);
}

} // namespace fft_neon
} // namespace Tracking
#endif
