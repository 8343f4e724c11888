// Gaussian kernel correlation of two real 22-channel feature sets on the
// 24 x 24 grid, returned as its spectrum. Shared by the tracker and by the
// host-side software accelerator, so both compute the same bits.
#ifndef KCF_GAUSSIAN_KERNEL_H
#define KCF_GAUSSIAN_KERNEL_H

#include <cstdint>

namespace Tracking {

struct GaussianKernelGrid {
    int32_t sizeX;
    int32_t sizeY;
    int32_t channels;
    int32_t fftSize;
    float sigma;
};

// Scratch of one grid each (interleaved pairs), except corrSum: sizeX x sizeY floats.
struct GaussianKernelScratch {
    float *specA;
    float *specB;
    float *work;
    float *corrSum;
};

// a and b are channel-planar sets of interleaved (re, im) maps whose
// imaginary parts are 0; normA and normB their sums of squares. Passing the
// same set twice takes the cheaper self-correlation path. kernelFreq
// receives the spectrum of the kernel map; at offset (dy, dx) that map holds
// the Gaussian of the distance between a shifted cyclically by (dy, dx) and b.
void GaussianKernelSpectrum(const float *a, const float *b, float normA, float normB, const GaussianKernelGrid &grid,
                            const GaussianKernelScratch &scratch, float *kernelFreq);

// The forward transforms GaussianKernelSpectrum makes of a set, one grid
// (interleaved pairs) per two channels, for a set that is correlated with
// many others before it changes: the tracker's model, once per training
// instead of once per trial window.
int32_t GaussianKernelPlaneGrids(const GaussianKernelGrid &grid);
void GaussianKernelPlaneSpectra(const float *set, const GaussianKernelGrid &grid, float *work, float *spectra);

// GaussianKernelSpectrum with b given by its plane spectra; the same bits.
void GaussianKernelSpectrumOfSpectra(const float *a, const float *bSpectra, float normA, float normB,
                                     const GaussianKernelGrid &grid, const GaussianKernelScratch &scratch,
                                     float *kernelFreq);

} // namespace Tracking

#endif // KCF_GAUSSIAN_KERNEL_H
