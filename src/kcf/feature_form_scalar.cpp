// The plain form of the feature kernels.
#include <algorithm>

#include "kcf/feature_kernels.h"
#include "kcf/fhog_pixel.h"
#include "utils/tk_utils.h"

namespace Tracking {
namespace {

constexpr int kBins = 18;
constexpr int kNormalisers = 4;
constexpr float kTruncation = 0.2F;

void YuvToRgb(const int16_t *y, const int16_t *u, const int16_t *v, int n, uint8_t *dst, int planeSize)
{
    for (int k = 0; k < n; ++k) {
        TkUtils::WriteYuv2Frame(TkUtils::YUV{y[k], u[k], v[k]}, dst, planeSize, k);
    }
}

void YuvPairs(const uint8_t *luma, const uint8_t *chroma, int64_t stride, int pairs, int16_t *y, int16_t *u, int16_t *v)
{
    for (int m = 0; m < pairs; ++m) {
        // Luma and chroma both advance two bytes per pair: two luma columns, but one interleaved
        // pair of chroma samples.
        YuvPairAt(luma + 2 * m, chroma + 2 * m, stride, y[m], u[m], v[m]);
    }
}

void GradientRow1(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    // The first and last columns are left out because a horizontal difference needs a neighbour on
    // both sides.
    fhog_pixel::PlainRow1(frame, buffer, y, 1, frame.width - 1);
}

void GradientRow3(const TrackerFrame &frame, const HogBuffer &buffer, int y)
{
    fhog_pixel::PlainRow3(frame, buffer, y, 1, frame.width - 1);
}

void NormaliseCell(const float *cell, const float *factors, float *out)
{
    for (int q = 0; q < kNormalisers; ++q) {
        for (int b = 0; b < kBins; ++b) {
            // Row q of out holds the 18 bins scaled by factor q. The cap applies after scaling: a
            // bin of 0.5 gives 0.15 under factor 0.3, but 0.2 under factor 1.
            out[q * kBins + b] = std::min(cell[b] * factors[q], kTruncation);
        }
    }
}

void ReduceCell(const float *v, float *out)
{
    for (int b = 0; b < kBins; ++b) {
        // The four normalised copies of a bin lie 18 floats apart. The additions run from the
        // first normaliser to the last; another order could round differently from the vector
        // forms.
        out[b] = 0.5F * (v[b] + v[kBins + b] + v[2 * kBins + b] + v[3 * kBins + b]);
    }
    for (int q = 0; q < kNormalisers; ++q) {
        float sum = 0.0F;
        for (int b = 0; b < kBins; ++b) {
            sum += v[q * kBins + b];
        }
        // The four texture values follow the 18 orientation values, so out needs room for 22
        // floats.
        out[kBins + q] = kTextureScale * sum;
    }
}

// A count of 0 writes nothing, which lets the NEON form pass on whatever its blocks of four leave
// over, even when that is no cell.
void CellEnergies(const float *cells, int count, float *energy)
{
    for (int c = 0; c < count; ++c) {
        const float *cell = cells + c * kBins;
        float sum = 0.0F;
        for (int b = 0; b < kBins; ++b) {
            sum += cell[b] * cell[b];
        }
        energy[c] = sum;
    }
}

} // namespace

const FeatureKernels &ScalarFeatureKernels()
{
    static const FeatureKernels kernels{"scalar",     YuvToRgb,      YuvPairs,   GradientRow1,
                                        GradientRow3, NormaliseCell, ReduceCell, CellEnergies};
    return kernels;
}

const FeatureKernels &DefaultFeatureKernels()
{
#if VOTRACKING_SIMD_SSE2
    return SseFeatureKernels();
#elif VOTRACKING_SIMD_NEON
    return NeonFeatureKernels();
#else
    return ScalarFeatureKernels();
#endif
}

} // namespace Tracking
