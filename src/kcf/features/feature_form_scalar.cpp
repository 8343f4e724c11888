// The plain form of the feature kernels.
#include <algorithm>
#include <cstddef>

#include "kcf/features/feature_kernels.h"
#include "kcf/fhog/fhog_pixel.h"
#include "utils/tk_utils.h"

namespace Tracking {
namespace {

// Supplies the plain, one-element-at-a-time form of the feature kernels and picks the form a build
// uses by default. The kernels cover the path from YUV samples to RGB planes, gradient rows, cell
// histograms, cell energies, and normalised then reduced cell features. They keep no state and
// write only through the pointers they are given. The SSE2 form falls back on this table for input
// its block loop does not finish.
constexpr int kBins = 18;
constexpr int kNormalisers = 4;
constexpr float kTruncation = 0.2F;
constexpr int kCellSize = 4;

void YuvToRgb(const int16_t *y, const int16_t *u, const int16_t *v, int n, uint8_t *dst, int planeSize)
{
    for (int k = 0; k < n; ++k) {
        TkUtils::WriteYuv2Frame(TkUtils::YUV{y[k], u[k], v[k]}, dst, planeSize, k);
    }
}

void YuvPickToRgb(const int16_t *y, const int16_t *u, const int16_t *v, const std::ptrdiff_t *pick, int n, uint8_t *dst,
                  int planeSize)
{
    // Here n counts outputs, not source samples: with pick = {0, 2, 4}, pixels 0, 1 and 2 come
    // from samples 0, 2 and 4.
    for (int k = 0; k < n; ++k) {
        const std::ptrdiff_t m = pick[k];
        TkUtils::WriteYuv2Frame(TkUtils::YUV{y[m], u[m], v[m]}, dst, planeSize, k);
    }
}

void YuvPairs(const uint8_t *luma, const uint8_t *chroma, int64_t stride, int pairs, int16_t *y, int16_t *u, int16_t *v)
{
    for (int m = 0; m < pairs; ++m) {
        // Both rows advance two bytes per pair, as chroma interleaves its two components; pair 3
        // starts at byte 6 of each.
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
            // Capped after scaling: a bin of 0.5 with factor 0.5 gives 0.25 and is stored as 0.2.
            out[q * kBins + b] = std::min(cell[b] * factors[q], kTruncation);
        }
    }
}

void ReduceCell(const float *v, float *out)
{
    for (int b = 0; b < kBins; ++b) {
        // Keep this order of additions; the SSE2 form repeats it so that rounding agrees bit for
        // bit.
        out[b] = 0.5F * (v[b] + v[kBins + b] + v[2 * kBins + b] + v[3 * kBins + b]);
    }
    for (int q = 0; q < kNormalisers; ++q) {
        float sum = 0.0F;
        for (int b = 0; b < kBins; ++b) {
            sum += v[q * kBins + b];
        }
        out[kBins + q] = kTextureScale * sum;
    }
}

void SpreadInteriorRow(const SpreadRow4 &row)
{
    const float wy0 = row.wy0;
    const float wy1 = row.wy1;
    // The bins of the pixel's own cell column (A) and of the one it leans
    // towards (B), in its own cell row and the next; the bin is a pointer
    // offset, so each update is one indexed access.
    auto pixel = [&](int x, int jj, float *ownA, float *nextA, float *ownB, float *nextB) {
        const float r = row.magnitude[x];
        const std::ptrdiff_t o = row.orientation[x];
        const float r0 = r * wy0;
        const float r1 = r * wy1;
        const float wx0 = row.wx[2 * jj];
        const float wx1 = row.wx[2 * jj + 1];
        ownA[o] += r0 * wx0;
        nextA[o] += r1 * wx0;
        ownB[o] += r0 * wx1;
        nextB[o] += r1 * wx1;
    };
    // Groups start two pixels into a cell: xBegin = 2 gives cell column 0, and pixels 2 to 5
    // straddle columns 0 and 1. The range must hold whole groups of four.
    float *ownLeft = row.own + (row.xBegin / kCellSize) * kBins;
    float *nextLeft = row.next + (row.xBegin / kCellSize) * kBins;
    for (int x = row.xBegin; x < row.xEnd; x += kCellSize, ownLeft += kBins, nextLeft += kBins) {
        float *const ownRight = ownLeft + kBins;
        float *const nextRight = nextLeft + kBins;
        pixel(x, 2, ownLeft, nextLeft, ownRight, nextRight);
        pixel(x + 1, 3, ownLeft, nextLeft, ownRight, nextRight);
        // The last two pixels already lie in the right cell, so own and neighbour columns swap.
        pixel(x + 2, 0, ownRight, nextRight, ownLeft, nextLeft);
        pixel(x + 3, 1, ownRight, nextRight, ownLeft, nextLeft);
    }
}

void CellEnergies(const float *cells, int count, float *energy)
{
    // A count of zero writes nothing, which the SSE2 form relies on when no cells are left over.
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
    static const FeatureKernels kernels{"scalar",     YuvToRgb,          YuvPickToRgb,  YuvPairs,   GradientRow1,
                                        GradientRow3, SpreadInteriorRow, NormaliseCell, ReduceCell, CellEnergies};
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
