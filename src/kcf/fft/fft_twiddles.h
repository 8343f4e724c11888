// Constant twiddle tables of the fixed-size transforms.
#ifndef KCF_FFT_TWIDDLES_H
#define KCF_FFT_TWIDDLES_H

namespace Tracking {

// Laid out for two-lane vectors: for each pair of columns (m, m+1) and each
// butterfly leg j = 1.., the four floats cos(m), cos(m+1), sin(m), sin(m+1) of
// the leg's angle. Forward kernels multiply by cos - i sin, inverse ones by
// cos + i sin.
struct FftTwiddles {
    // 24-point rows, radix-8 step: 2 pi j m / 24, m = 0..3, j = 1..7. Column 3
    // only feeds the lane that is thrown away when the odd column is done.
    float radix8[56];
    // 24-point columns, last step: 2 pi m / 24, m = 0..11.
    float radix2[24];
    // 12-point halves of the columns, first step: 2 pi m / 12, m = 0..5.
    float transpose2[12];
};

// Built on first use, then shared; no trigonometry after that.
const FftTwiddles &GetFftTwiddles();

} // namespace Tracking

#endif // KCF_FFT_TWIDDLES_H
