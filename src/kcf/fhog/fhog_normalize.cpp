// Block normalisation with truncation, and the reduction of the 72
// normalised values of a cell to 18 orientation and 4 texture features.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kcf/features/feature_kernels.h"
#include "kcf/fhog/fhog.h"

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

    kernels.cellEnergies(hogMap, side * side, partOfNorm);

    // Every block's factor serves four cells, so each is worked out once and
    // replaces the energy of its top-left cell: blocks are taken row by row,
    // and block (r, c) is the last to read that energy.
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            partOfNorm[r * side + c] = BlockFactor(partOfNorm, side, r, c);
        }
    }

    for (int i = 1; i <= n; ++i) {
        const float *upper = partOfNorm + (i - 1) * side;
        const float *lower = upper + side;
        for (int j = 1; j <= n; ++j) {
            const float factors[kNormalisers] = {lower[j], upper[j], lower[j - 1], upper[j - 1]};
            const float *cell = hogMap + (i * side + j) * kBins;
            float *out = normMap + ((i - 1) * n + (j - 1)) * kNormValues;
            kernels.normaliseCell(cell, factors, out);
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
