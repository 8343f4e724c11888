// The SSE2 form's transform compiled with the VEX (AVX, 128-bit) encoding,
// which FFTApply2d runs on CPUs that have AVX (x86-64 builds only). The
// operations are the same as the SSE2 form's, one for one, so the results
// are too; three-operand instructions just spare the register copies that
// two-operand SSE needs. The build compiles this file alone with -mavx.
#include "kcf/fft_forms.h"

#if VOTRACKING_SIMD_SSE2
#ifndef __AVX__
#error "fft_form_avx.cpp must be compiled with -mavx"
#endif
#if defined(__FMA__)
// Fused multiply-adds would change the results.
#error "fft_form_avx.cpp must be compiled without FMA"
#endif
#include "kcf/fft_drivers.h"
#include "kcf/fft_wide16.h"
#include "kcf/simd/simd_avx.h"
#include "kcf/simd/simd_sse.h"

namespace Tracking {
namespace fft_avx {

struct VexEncoding {
    static constexpr const char *kName = "avx";
};

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    if (size == 16 && direction == -1) {
        FftWide16::Apply<SimdAvx, false>(inReal, outReal);
    } else if (size == 16 && direction == 1) {
        FftWide16::Apply<SimdAvx, true>(inImag, outImag);
    } else {
        FftApply2dWith<SimdSseOps<VexEncoding>>(inReal, inImag, outReal, outImag, size, direction);
    }
}

} // namespace fft_avx
} // namespace Tracking
#endif
