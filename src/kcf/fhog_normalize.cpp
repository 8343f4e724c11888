// Block normalisation with truncation, and the reduction of the 72
// normalised values of a cell to 18 orientation and 4 texture features.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kcf/feature_kernels.h"
#include "kcf/fhog.h"

namespace Tracking {
namespace {

constexpr int kBins = 18;
constexpr int kNormalisers = 4;
constexpr int kNormValues = kBins * kNormalisers;    // 72
constexpr int kReducedValues = kBins + kNormalisers; // 22
constexpr int kCellSize = 4;

// Factor of the 2 x 2 block of cells whose top-left cell is (r, c). The four
// energies are always summed in the same order, so a factor shared by
// neighbouring cells is the same number whichever cell computes it.
inline float BlockFactor(const float *energy, int side, int r, int c)
{
    const float *top = energy + r * side + c;
    const float *bottom = top + side;
    const float sum = top[0] + top[1] + bottom[0] + bottom[1];
    return 1.0F / (std::sqrt(sum) + FLT_EPSILON);
}

} // namespace

void NormalizeAndTruncateAcc2(int templateSize, const float *hogMap, float *partOfNorm, float *normMap)
{
    NormalizeAndTruncateWith(DefaultFeatureKernels(), templateSize, hogMap, partOfNorm, normMap);
}

void NormalizeAndTruncateWith(const FeatureKernels &kernels, int templateSize, const float *hogMap, float *partOfNorm,
                              float *normMap)
{
    const int n = templateSize / kCellSize;
    if (n < 1 || hogMap == nullptr || partOfNorm == nullptr || normMap == nullptr) {
        return;
    }
    const int side = n + 2;

    for (int c = 0; c < side * side; ++c) {
        const float *cell = hogMap + c * kBins;
        float energy = 0.0F;
        for (int b = 0; b < kBins; ++b) {
            energy += cell[b] * cell[b];
        }
        partOfNorm[c] = energy;
    }

    for (int i = 1; i <= n; ++i) {
        // A cell's right-hand blocks are the next cell's left-hand ones.
        float left = BlockFactor(partOfNorm, side, i, 0);
        float upperLeft = BlockFactor(partOfNorm, side, i - 1, 0);
        for (int j = 1; j <= n; ++j) {
            const float right = BlockFactor(partOfNorm, side, i, j);
            const float upperRight = BlockFactor(partOfNorm, side, i - 1, j);
            const float factors[kNormalisers] = {right, upperRight, left, upperLeft};
            const float *cell = hogMap + (i * side + j) * kBins;
            float *out = normMap + ((i - 1) * n + (j - 1)) * kNormValues;
            kernels.normaliseCell(cell, factors, out);
            left = right;
            upperLeft = upperRight;
        }
    }
}

void PCAFeatureMaps(int templateSize, const float *normMap, float *reducedMap)
{
    PCAFeatureMapsWith(DefaultFeatureKernels(), templateSize, normMap, reducedMap);
}

void PCAFeatureMapsWith(const FeatureKernels &kernels, int templateSize, const float *normMap, float *reducedMap)
{
    const int n = templateSize / kCellSize;
    if (n < 1 || normMap == nullptr || reducedMap == nullptr) {
        return;
    }
    for (int c = 0; c < n * n; ++c) {
        kernels.reduceCell(normMap + c * kNormValues, reducedMap + c * kReducedValues);
    }
}

} // namespace Tracking
