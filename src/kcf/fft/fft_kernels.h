// The transform kernel family: batches of short DFTs, in-place twiddle steps
// and the transposing radix-2 step, each on two complex samples per vector.
// Strides and offsets are in floats. Forward members (f) read and write
// through the real-part pointers, inverse members (b) through the
// imaginary-part pointers, which callers set to the start of the grid; the
// other pointer of each pair is not dereferenced.
#ifndef KCF_FFT_KERNELS_H
#define KCF_FFT_KERNELS_H

#include "kcf/fft/fft_codelets.h"

namespace Tracking {
namespace FftKernel {

// Two complex samples, lane 1 laneStride floats after lane 0. Neighbouring
// samples take one full-width access instead of two halves.
template <class V> VOTRACKING_FFT_INLINE typename V::Vec LoadLanes(const float *p, int laneStride)
{
    return laneStride == 2 ? V::Load(p) : V::Load2(p, p + laneStride);
}

template <class V> VOTRACKING_FFT_INLINE void StoreLanes(float *p, int laneStride, typename V::Vec v)
{
    if (laneStride == 2) {
        V::Store(p, v);
    } else {
        V::Store2(p, p + laneStride, v);
    }
}

// v independent length-L DFTs, two per vector step (v even): transform t reads
// sample j at in + t ivs + j is and writes bin k at out + t ovs + k os. A
// codelet reads all its samples before writing a bin, so in == out works.
template <class V, int L, bool Inverse>
VOTRACKING_FFT_INLINE void NoTwiddleBatch(const float *in, float *out, int is, int os, int v, int ivs, int ovs)
{
    for (int t = 0; t < v; t += 2) {
        const float *src = in + t * ivs;
        float *dst = out + t * ovs;
        FftCodelet::Dft<V, L, Inverse>([&](int j) { return LoadLanes<V>(src + j * is, ivs); },
                                       [&](int k, typename V::Vec y) { StoreLanes<V>(dst + k * os, ovs, y); });
    }
}

// Columns m = mb, mb + 2, .. below me, two per step: x_j = data[m ms + j rs]
// times the leg-j twiddle of column m, replaced by its length-R DFT. The
// table is entered at column mb. With ms = 0 both lanes work on one column,
// the second one with the next column's twiddles: every load comes before the
// first store and the second lane's result is stored first, so the first
// lane's is what remains.
template <class V, int R, bool Inverse>
VOTRACKING_FFT_INLINE void TwiddleInPlace(float *data, const float *table, int rs, int mb, int me, int ms)
{
    constexpr int kEntry = (R - 1) * 4;
    table += (mb / 2) * kEntry;
    for (int m = mb; m < me; m += 2, table += kEntry) {
        float *p = data + m * ms;
        const auto in = [&](int j) {
            const typename V::Vec x = LoadLanes<V>(p + j * rs, ms);
            if (j == 0) {
                return x;
            }
            typename V::Vec c, s;
            V::LoadTwiddle(table + (j - 1) * 4, c, s);
            return FftCodelet::MulTwiddle<V, Inverse>(x, c, s);
        };
        FftCodelet::Dft<V, R, Inverse>(in, [&](int k, typename V::Vec y) { StoreLanes<V>(p + k * rs, ms, y); });
    }
}

// For m = mb .. me - 1 (two per step), on the block x[a][b] = data[m ms + a vs
// + b rs]: y[0][b] = x[b][0] + x[b][1] and y[1][b] = (x[b][0] - x[b][1]) w_m,
// stored at the places of x[0][b] and x[1][b]. A vector holds x[0][b] and
// x[1][b], so the sums and differences come out transposed.
template <class V, bool Inverse>
VOTRACKING_FFT_INLINE void TransposeTwiddle2(float *data, const float *table, int rs, int vs, int mb, int me, int ms)
{
    using Vec = typename V::Vec;
    table += (mb / 2) * 4;
    for (int m = mb; m < me; m += 2, table += 4) {
        Vec c, s;
        V::LoadTwiddle(table, c, s);
        for (int lane = 0; lane < 2; ++lane) {
            float *p = data + (m + lane) * ms;
            const Vec a = V::Load2(p, p + vs);
            const Vec b = V::Load2(p + rs, p + rs + vs);
            const Vec wc = lane == 0 ? V::DupLo(c) : V::DupHi(c);
            const Vec ws = lane == 0 ? V::DupLo(s) : V::DupHi(s);
            const Vec sum = V::Add(a, b);
            const Vec diff = FftCodelet::MulTwiddle<V, Inverse>(V::Sub(a, b), wc, ws);
            V::Store2(p, p + vs, V::PairLo(sum, diff));
            V::Store2(p + rs, p + rs + vs, V::PairHi(sum, diff));
        }
    }
}

} // namespace FftKernel

// No-twiddle batches: (inReal, inImag, outReal, outImag, is, os, v, ivs, ovs).
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nfv_33(const float *ri, const float *, float *ro, float *, int is, int os, int v,
                                        int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 3, false>(ri, ro, is, os, v, ivs, ovs);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nbv_33(const float *, const float *ii, float *, float *io, int is, int os, int v,
                                        int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 3, true>(ii, io, is, os, v, ivs, ovs);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nfv_66(const float *ri, const float *, float *ro, float *, int is, int os, int v,
                                        int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 6, false>(ri, ro, is, os, v, ivs, ovs);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nbv_66(const float *, const float *ii, float *, float *io, int is, int os, int v,
                                        int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 6, true>(ii, io, is, os, v, ivs, ovs);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nfv_166(const float *ri, const float *, float *ro, float *, int is, int os, int v,
                                         int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 16, false>(ri, ro, is, os, v, ivs, ovs);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_nbv_166(const float *, const float *ii, float *, float *io, int is, int os, int v,
                                         int ivs, int ovs)
{
    FftKernel::NoTwiddleBatch<V, 16, true>(ii, io, is, os, v, ivs, ovs);
}

// In-place twiddle steps: (dataReal, dataImag, table, rs, mb, me, ms).
template <class V>
VOTRACKING_FFT_INLINE void qxfft_tfuv_88(float *ri, float *, const float *table, int rs, int mb, int me, int ms)
{
    FftKernel::TwiddleInPlace<V, 8, false>(ri, table, rs, mb, me, ms);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_tbuv_88(float *, float *ii, const float *table, int rs, int mb, int me, int ms)
{
    FftKernel::TwiddleInPlace<V, 8, true>(ii, table, rs, mb, me, ms);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_tfuv_22(float *ri, float *, const float *table, int rs, int mb, int me, int ms)
{
    FftKernel::TwiddleInPlace<V, 2, false>(ri, table, rs, mb, me, ms);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_tbuv_22(float *, float *ii, const float *table, int rs, int mb, int me, int ms)
{
    FftKernel::TwiddleInPlace<V, 2, true>(ii, table, rs, mb, me, ms);
}

// Transposing radix-2 steps: (dataReal, dataImag, table, rs, vs, mb, me, ms).
template <class V>
VOTRACKING_FFT_INLINE void qxfft_qfv_22(float *ri, float *, const float *table, int rs, int vs, int mb, int me, int ms)
{
    FftKernel::TransposeTwiddle2<V, false>(ri, table, rs, vs, mb, me, ms);
}
template <class V>
VOTRACKING_FFT_INLINE void qxfft_qbv_22(float *, float *ii, const float *table, int rs, int vs, int mb, int me, int ms)
{
    FftKernel::TransposeTwiddle2<V, true>(ii, table, rs, vs, mb, me, ms);
}

} // namespace Tracking

#endif // KCF_FFT_KERNELS_H
