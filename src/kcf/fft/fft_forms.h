// The vector forms of FFTApply2d compiled into this build. FFTApply2d runs the
// build's default form, on x86-64 the AVX one where the CPU has AVX;
// the scalar form is always there as well, so the vector forms can be checked
// against it on the same machine.
#ifndef KCF_FFT_FORMS_H
#define KCF_FFT_FORMS_H

#include "kcf/simd/simd.h"

namespace Tracking {

using FftApply2dFn = void (*)(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);

namespace fft_scalar {
void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);
}
#if VOTRACKING_SIMD_SSE2
namespace fft_sse {
void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);
}
// The SSE2 form's arithmetic on four-complex AVX vectors; call only where
// FftCpuHasAvx() is true.
namespace fft_avx {
void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);
}
bool FftCpuHasAvx();
#endif
#if VOTRACKING_SIMD_NEON
namespace fft_neon {
void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);
}
#endif

// Name of the form FFTApply2d runs: "avx", "sse2", "neon" or "scalar".
const char *FftVectorForm();

} // namespace Tracking

#endif // KCF_FFT_FORMS_H
