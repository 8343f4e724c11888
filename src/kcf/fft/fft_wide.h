// Transforms on four-complex vectors (SimdAvx): the codelets and steps of the
// two-complex forms, each lane doing exactly what a lane of those does, on
// four rows or four columns at a time instead of two.
#ifndef KCF_FFT_WIDE_H
#define KCF_FFT_WIDE_H

#include "kcf/fft/fft_codelets.h"
#include "kcf/fft/fft_twiddles.h"

namespace Tracking {
namespace FftWide16 {

constexpr int kRow = 32; // floats per row of a 16 x 16 grid

// 16-point DFTs of rows r..r+3, in to out. Each vector holds one sample of
// the four rows, gathered from and scattered back to row order two samples
// at a time; the codelet asks for sample j before j + 1 and gives bin k
// before k + 1, so each pair moves as soon as it can.
template <class W, bool Inverse> VOTRACKING_FFT_INLINE void Rows(const float *in, float *out)
{
    using Vec = typename W::Vec;
    Vec x[16];
    Vec y[16];
    FftCodelet::Dft16<W, Inverse>(
        [&](int j) {
            if (j % 2 == 0) {
                W::LoadRows(in + 2 * j, kRow, x[j], x[j + 1]);
            }
            return x[j];
        },
        [&](int k, Vec v) {
            y[k] = v;
            if (k % 2 == 1) {
                W::StoreRows(out + 2 * (k - 1), kRow, y[k - 1], v);
            }
        });
}

// 16-point DFTs of columns c..c+3 in place.
template <class W, bool Inverse> VOTRACKING_FFT_INLINE void Columns(float *data)
{
    FftCodelet::Dft16<W, Inverse>([&](int j) { return W::Load(data + j * kRow); },
                                  [&](int k, typename W::Vec v) { W::Store(data + k * kRow, v); });
}

// The whole transform: rows into out, then the columns of out.
template <class W, bool Inverse> void Apply(const float *in, float *out)
{
    for (int r = 0; r < 16; r += 4) {
        Rows<W, Inverse>(in + r * kRow, out + r * kRow);
    }
    for (int c = 0; c < 16; c += 4) {
        Columns<W, Inverse>(out + 2 * c);
    }
}

} // namespace FftWide16

// The row pass of the 24 x 24 transform (FftDriver::RowPass24), one row at
// a time and in registers: the 3-point DFTs of samples t, t + 8, t + 16 for
// four t per vector, a transpose that puts bins 0..2 of one t in one vector
// (lane 3 a copy of bin 2, thrown away, as the two-lane pass does with
// column 2), and the radix-8 step on the three columns at once.
namespace FftWideRows24 {

constexpr int kRow = 48;        // floats per row of a 24 x 24 grid
constexpr int kLeg = 4;         // floats per twiddle table entry
constexpr int kPair = 7 * kLeg; // floats of a column pair's seven legs

template <class W, bool Inverse> void Apply(const float *in, float *out, const FftTwiddles &tw)
{
    using Vec = typename W::Vec;
    Vec c[7], s[7];
    for (int j = 0; j < 7; ++j) {
        W::LoadTwiddles(tw.radix8 + j * kLeg, tw.radix8 + kPair + j * kLeg, c[j], s[j]);
    }
    for (int row = 0; row < 24 * kRow; row += kRow) {
        const float *src = in + row;
        float *dst = out + row;
        Vec x[8];
        for (int g = 0; g < 2; ++g) {
            Vec y[3];
            FftCodelet::Dft3<W, Inverse>([&](int j) { return W::Load(src + 8 * g + 16 * j); },
                                         [&](int k, Vec v) { y[k] = v; });
            Vec spare = y[2];
            W::Transpose4(y[0], y[1], y[2], spare);
            x[4 * g] = y[0];
            x[4 * g + 1] = y[1];
            x[4 * g + 2] = y[2];
            x[4 * g + 3] = spare;
        }
        FftCodelet::Dft8<W, Inverse>(
            [&](int j) { return j == 0 ? x[0] : FftCodelet::MulTwiddle<W, Inverse>(x[j], c[j - 1], s[j - 1]); },
            [&](int k, Vec v) { W::StoreLow3(dst + 6 * k, v); });
    }
}

} // namespace FftWideRows24

// The column pass of the 24 x 24 transform (FftDriver::ColumnPass24), its
// vectors holding four neighbouring columns of one row rather than two rows
// of one column: every twiddle belongs to a row, so it is broadcast to the
// four columns, and every access is a whole vector.
namespace FftWideColumns24 {

constexpr int kRow = 48; // floats per row of a 24 x 24 grid
constexpr int kHalf = 12 * kRow;
constexpr int kGroup = 8; // floats of four columns

// Twiddle m of a table laid out for two-lane vectors (FftTwiddles), in every
// lane.
template <class W>
VOTRACKING_FFT_INLINE void RowTwiddle(const float *table, int m, typename W::Vec &c, typename W::Vec &s)
{
    const float *entry = table + (m / 2) * 4 + m % 2;
    c = W::Splat(entry[0]);
    s = W::Splat(entry[2]);
}

// Radix-2 decimation in frequency into the 12-point halves, each half
// interleaved with its partner: rows 2m, 2m + 1, 2m + 12, 2m + 13 become
// x[2m] + x[2m+12], (x[2m] - x[2m+12]) w12^m, x[2m+1] + x[2m+13] and
// (x[2m+1] - x[2m+13]) w12^m.
template <class W, bool Inverse> VOTRACKING_FFT_INLINE void SplitHalves(float *data, const float *table)
{
    using Vec = typename W::Vec;
    for (int m = 0; m < 6; ++m) {
        Vec c, s;
        RowTwiddle<W>(table, m, c, s);
        float *p = data + 2 * m * kRow;
        const Vec a0 = W::Load(p);
        const Vec a1 = W::Load(p + kRow);
        const Vec b0 = W::Load(p + kHalf);
        const Vec b1 = W::Load(p + kHalf + kRow);
        W::Store(p, W::Add(a0, b0));
        W::Store(p + kRow, FftCodelet::MulTwiddle<W, Inverse>(W::Sub(a0, b0), c, s));
        W::Store(p + kHalf, W::Add(a1, b1));
        W::Store(p + kHalf + kRow, FftCodelet::MulTwiddle<W, Inverse>(W::Sub(a1, b1), c, s));
    }
}

// 6-point DFTs over every other row of each half.
template <class W, bool Inverse> VOTRACKING_FFT_INLINE void Dft6s(float *data)
{
    for (int first = 0; first < 24 * kRow; first += kHalf) {
        for (int row = first; row < first + 2 * kRow; row += kRow) {
            float *p = data + row;
            FftCodelet::Dft6<W, Inverse>([&](int j) { return W::Load(p + j * 2 * kRow); },
                                         [&](int k, typename W::Vec v) { W::Store(p + k * 2 * kRow, v); });
        }
    }
}

// The closing radix-2 step: rows m and m + 12 from x[m] and x[m+12] w24^m.
template <class W, bool Inverse> VOTRACKING_FFT_INLINE void JoinHalves(float *data, const float *table)
{
    using Vec = typename W::Vec;
    for (int m = 0; m < 12; ++m) {
        Vec c, s;
        RowTwiddle<W>(table, m, c, s);
        float *p = data + m * kRow;
        FftCodelet::Dft2<W, Inverse>(
            [&](int j) {
                const Vec x = W::Load(p + j * kHalf);
                return j == 0 ? x : FftCodelet::MulTwiddle<W, Inverse>(x, c, s);
            },
            [&](int k, Vec v) { W::Store(p + k * kHalf, v); });
    }
}

// Step by step over all columns, as the two-lane pass goes.
template <class W, bool Inverse> void Apply(float *data, const FftTwiddles &tw)
{
    for (int col = 0; col < kRow; col += kGroup) {
        SplitHalves<W, Inverse>(data + col, tw.transpose2);
    }
    for (int col = 0; col < kRow; col += kGroup) {
        Dft6s<W, Inverse>(data + col);
    }
    for (int col = 0; col < kRow; col += kGroup) {
        JoinHalves<W, Inverse>(data + col, tw.radix2);
    }
}

} // namespace FftWideColumns24
} // namespace Tracking

#endif // KCF_FFT_WIDE_H
