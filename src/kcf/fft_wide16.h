// The 16 x 16 transform on four-complex vectors (SimdAvx): the same 16-point
// codelet as the two-complex forms, each lane doing what a lane of those
// does, on four rows or four columns per step instead of two.
#ifndef KCF_FFT_WIDE16_H
#define KCF_FFT_WIDE16_H

#include "kcf/fft_codelets.h"

namespace Tracking {
namespace FftWide16 {

constexpr int kRow = 32; // floats per row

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
} // namespace Tracking

#endif // KCF_FFT_WIDE16_H
