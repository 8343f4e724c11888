// Gaussian kernel correlation of two feature sets through the 2-D FFT.
#include "kcf/correlation/gaussian_kernel.h"

#include <cmath>

#include "kcf/correlation/correlation_kernels.h"
#include "kcf/fft/fft.h"

namespace Tracking {
namespace {
constexpr int kForward = -1;
constexpr int kInverse = 1;

void PackPlanes(const CorrelationKernels &kernels, const float *set, int32_t first, const GaussianKernelGrid &grid,
                float *work)
{
    // Two real planes become one complex grid: the first as real parts, the
    // second (zeros when the set has an odd count) as imaginary parts.
    const int32_t cells = grid.sizeX * grid.sizeY;
    const float *re = set + 2 * first * cells;
    const float *im = first + 1 < grid.channels ? re + 2 * cells : nullptr;
    kernels.packPlanes(re, im, cells, work);
}

// The summed cross-power spectrum is Hermitian (the correlation is real), so
// each bin u is computed once together with its mirror m = -u: bin(u, m) for
// a single bin (m may equal u), run(u0, m0, count) for the bins u0 + j with
// mirrors m0 - j. Rows are walked in mirror pairs, so no bin is visited only
// to be skipped; a row that is its own mirror (0, and sizeY / 2) does its
// columns up to their mirror.
template <class Bin, class Run> inline void WalkHermitian(const GaussianKernelGrid &grid, Bin bin, Run run)
{
    for (int32_t row = 0; 2 * row <= grid.sizeY; ++row) {
        const int32_t mirrorRow = row == 0 ? 0 : grid.sizeY - row;
        const int32_t u0 = row * grid.sizeX;
        const int32_t m0 = mirrorRow * grid.sizeX;
        bin(u0, m0);
        if (mirrorRow != row) {
            run(u0 + 1, m0 + grid.sizeX - 1, grid.sizeX - 1);
            continue;
        }
        // Columns 1 .. (sizeX - 1) / 2 meet their mirrors in the upper half;
        // an even row's middle column is its own mirror.
        run(u0 + 1, m0 + grid.sizeX - 1, (grid.sizeX - 1) / 2);
        if (grid.sizeX % 2 == 0) {
            bin(u0 + grid.sizeX / 2, u0 + grid.sizeX / 2);
        }
    }
}

// b's plane spectra come from bSpectra when it is given, else from b.
void KernelSpectrum(const float *a, const float *b, const float *bSpectra, float normA, float normB,
                    const GaussianKernelGrid &grid, const GaussianKernelScratch &s, float *kernelFreq)
{
    // The cross-correlation summed over channels is the inverse transform of
    // the summed cross-power spectra, so one inverse transform serves all
    // channels. The sum is built in kernelFreq as a plane of real parts and
    // one of imaginary parts, interleaved into work for the inverse
    // transform; kernelFreq receives the kernel spectrum at the end.
    const CorrelationKernels &kernels = DefaultCorrelationKernels();
    const int32_t cells = grid.sizeX * grid.sizeY;
    float *sumRe = kernelFreq;
    float *sumIm = kernelFreq + cells;
    for (int32_t i = 0; i < 2 * cells; ++i) {
        kernelFreq[i] = 0.0F;
    }
    const bool self = bSpectra == nullptr && a == b;
    for (int32_t k = 0; k < grid.channels; k += 2) {
        PackPlanes(kernels, a, k, grid, s.work);
        FFTApply2d(s.work, s.work + 1, s.specA, s.specA + 1, grid.fftSize, kForward);
        const float *z = s.specA;
        if (self) {
            WalkHermitian(
                grid, [&](int32_t u, int32_t m) { AddSelfBin(z, u, m, sumRe); },
                [&](int32_t u0, int32_t m0, int32_t count) { kernels.selfRun(z, u0, m0, count, sumRe); });
            continue;
        }
        const float *y = s.specB;
        if (bSpectra != nullptr) {
            y = bSpectra + k * cells;
        } else {
            PackPlanes(kernels, b, k, grid, s.work);
            FFTApply2d(s.work, s.work + 1, s.specB, s.specB + 1, grid.fftSize, kForward);
        }
        WalkHermitian(
            grid, [&](int32_t u, int32_t m) { AddCrossBin(z, y, u, m, sumRe, sumIm); },
            [&](int32_t u0, int32_t m0, int32_t count) { kernels.crossRun(z, y, u0, m0, count, sumRe, sumIm); });
    }
    float *cross = s.work;
    for (int32_t i = 0; i < cells; ++i) {
        cross[2 * i] = sumRe[i];
        cross[2 * i + 1] = sumIm[i];
    }
    FFTApply2d(cross + 1, cross, s.specA + 1, s.specA, grid.fftSize, kInverse);

    const float n = static_cast<float>(cells);
    const float count = static_cast<float>(cells * grid.channels);
    const float sigma2 = grid.sigma * grid.sigma;
    for (int32_t i = 0; i < cells; ++i) {
        s.corrSum[i] = s.specA[2 * i] / n;
        const float d = (normA + normB - 2.0F * s.corrSum[i]) / count;
        s.work[2 * i] = d <= 0.0F ? 1.0F : expf(-d / sigma2);
        s.work[2 * i + 1] = 0.0F;
    }
    FFTApply2d(s.work, s.work + 1, kernelFreq, kernelFreq + 1, grid.fftSize, kForward);
}
} // namespace

void GaussianKernelSpectrum(const float *a, const float *b, float normA, float normB, const GaussianKernelGrid &grid,
                            const GaussianKernelScratch &scratch, float *kernelFreq)
{
    KernelSpectrum(a, b, nullptr, normA, normB, grid, scratch, kernelFreq);
}

int32_t GaussianKernelPlaneGrids(const GaussianKernelGrid &grid)
{
    return (grid.channels + 1) / 2;
}

void GaussianKernelPlaneSpectra(const float *set, const GaussianKernelGrid &grid, float *work, float *spectra)
{
    const int32_t cells = grid.sizeX * grid.sizeY;
    for (int32_t k = 0; k < grid.channels; k += 2) {
        float *spectrum = spectra + k * cells;
        PackPlanes(DefaultCorrelationKernels(), set, k, grid, work);
        FFTApply2d(work, work + 1, spectrum, spectrum + 1, grid.fftSize, kForward);
    }
}

void GaussianKernelSpectrumOfSpectra(const float *a, const float *bSpectra, float normA, float normB,
                                     const GaussianKernelGrid &grid, const GaussianKernelScratch &scratch,
                                     float *kernelFreq)
{
    KernelSpectrum(a, nullptr, bSpectra, normA, normB, grid, scratch, kernelFreq);
}

} // namespace Tracking
