// FFTApply2d: the build's default vector form of the fixed-size transforms.
#include "kcf/fft/fft.h"

#include "kcf/fft/fft_forms.h"

namespace Tracking {

namespace {

struct DefaultForm {
    FftApply2dFn apply;
    const char *name;
};

// Chosen once, on the first call: the CPU does not change under the process.
const DefaultForm &GetDefaultForm()
{
#if VOTRACKING_SIMD_SSE2
    static const DefaultForm form =
        FftCpuHasAvx() ? DefaultForm{fft_avx::FFTApply2d, "avx"} : DefaultForm{fft_sse::FFTApply2d, "sse2"};
#elif VOTRACKING_SIMD_NEON
    static const DefaultForm form = {fft_neon::FFTApply2d, "neon"};
#else
    static const DefaultForm form = {fft_scalar::FFTApply2d, "scalar"};
#endif
    return form;
}

} // namespace

#if VOTRACKING_SIMD_SSE2
bool FftCpuHasAvx()
{
    // Also false where the operating system does not save the AVX state.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#endif

void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction)
{
    GetDefaultForm().apply(inReal, inImag, outReal, outImag, size, direction);
}

const char *FftVectorForm()
{
    return GetDefaultForm().name;
}

} // namespace Tracking
