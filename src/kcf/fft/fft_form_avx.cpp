// The transform on four-complex AVX vectors, which FFTApply2d runs on CPUs
// that have AVX (x86-64 builds only). Each lane does the SSE2 form's
// operations in the SSE2 form's order, so the results are the same; twice the
// samples per instruction, three-operand encodings and whole-vector accesses
// make it faster. The build compiles this file alone with -mavx.
#include "kcf/fft/fft_forms.h"

#if VOTRACKING_SIMD_SSE2
#ifndef __AVX__
#error "fft_form_avx.cpp must be compiled with -mavx"
#endif
#if defined(__FMA__)
// Fused multiply-adds would change the results.
#error "fft_form_avx.cpp must be compiled without FMA"
#endif
#include "kcf/fft/fft_twiddles.h"
#include "kcf/fft/fft_wide.h"
#include "kcf/simd/simd_avx.h"

namespace Tracking {
namespace fft_avx {

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    if (size == 24 && direction == -1) {
        FftWideRows24::Apply<SimdAvx, false>(inReal, outReal, GetFftTwiddles());
        FftWideColumns24::Apply<SimdAvx, false>(outReal, GetFftTwiddles());
    } else if (size == 24 && direction == 1) {
        FftWideRows24::Apply<SimdAvx, true>(inImag, outImag, GetFftTwiddles());
        FftWideColumns24::Apply<SimdAvx, true>(outImag, GetFftTwiddles());
    } else if (size == 16 && direction == -1) {
        FftWide16::Apply<SimdAvx, false>(inReal, outReal);
    } else if (size == 16 && direction == 1) {
        FftWide16::Apply<SimdAvx, true>(inImag, outImag);
    }
}

} // namespace fft_avx
} // namespace Tracking
#endif
