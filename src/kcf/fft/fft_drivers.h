// Two-dimensional drivers of the fixed-size transforms, built on the kernel
// family for one vector vocabulary V. Grids are row-major interleaved
// (re, im) floats; all strides below are in floats.
#ifndef KCF_FFT_DRIVERS_H
#define KCF_FFT_DRIVERS_H

#include "kcf/fft/fft_kernels.h"
#include "kcf/fft/fft_twiddles.h"

namespace Tracking {
namespace FftDriver {

constexpr int kRow24 = 48; // floats per row of a 24 x 24 grid
constexpr int kRow16 = 32; // floats per row of a 16 x 16 grid
constexpr int kHalf24 = 12 * kRow24;

// 24-point DFT of each row, input to output: 3-point DFTs of the samples
// k, k + 8, k + 16 into out[3k..3k+2], then the radix-8 step on the three
// columns of that 8 x 3 block. The block has three columns and the kernel
// does two at a time, so column 2 is done alone with column stride 0.
template <class V, bool Inverse>
inline void RowPass24(const float *ri, const float *ii, float *ro, float *io, const FftTwiddles &tw)
{
    // All rows' 3-point step first: the radix-8 step reads whole vectors that
    // the 3-point step wrote as halves, and by the time it comes back to a
    // row those stores have left the store buffer.
    for (int row = 0; row < 24 * kRow24; row += kRow24) {
        if constexpr (Inverse) {
            qxfft_nbv_33<V>(ri + row, ii + row, ro + row, io + row, 16, 2, 8, 2, 6);
        } else {
            qxfft_nfv_33<V>(ri + row, ii + row, ro + row, io + row, 16, 2, 8, 2, 6);
        }
    }
    for (int row = 0; row < 24 * kRow24; row += kRow24) {
        if constexpr (Inverse) {
            qxfft_tbuv_88<V>(ro + row, io + row, tw.radix8, 6, 0, 2, 2);
            qxfft_tbuv_88<V>(ro + row + 4, io + row + 4, tw.radix8, 6, 2, 4, 0);
        } else {
            qxfft_tfuv_88<V>(ro + row, io + row, tw.radix8, 6, 0, 2, 2);
            qxfft_tfuv_88<V>(ro + row + 4, io + row + 4, tw.radix8, 6, 2, 4, 0);
        }
    }
}

// 24-point DFT of each column in place, the two lanes on neighbouring rows:
// radix-2 decimation in frequency into the 12-point transforms of the even
// (rows 0..11) and odd (rows 12..23) samples, their 6-point DFTs over every
// other row, and the closing radix-2 twiddle step.
template <class V, bool Inverse> inline void ColumnPass24(float *re, float *im, const FftTwiddles &tw)
{
    // Step by step over all columns rather than column by column, so that a
    // step never waits on the stores of the one before it.
    for (int col = 0; col < kRow24; col += 2) {
        if constexpr (Inverse) {
            qxfft_qbv_22<V>(re + col, im + col, tw.transpose2, kHalf24, kRow24, 0, 6, 2 * kRow24);
        } else {
            qxfft_qfv_22<V>(re + col, im + col, tw.transpose2, kHalf24, kRow24, 0, 6, 2 * kRow24);
        }
    }
    for (int col = 0; col < kRow24; col += 2) {
        for (int half = col; half < 24 * kRow24; half += kHalf24) {
            if constexpr (Inverse) {
                qxfft_nbv_66<V>(re + half, im + half, re + half, im + half, 2 * kRow24, 2 * kRow24, 2, kRow24, kRow24);
            } else {
                qxfft_nfv_66<V>(re + half, im + half, re + half, im + half, 2 * kRow24, 2 * kRow24, 2, kRow24, kRow24);
            }
        }
    }
    for (int col = 0; col < kRow24; col += 2) {
        if constexpr (Inverse) {
            qxfft_tbuv_22<V>(re + col, im + col, tw.radix2, kHalf24, 0, 12, kRow24);
        } else {
            qxfft_tfuv_22<V>(re + col, im + col, tw.radix2, kHalf24, 0, 12, kRow24);
        }
    }
}

} // namespace FftDriver

template <class V> void fft2d_cld2_apply(float *re, float *im)
{
    FftDriver::ColumnPass24<V, false>(re, im, GetFftTwiddles());
}

template <class V> void ifft2d_cld2_apply(float *re, float *im)
{
    FftDriver::ColumnPass24<V, true>(re, im, GetFftTwiddles());
}

template <class V> void fft2d_apply_24(const float *ri, const float *ii, float *ro, float *io)
{
    FftDriver::RowPass24<V, false>(ri, ii, ro, io, GetFftTwiddles());
    fft2d_cld2_apply<V>(ro, io);
}

template <class V> void ifft2d_apply_24(const float *ri, const float *ii, float *ro, float *io)
{
    FftDriver::RowPass24<V, true>(ri, ii, ro, io, GetFftTwiddles());
    ifft2d_cld2_apply<V>(ro, io);
}

// The whole entry point for one vocabulary; see FFTApply2d.
template <class V> void FftApply2dWith(float *ri, float *ii, float *ro, float *io, int size, int direction)
{
    using FftDriver::kRow16;
    if (size == 24 && direction == -1) {
        fft2d_apply_24<V>(ri, ii, ro, io);
    } else if (size == 24 && direction == 1) {
        ifft2d_apply_24<V>(ri, ii, ro, io);
    } else if (size == 16 && direction == -1) {
        qxfft_nfv_166<V>(ri, ii, ro, io, 2, 2, 16, kRow16, kRow16);
        qxfft_nfv_166<V>(ro, io, ro, io, kRow16, kRow16, 16, 2, 2);
    } else if (size == 16 && direction == 1) {
        qxfft_nbv_166<V>(ri, ii, ro, io, 2, 2, 16, kRow16, kRow16);
        qxfft_nbv_166<V>(ro, io, ro, io, kRow16, kRow16, 16, 2, 2);
    }
}

} // namespace Tracking

#endif // KCF_FFT_DRIVERS_H
