// Gaussian kernel correlation of two feature sets through the 2-D FFT.
#include "kcf/gaussian_kernel.h"

#include <cmath>

#include "kcf/fft.h"

namespace Tracking {
namespace {
constexpr int kForward = -1;
constexpr int kInverse = 1;

void PackPlanes(const float *set, int32_t first, const GaussianKernelGrid &grid, float *work)
{
    // Two real planes become one complex grid: the first as real parts, the
    // second (zeros when the set has an odd count) as imaginary parts.
    const int32_t cells = grid.sizeX * grid.sizeY;
    const float *re = set + 2 * first * cells;
    const float *im = first + 1 < grid.channels ? re + 2 * cells : nullptr;
    for (int32_t i = 0; i < cells; ++i) {
        work[2 * i] = re[2 * i];
        work[2 * i + 1] = im != nullptr ? im[2 * i] : 0.0F;
    }
}

// The summed cross-power spectrum is Hermitian (the correlation is real), so
// each bin u is computed once, by bin(u, m, sr, si), together with its mirror
// m = -u. Rows are walked in mirror pairs, so no bin is visited only to be
// skipped; a row that is its own mirror (0, and sizeY / 2) does its columns
// up to their mirror.
template <class Bin> inline void AccumulateHermitian(const GaussianKernelGrid &grid, float *cross, Bin bin)
{
    const auto add = [&](int32_t u, int32_t m) {
        float sr;
        float si;
        bin(u, m, sr, si);
        cross[2 * u] += sr;
        cross[2 * u + 1] += si;
        if (m != u) {
            cross[2 * m] += sr;
            cross[2 * m + 1] -= si;
        }
    };
    for (int32_t row = 0; 2 * row <= grid.sizeY; ++row) {
        const int32_t mirrorRow = row == 0 ? 0 : grid.sizeY - row;
        const int32_t u0 = row * grid.sizeX;
        const int32_t m0 = mirrorRow * grid.sizeX;
        const int32_t cols = mirrorRow == row ? grid.sizeX / 2 + 1 : grid.sizeX;
        add(u0, m0);
        for (int32_t col = 1; col < cols; ++col) {
            add(u0 + col, m0 + grid.sizeX - col);
        }
    }
}

// b's plane spectra come from bSpectra when it is given, else from b.
void KernelSpectrum(const float *a, const float *b, const float *bSpectra, float normA, float normB,
                    const GaussianKernelGrid &grid, const GaussianKernelScratch &s, float *kernelFreq)
{
    // The cross-correlation summed over channels is the inverse transform of
    // the summed cross-power spectra, so one inverse transform serves all
    // channels. Feature planes are real, so two of them share one forward
    // transform Z = P + iQ, split again through P(u) = (Z(u) + conj Z(-u)) / 2
    // and Q(u) = (Z(u) - conj Z(-u)) / 2i. The sum is built in kernelFreq,
    // which receives the kernel spectrum at the end.
    const int32_t cells = grid.sizeX * grid.sizeY;
    float *cross = kernelFreq;
    for (int32_t i = 0; i < 2 * cells; ++i) {
        cross[i] = 0.0F;
    }
    const bool self = bSpectra == nullptr && a == b;
    for (int32_t k = 0; k < grid.channels; k += 2) {
        PackPlanes(a, k, grid, s.work);
        FFTApply2d(s.work, s.work + 1, s.specA, s.specA + 1, grid.fftSize, kForward);
        const float *specB = s.specB;
        if (bSpectra != nullptr) {
            specB = bSpectra + k * cells;
        } else if (!self) {
            PackPlanes(b, k, grid, s.work);
            FFTApply2d(s.work, s.work + 1, s.specB, s.specB + 1, grid.fftSize, kForward);
        }
        if (self) {
            AccumulateHermitian(grid, cross, [&](int32_t u, int32_t m, float &sr, float &si) {
                const float zr = s.specA[2 * u];
                const float zi = s.specA[2 * u + 1];
                const float wr = s.specA[2 * m];
                const float wi = s.specA[2 * m + 1];
                // |P|^2 + |Q|^2 = (|Z(u)|^2 + |Z(-u)|^2) / 2.
                sr = 0.5F * (zr * zr + zi * zi + wr * wr + wi * wi);
                si = 0.0F;
            });
        } else {
            AccumulateHermitian(grid, cross, [&](int32_t u, int32_t m, float &sr, float &si) {
                const float zr = s.specA[2 * u];
                const float zi = s.specA[2 * u + 1];
                const float wr = s.specA[2 * m];
                const float wi = s.specA[2 * m + 1];
                const float pr = 0.5F * (zr + wr);
                const float pi = 0.5F * (zi - wi);
                const float qr = 0.5F * (zi + wi);
                const float qi = 0.5F * (wr - zr);
                const float yr = specB[2 * u];
                const float yi = specB[2 * u + 1];
                const float vr = specB[2 * m];
                const float vi = specB[2 * m + 1];
                const float mr = 0.5F * (yr + vr);
                const float mi = 0.5F * (yi - vi);
                const float nr = 0.5F * (yi + vi);
                const float ni = 0.5F * (vr - yr);
                // P conj(M) + Q conj(N).
                sr = pr * mr + pi * mi + qr * nr + qi * ni;
                si = pi * mr - pr * mi + qi * nr - qr * ni;
            });
        }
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
        PackPlanes(set, k, grid, work);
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
