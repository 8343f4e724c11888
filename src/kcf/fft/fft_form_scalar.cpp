// The transform built on the scalar vocabulary.
#include "kcf/fft/fft_drivers.h"
#include "kcf/fft/fft_forms.h"
#include "kcf/simd/simd_scalar.h"

namespace Tracking {
namespace fft_scalar {

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    FftApply2dWith<SimdScalar>(inReal, inImag, outReal, outImag, size, direction);
}

} // namespace fft_scalar
} // namespace Tracking
