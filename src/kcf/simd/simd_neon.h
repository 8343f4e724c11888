// Two-complex vector vocabulary on NEON (aarch64).
#ifndef KCF_SIMD_SIMD_NEON_H
#define KCF_SIMD_SIMD_NEON_H

#include <arm_neon.h>
#include <cstdint>

namespace Tracking {

struct SimdNeon {
    static constexpr const char *kName = "neon";

    // (re0, im0, re1, im1)
    using Vec = float32x4_t;

    // Two adjacent complex samples.
    static Vec Load(const float *p) { return vld1q_f32(p); }
    static void Store(float *p, Vec v) { vst1q_f32(p, v); }

    // Lane 0 from p0, lane 1 from p1 (the two may be equal).
    static Vec Load2(const float *p0, const float *p1) { return vcombine_f32(vld1_f32(p0), vld1_f32(p1)); }

    // Lane 1 is stored first, lane 0 last: when p0 == p1 the first lane wins.
    static void Store2(float *p0, float *p1, Vec v)
    {
        vst1_f32(p1, vget_high_f32(v));
        vst1_f32(p0, vget_low_f32(v));
    }

    static Vec Splat(float k) { return vdupq_n_f32(k); }
    static Vec Add(Vec a, Vec b) { return vaddq_f32(a, b); }
    static Vec Sub(Vec a, Vec b) { return vsubq_f32(a, b); }
    static Vec Mul(Vec a, Vec b) { return vmulq_f32(a, b); }

    // (im, re) of each complex sample.
    static Vec SwapReIm(Vec v) { return vrev64q_f32(v); }

    // Conjugate: the sign masks (0, sign, 0, sign) flip both imaginary parts.
    static Vec NegIm(Vec v)
    {
        static const uint32_t kMask[4] = {0u, 0x80000000u, 0u, 0x80000000u};
        return vreinterpretq_f32_u32(veorq_u32(vreinterpretq_u32_f32(v), vld1q_u32(kMask)));
    }

    // i * v and -i * v.
    static Vec MulI(Vec v) { return SwapReIm(NegIm(v)); }
    static Vec MulNegI(Vec v) { return NegIm(SwapReIm(v)); }

    // Table entry cos(m), cos(m+1), sin(m), sin(m+1) expanded to
    // c = (cos(m), cos(m), cos(m+1), cos(m+1)) and s likewise.
    static void LoadTwiddle(const float *t, Vec &c, Vec &s)
    {
        const Vec e = vld1q_f32(t);
        const float32x4x2_t z = vzipq_f32(e, e);
        c = z.val[0];
        s = z.val[1];
    }

    // v * (c + i s) and v * (c - i s) per lane.
    static Vec MulTwiddle(Vec v, Vec c, Vec s) { return vsubq_f32(vmulq_f32(v, c), NegIm(vmulq_f32(SwapReIm(v), s))); }
    static Vec MulConjTwiddle(Vec v, Vec c, Vec s)
    {
        return vaddq_f32(vmulq_f32(v, c), NegIm(vmulq_f32(SwapReIm(v), s)));
    }

    // Both lanes set to lane 0 (DupLo) or lane 1 (DupHi).
    static Vec DupLo(Vec v) { return vcombine_f32(vget_low_f32(v), vget_low_f32(v)); }
    static Vec DupHi(Vec v) { return vcombine_f32(vget_high_f32(v), vget_high_f32(v)); }

    // (a lane 0, b lane 0) and (a lane 1, b lane 1): a 2 x 2 transpose.
    static Vec PairLo(Vec a, Vec b) { return vcombine_f32(vget_low_f32(a), vget_low_f32(b)); }
    static Vec PairHi(Vec a, Vec b) { return vcombine_f32(vget_high_f32(a), vget_high_f32(b)); }
};

} // namespace Tracking

#endif // KCF_SIMD_SIMD_NEON_H
