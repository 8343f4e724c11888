// The correlation kernels on NEON (aarch64 builds only): four neighbouring
// bins a vector, their mirrors taken in reverse. The compiler fuses the plain
// form's sums of products into multiply-adds, the first product rounded on
// its own; the vector form fuses the same products in the same order.
#include "kcf/correlation/correlation_kernels.h"
#include "kcf/correlation/correlation_runs.h"

#if VOTRACKING_SIMD_NEON
#include <arm_neon.h>

namespace Tracking {
namespace {

constexpr int32_t kLanes = 4;

// The four-lane operations the run loops are written against.
struct Ops {
    using Vec = float32x4_t;

    static float32x4_t Reverse(float32x4_t v)
    {
        const float32x4_t pairs = vrev64q_f32(v);
        return vextq_f32(pairs, pairs, 2);
    }

    // Real and imaginary parts of the bins b .. b + 3 of an interleaved grid.
    static float32x4x2_t LoadBins(const float *grid, int32_t b) { return vld2q_f32(grid + 2 * b); }

    // The same of the bins m, m - 1, m - 2, m - 3, in that order.
    static float32x4x2_t LoadMirrorBins(const float *grid, int32_t m)
    {
        float32x4x2_t bins = vld2q_f32(grid + 2 * (m - 3));
        bins.val[0] = Reverse(bins.val[0]);
        bins.val[1] = Reverse(bins.val[1]);
        return bins;
    }

    static void AddAt(float *sum, float32x4_t v) { vst1q_f32(sum, vaddq_f32(vld1q_f32(sum), v)); }

    static void SubAt(float *sum, float32x4_t v) { vst1q_f32(sum, vsubq_f32(vld1q_f32(sum), v)); }

    // The cross terms of the bins u .. u + 3 with their mirrors m .. m - 3.
    static void CrossTerms(const float *z, const float *y, int32_t u, int32_t m, float32x4_t &sr, float32x4_t &si)
    {
        const float32x4_t half = vdupq_n_f32(0.5F);
        const float32x4x2_t zu = LoadBins(z, u);
        const float32x4x2_t zm = LoadMirrorBins(z, m);
        const float32x4x2_t yu = LoadBins(y, u);
        const float32x4x2_t ym = LoadMirrorBins(y, m);
        const float32x4_t pr = vmulq_f32(half, vaddq_f32(zu.val[0], zm.val[0]));
        const float32x4_t pi = vmulq_f32(half, vsubq_f32(zu.val[1], zm.val[1]));
        const float32x4_t qr = vmulq_f32(half, vaddq_f32(zu.val[1], zm.val[1]));
        const float32x4_t qi = vmulq_f32(half, vsubq_f32(zm.val[0], zu.val[0]));
        const float32x4_t mr = vmulq_f32(half, vaddq_f32(yu.val[0], ym.val[0]));
        const float32x4_t mi = vmulq_f32(half, vsubq_f32(yu.val[1], ym.val[1]));
        const float32x4_t nr = vmulq_f32(half, vaddq_f32(yu.val[1], ym.val[1]));
        const float32x4_t ni = vmulq_f32(half, vsubq_f32(ym.val[0], yu.val[0]));
        // sr = pr mr + pi mi + qr nr + qi ni with pi mi rounded first;
        // si = pi mr - pr mi + qi nr - qr ni with pr mi rounded first.
        sr = vfmaq_f32(vfmaq_f32(vfmaq_f32(vmulq_f32(pi, mi), pr, mr), qr, nr), qi, ni);
        si = vfmsq_f32(vfmaq_f32(vfmaq_f32(vnegq_f32(vmulq_f32(pr, mi)), pi, mr), qi, nr), qr, ni);
    }

    // The self terms of the bins u .. u + 3 with their mirrors m .. m - 3.
    static float32x4_t SelfTerms(const float *z, int32_t u, int32_t m)
    {
        const float32x4_t half = vdupq_n_f32(0.5F);
        const float32x4x2_t zu = LoadBins(z, u);
        const float32x4x2_t zm = LoadMirrorBins(z, m);
        // zi^2 rounded first, then zr^2, wr^2 and wi^2 fused in.
        const float32x4_t power =
            vfmaq_f32(vfmaq_f32(vfmaq_f32(vmulq_f32(zu.val[1], zu.val[1]), zu.val[0], zu.val[0]), zm.val[0], zm.val[0]),
                      zm.val[1], zm.val[1]);
        return vmulq_f32(half, power);
    }

    static void Store(float *p, Vec v) { vst1q_f32(p, v); }
};

void PackPlanes(const float *re, const float *im, int32_t cells, float *work)
{
    int32_t i = 0;
    if (im != nullptr) {
        for (; i + kLanes <= cells; i += kLanes) {
            float32x4x2_t packed;
            packed.val[0] = vld2q_f32(re + 2 * i).val[0];
            packed.val[1] = vld2q_f32(im + 2 * i).val[0];
            vst2q_f32(work + 2 * i, packed);
        }
    }
    ScalarCorrelationKernels().packPlanes(re + 2 * i, im != nullptr ? im + 2 * i : nullptr, cells - i, work + 2 * i);
}

} // namespace

const CorrelationKernels &NeonCorrelationKernels()
{
    static const CorrelationKernels kernels{"neon",
                                            ScalarCorrelationKernels().blendPlanes,
                                            ScalarCorrelationKernels().windowPlanes,
                                            PackPlanes,
                                            VectorCrossRun<Ops>,
                                            VectorSelfRun<Ops>};
    return kernels;
}

} // namespace Tracking
#endif
