// Four-complex vector vocabulary on AVX (256-bit, x86-64): the operations of
// the two-complex vocabularies that the wide transforms use, on vectors
// (re0, im0, re1, im1, re2, im2, re3, im3), each lane computed exactly as a
// lane of SimdSse computes it. Only code compiled with -mavx includes it.
#ifndef KCF_SIMD_SIMD_AVX_H
#define KCF_SIMD_SIMD_AVX_H

#include <immintrin.h>

namespace Tracking {

struct SimdAvx {
    static constexpr int kSignBit = static_cast<int>(0x80000000u);

    using Vec = __m256;

    // Four adjacent complex samples.
    static Vec Load(const float *p) { return _mm256_loadu_ps(p); }
    static void Store(float *p, Vec v) { _mm256_storeu_ps(p, v); }

    // Samples j and j + 1 (two adjacent complex at p + r rs) of the rows
    // r = 0..3: lo holds sample j of the four rows, hi sample j + 1.
    static void LoadRows(const float *p, int rs, Vec &lo, Vec &hi)
    {
        const __m256d r02 = _mm256_castps_pd(
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 2 * rs), 1));
        const __m256d r13 = _mm256_castps_pd(
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + rs)), _mm_loadu_ps(p + 3 * rs), 1));
        lo = _mm256_castpd_ps(_mm256_unpacklo_pd(r02, r13));
        hi = _mm256_castpd_ps(_mm256_unpackhi_pd(r02, r13));
    }

    // The inverse of LoadRows.
    static void StoreRows(float *p, int rs, Vec lo, Vec hi)
    {
        const __m256 r02 = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(lo), _mm256_castps_pd(hi)));
        const __m256 r13 = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(lo), _mm256_castps_pd(hi)));
        _mm_storeu_ps(p, _mm256_castps256_ps128(r02));
        _mm_storeu_ps(p + rs, _mm256_castps256_ps128(r13));
        _mm_storeu_ps(p + 2 * rs, _mm256_extractf128_ps(r02, 1));
        _mm_storeu_ps(p + 3 * rs, _mm256_extractf128_ps(r13, 1));
    }

    // Complex lanes 0..2 only.
    static void StoreLow3(float *p, Vec v)
    {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        _mm_storel_pi(reinterpret_cast<__m64 *>(p + 4), _mm256_extractf128_ps(v, 1));
    }

    // 4 x 4 transpose of complex samples: lane j of vector i goes to lane i
    // of vector j.
    static void Transpose4(Vec &a, Vec &b, Vec &c, Vec &d)
    {
        const __m256d ab0 = _mm256_unpacklo_pd(_mm256_castps_pd(a), _mm256_castps_pd(b));
        const __m256d ab1 = _mm256_unpackhi_pd(_mm256_castps_pd(a), _mm256_castps_pd(b));
        const __m256d cd0 = _mm256_unpacklo_pd(_mm256_castps_pd(c), _mm256_castps_pd(d));
        const __m256d cd1 = _mm256_unpackhi_pd(_mm256_castps_pd(c), _mm256_castps_pd(d));
        a = _mm256_castpd_ps(_mm256_permute2f128_pd(ab0, cd0, 0x20));
        b = _mm256_castpd_ps(_mm256_permute2f128_pd(ab1, cd1, 0x20));
        c = _mm256_castpd_ps(_mm256_permute2f128_pd(ab0, cd0, 0x31));
        d = _mm256_castpd_ps(_mm256_permute2f128_pd(ab1, cd1, 0x31));
    }

    // Two entries of a two-lane twiddle table (cos(m), cos(m+1), sin(m),
    // sin(m+1)), lo for lanes 0, 1 and hi for lanes 2, 3, expanded as
    // SimdSse::LoadTwiddle expands one.
    static void LoadTwiddles(const float *lo, const float *hi, Vec &c, Vec &s)
    {
        const Vec e = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
        c = _mm256_unpacklo_ps(e, e);
        s = _mm256_unpackhi_ps(e, e);
    }

    static Vec Splat(float k) { return _mm256_set1_ps(k); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
    static Vec Sub(Vec a, Vec b) { return _mm256_sub_ps(a, b); }
    static Vec Mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }

    // (im, re) of each complex sample.
    static Vec SwapReIm(Vec v) { return _mm256_permute_ps(v, _MM_SHUFFLE(2, 3, 0, 1)); }

    // Conjugate: the sign masks flip every imaginary part.
    static Vec NegIm(Vec v)
    {
        return _mm256_xor_ps(
            v, _mm256_castsi256_ps(_mm256_setr_epi32(0, kSignBit, 0, kSignBit, 0, kSignBit, 0, kSignBit)));
    }

    // i * v and -i * v.
    static Vec MulI(Vec v) { return SwapReIm(NegIm(v)); }
    static Vec MulNegI(Vec v) { return NegIm(SwapReIm(v)); }

    // v * (c + i s) and v * (c - i s) per lane.
    static Vec MulTwiddle(Vec v, Vec c, Vec s) { return Sub(Mul(v, c), NegIm(Mul(SwapReIm(v), s))); }
    static Vec MulConjTwiddle(Vec v, Vec c, Vec s) { return Add(Mul(v, c), NegIm(Mul(SwapReIm(v), s))); }
};

} // namespace Tracking

#endif // KCF_SIMD_SIMD_AVX_H
