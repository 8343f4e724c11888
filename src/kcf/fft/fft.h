// Unscaled 2-D complex FFT of 24 x 24 and 16 x 16 interleaved grids.
#ifndef KCF_FFT_H
#define KCF_FFT_H

namespace Tracking {

// Grids are row-major (re, im) float pairs. A forward transform (direction -1)
// reads through inReal and writes through outReal; an inverse one (+1) reads
// through inImag and writes through outImag, so callers pass
// (in, in + 1, out, out + 1) forward and (in + 1, in, out + 1, out) inverse.
// Any other size or direction leaves the output untouched.
void FFTApply2d(float *inReal, float *inImag, float *outReal, float *outImag, int size, int direction);

} // namespace Tracking

#endif // KCF_FFT_H
