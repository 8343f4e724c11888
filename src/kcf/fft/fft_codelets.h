// Small fixed-length DFTs on two-lane vectors: the arithmetic inside the
// transform kernels. Samples and bins are in natural order; forward
// (Inverse = false) uses the exponent -2 pi i j k / L, inverse +2 pi i j k / L.
//
// Every non-trivial factor is written as a + b * J with J = -i forward and
// J = +i inverse, so one body serves both directions; J itself is a swap of
// real and imaginary parts plus a sign mask, never a multiplication.
#ifndef KCF_FFT_CODELETS_H
#define KCF_FFT_CODELETS_H

// The drivers call every kernel with constant strides; inlining kernels and
// codelets there turns the stride arithmetic into fixed offsets, unrolls the
// loops and keeps the samples in registers.
#if defined(__GNUC__)
#define VOTRACKING_FFT_INLINE inline __attribute__((always_inline))
#else
#define VOTRACKING_FFT_INLINE inline
#endif

namespace Tracking {
namespace FftCodelet {

constexpr float kHalf = 0.5f;
constexpr float kSqrt3Half = 0.8660254f; // sin(pi / 3)
constexpr float kSqrtHalf = 0.70710678f; // cos(pi / 4)
constexpr float kTanPi8 = 0.41421357f;   // tan(pi / 8)
constexpr float kCosPi8 = 0.9238795f;    // cos(pi / 8)

template <class V, bool Inverse> inline typename V::Vec MulJ(typename V::Vec v)
{
    if constexpr (Inverse) {
        return V::MulI(v);
    } else {
        return V::MulNegI(v);
    }
}

// J (a - b), as -i (a - b) forward and -i (b - a) inverse.
template <class V, bool Inverse> inline typename V::Vec MulJDiff(typename V::Vec a, typename V::Vec b)
{
    if constexpr (Inverse) {
        return V::MulNegI(V::Sub(b, a));
    } else {
        return V::MulNegI(V::Sub(a, b));
    }
}

// v times the twiddle (c, s) of the table: c - i s forward, c + i s inverse.
template <class V, bool Inverse>
inline typename V::Vec MulTwiddle(typename V::Vec v, typename V::Vec c, typename V::Vec s)
{
    if constexpr (Inverse) {
        return V::MulTwiddle(v, c, s);
    } else {
        return V::MulConjTwiddle(v, c, s);
    }
}

template <class V> inline typename V::Vec Scale(typename V::Vec v, float k)
{
    return V::Mul(v, V::Splat(k));
}

// Butterfly cores on values held in registers.
template <class V, bool Inverse> inline void Dft3Core(typename V::Vec &x0, typename V::Vec &x1, typename V::Vec &x2)
{
    using Vec = typename V::Vec;
    const Vec sum = V::Add(x1, x2);
    const Vec rot = Scale<V>(MulJDiff<V, Inverse>(x1, x2), kSqrt3Half);
    const Vec mid = V::Sub(x0, Scale<V>(sum, kHalf));
    x0 = V::Add(x0, sum);
    x1 = V::Add(mid, rot);
    x2 = V::Sub(mid, rot);
}

template <class V, bool Inverse>
inline void Dft4Core(typename V::Vec &x0, typename V::Vec &x1, typename V::Vec &x2, typename V::Vec &x3)
{
    using Vec = typename V::Vec;
    const Vec s02 = V::Add(x0, x2);
    const Vec d02 = V::Sub(x0, x2);
    const Vec s13 = V::Add(x1, x3);
    const Vec d13 = MulJDiff<V, Inverse>(x1, x3);
    x0 = V::Add(s02, s13);
    x2 = V::Sub(s02, s13);
    x1 = V::Add(d02, d13);
    x3 = V::Sub(d02, d13);
}

// The codelets read sample j through in(j) and write bin k through
// out(k, value). Every read comes before the first write, so a codelet may
// write over its own input. Where it pays, reads and writes are placed to keep
// few values alive at once (SSE has only 16 vector registers).

template <class V, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft2(In in, Out out)
{
    const typename V::Vec x0 = in(0);
    const typename V::Vec x1 = in(1);
    out(0, V::Add(x0, x1));
    out(1, V::Sub(x0, x1));
}

// y0 = x0 + x1 + x2, y1,2 = x0 - (x1 + x2) / 2 +- J sqrt(3)/2 (x1 - x2).
template <class V, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft3(In in, Out out)
{
    typename V::Vec x0 = in(0), x1 = in(1), x2 = in(2);
    Dft3Core<V, Inverse>(x0, x1, x2);
    out(0, x0);
    out(1, x1);
    out(2, x2);
}

// 6 = 2 x 3 without twiddles (prime-factor mapping): 3-point DFTs of
// (x0, x2, x4) and (x3, x5, x1), then 2-point DFTs whose outputs land on
// bins (0, 3), (4, 1) and (2, 5).
template <class V, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft6(In in, Out out)
{
    using Vec = typename V::Vec;
    Vec a0 = in(0), a1 = in(2), a2 = in(4);
    Vec b0 = in(3), b1 = in(5), b2 = in(1);
    Dft3Core<V, Inverse>(a0, a1, a2);
    Dft3Core<V, Inverse>(b0, b1, b2);
    out(0, V::Add(a0, b0));
    out(3, V::Sub(a0, b0));
    out(4, V::Add(a1, b1));
    out(1, V::Sub(a1, b1));
    out(2, V::Add(a2, b2));
    out(5, V::Sub(a2, b2));
}

// Radix 2 over two 4-point DFTs of the even and odd samples.
template <class V, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft8(In in, Out out)
{
    using Vec = typename V::Vec;
    Vec e0 = in(0), o0 = in(1), e1 = in(2), o1 = in(3), e2 = in(4), o2 = in(5), e3 = in(6), o3 = in(7);
    Dft4Core<V, Inverse>(e0, e1, e2, e3);
    Dft4Core<V, Inverse>(o0, o1, o2, o3);
    // W8 o1 = sqrt(1/2) (o1 + J o1), W8^2 o2 = J o2, W8^3 o3 = sqrt(1/2) (J o3 - o3)
    o1 = Scale<V>(V::Add(o1, MulJ<V, Inverse>(o1)), kSqrtHalf);
    o2 = MulJ<V, Inverse>(o2);
    o3 = Scale<V>(V::Sub(MulJ<V, Inverse>(o3), o3), kSqrtHalf);
    out(0, V::Add(e0, o0));
    out(4, V::Sub(e0, o0));
    out(1, V::Add(e1, o1));
    out(5, V::Sub(e1, o1));
    out(2, V::Add(e2, o2));
    out(6, V::Sub(e2, o2));
    out(3, V::Add(e3, o3));
    out(7, V::Sub(e3, o3));
}

// 16 = 4 x 4: 4-point DFTs over n = 4a + b for each b, twiddles W16^(b c),
// then 4-point DFTs over b, bin c + 4d coming from x[4c + d]. With J as above:
// W1 = cos(pi/8) (1 + tan(pi/8) J), W2 = sqrt(1/2) (1 + J), W3 = cos(pi/8) (tan(pi/8) + J),
// W4 = J, W6 = sqrt(1/2) (J - 1), W9 = -W1 = cos(pi/8) (-tan(pi/8) J - 1).
template <class V, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft16(In in, Out out)
{
    using Vec = typename V::Vec;
    Vec x[16];
    for (int b = 0; b < 4; ++b) {
        x[b] = in(b);
        x[4 + b] = in(4 + b);
        x[8 + b] = in(8 + b);
        x[12 + b] = in(12 + b);
        Dft4Core<V, Inverse>(x[b], x[4 + b], x[8 + b], x[12 + b]);
    }
    x[5] = Scale<V>(V::Add(x[5], Scale<V>(MulJ<V, Inverse>(x[5]), kTanPi8)), kCosPi8);
    x[9] = Scale<V>(V::Add(x[9], MulJ<V, Inverse>(x[9])), kSqrtHalf);
    x[13] = Scale<V>(V::Add(Scale<V>(x[13], kTanPi8), MulJ<V, Inverse>(x[13])), kCosPi8);
    x[6] = Scale<V>(V::Add(x[6], MulJ<V, Inverse>(x[6])), kSqrtHalf);
    x[10] = MulJ<V, Inverse>(x[10]);
    x[14] = Scale<V>(V::Sub(MulJ<V, Inverse>(x[14]), x[14]), kSqrtHalf);
    x[7] = Scale<V>(V::Add(Scale<V>(x[7], kTanPi8), MulJ<V, Inverse>(x[7])), kCosPi8);
    x[11] = Scale<V>(V::Sub(MulJ<V, Inverse>(x[11]), x[11]), kSqrtHalf);
    x[15] = Scale<V>(V::Sub(Scale<V>(MulJ<V, Inverse>(x[15]), -kTanPi8), x[15]), kCosPi8);
    for (int c = 0; c < 4; ++c) {
        Dft4Core<V, Inverse>(x[4 * c], x[4 * c + 1], x[4 * c + 2], x[4 * c + 3]);
        for (int d = 0; d < 4; ++d) {
            out(c + 4 * d, x[4 * c + d]);
        }
    }
}

template <class V, int L, bool Inverse, class In, class Out> VOTRACKING_FFT_INLINE void Dft(In in, Out out)
{
    if constexpr (L == 2) {
        Dft2<V, Inverse>(in, out);
    } else if constexpr (L == 3) {
        Dft3<V, Inverse>(in, out);
    } else if constexpr (L == 6) {
        Dft6<V, Inverse>(in, out);
    } else if constexpr (L == 8) {
        Dft8<V, Inverse>(in, out);
    } else {
        static_assert(L == 16, "no codelet of this length");
        Dft16<V, Inverse>(in, out);
    }
}

} // namespace FftCodelet
} // namespace Tracking

#endif // KCF_FFT_CODELETS_H
