// Two-complex vector vocabulary on SSE2 (x86-64).
#ifndef KCF_SIMD_SIMD_SSE_H
#define KCF_SIMD_SIMD_SSE_H

#include <emmintrin.h>

namespace Tracking {

struct SimdSse {
    static constexpr const char *kName = "sse2";
    static constexpr int kSignBit = static_cast<int>(0x80000000u);

    // (re0, im0, re1, im1)
    using Vec = __m128;

    // Two adjacent complex samples.
    static Vec Load(const float *p) { return _mm_loadu_ps(p); }
    static void Store(float *p, Vec v) { _mm_storeu_ps(p, v); }

    // Lane 0 from p0, lane 1 from p1 (the two may be equal).
    static Vec Load2(const float *p0, const float *p1)
    {
        const Vec lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p0)));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64 *>(p1));
    }

    // Lane 1 is stored first, lane 0 last: when p0 == p1 the first lane wins.
    static void Store2(float *p0, float *p1, Vec v)
    {
        _mm_storeh_pi(reinterpret_cast<__m64 *>(p1), v);
        _mm_storel_pi(reinterpret_cast<__m64 *>(p0), v);
    }

    static Vec Splat(float k) { return _mm_set1_ps(k); }
    static Vec Add(Vec a, Vec b) { return _mm_add_ps(a, b); }
    static Vec Sub(Vec a, Vec b) { return _mm_sub_ps(a, b); }
    static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }

    // (im, re) of each complex sample.
    static Vec SwapReIm(Vec v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

    // Conjugate: the sign masks (0, sign, 0, sign) flip both imaginary parts.
    static Vec NegIm(Vec v) { return _mm_xor_ps(v, _mm_castsi128_ps(_mm_setr_epi32(0, kSignBit, 0, kSignBit))); }

    // i * v and -i * v.
    static Vec MulI(Vec v) { return SwapReIm(NegIm(v)); }
    static Vec MulNegI(Vec v) { return NegIm(SwapReIm(v)); }

    // Table entry cos(m), cos(m+1), sin(m), sin(m+1) expanded to
    // c = (cos(m), cos(m), cos(m+1), cos(m+1)) and s likewise.
    static void LoadTwiddle(const float *t, Vec &c, Vec &s)
    {
        const Vec e = _mm_loadu_ps(t);
        c = _mm_unpacklo_ps(e, e);
        s = _mm_unpackhi_ps(e, e);
    }

    // v * (c + i s) and v * (c - i s) per lane.
    static Vec MulTwiddle(Vec v, Vec c, Vec s)
    {
        return _mm_sub_ps(_mm_mul_ps(v, c), NegIm(_mm_mul_ps(SwapReIm(v), s)));
    }
    static Vec MulConjTwiddle(Vec v, Vec c, Vec s)
    {
        return _mm_add_ps(_mm_mul_ps(v, c), NegIm(_mm_mul_ps(SwapReIm(v), s)));
    }

    // Both lanes set to lane 0 (DupLo) or lane 1 (DupHi).
    static Vec DupLo(Vec v) { return _mm_movelh_ps(v, v); }
    static Vec DupHi(Vec v) { return _mm_movehl_ps(v, v); }

    // (a lane 0, b lane 0) and (a lane 1, b lane 1): a 2 x 2 transpose.
    static Vec PairLo(Vec a, Vec b) { return _mm_movelh_ps(a, b); }
    static Vec PairHi(Vec a, Vec b) { return _mm_movehl_ps(b, a); }
};

} // namespace Tracking

#endif // KCF_SIMD_SIMD_SSE_H
