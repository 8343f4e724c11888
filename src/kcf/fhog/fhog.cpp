// Gradients and the orientation histogram of one resampled window, with
// bilinear spreading of every pixel over the four nearest cells.
#include "kcf/fhog/fhog.h"
#include "kcf/features/feature_kernels.h"

#include <algorithm>
#include <cmath>

#include "vo_log.h"

namespace Tracking {
namespace {

constexpr int kBins = 18;
// The interpolation tables live on the stack; the tracker uses cells of 4.
constexpr int kMaxCellSize = 16;
constexpr int kAngleTableSize = 10;
constexpr int kTrackerCellSize = 4;

struct Spread {
    float *hogMap;
    const float *magnitude;
    const int32_t *orientation;
    int width; // pixel row stride
    int cellSize;
    int cellsX;
    int cellsY;
    const float *weight;
    const int *nearest;
};

// Adds pixel (x, y) to its own cell and to the neighbours it leans towards.
// The flags say whether the neighbour row or column can fall outside the map;
// interior pixels skip those tests.
// kCell is the cell size when fixed at compile time (divisions become
// shifts), 0 to take it from s.
template <int kCell, bool kCheckRow, bool kCheckCol> inline void SpreadPixel(const Spread &s, int y, int x)
{
    const int k = kCell > 0 ? kCell : s.cellSize;
    const int idx = y * s.width + x;
    const float r = s.magnitude[idx];
    const int o = s.orientation[idx];
    const int i = y / k;
    const int ii = y % k;
    const int j = x / k;
    const int jj = x % k;
    const int ni = i + s.nearest[ii];
    const int nj = j + s.nearest[jj];
    const float wy0 = s.weight[2 * ii];
    const float wy1 = s.weight[2 * ii + 1];
    const float wx0 = s.weight[2 * jj];
    const float wx1 = s.weight[2 * jj + 1];
    const bool rowIn = !kCheckRow || (ni >= 0 && ni < s.cellsY);
    const bool colIn = !kCheckCol || (nj >= 0 && nj < s.cellsX);

    s.hogMap[(i * s.cellsX + j) * kBins + o] += r * wy0 * wx0;
    if (rowIn) {
        s.hogMap[(ni * s.cellsX + j) * kBins + o] += r * wy1 * wx0;
    }
    if (colIn) {
        s.hogMap[(i * s.cellsX + nj) * kBins + o] += r * wy0 * wx1;
    }
    if (rowIn && colIn) {
        s.hogMap[(ni * s.cellsX + nj) * kBins + o] += r * wy1 * wx1;
    }
}

// The interior columns [xBegin, xEnd) of row y for cells of 4, xBegin one of
// 2, 6, 10, ... and the range a whole number of groups of four: pixels
// 4 m + 2 .. 4 m + 5 all lean on cell columns m and m + 1, so each group is
// spread with its columns and weights known. Each pixel adds what SpreadPixel
// adds, to the same bins in the same order.
void SpreadInteriorRow4(const FeatureKernels &kernels, const Spread &s, int y, int xBegin, int xEnd)
{
    const int i = y / kTrackerCellSize;
    const int ii = y % kTrackerCellSize;
    const SpreadRow4 row{s.magnitude + y * s.width,
                         s.orientation + y * s.width,
                         s.hogMap + i * s.cellsX * kBins,
                         s.hogMap + (i + s.nearest[ii]) * s.cellsX * kBins,
                         s.weight[2 * ii],
                         s.weight[2 * ii + 1],
                         s.weight,
                         xBegin,
                         xEnd};
    kernels.spreadRow4(row);
}

template <int kCell> void BuildHistogram(const FeatureKernels &kernels, const Spread &s, int height)
{
    const int k = s.cellSize;
    // Pixels past the last whole cell belong to no cell.
    const int yEnd = std::min(height - 1, s.cellsY * k);
    const int xEnd = std::min(s.width - 1, s.cellsX * k);
    // Pixels in [k/2, (cells-1)*k + k/2) have all their neighbour cells.
    const int rowLo = std::max(1, k / 2);
    const int rowHi = (s.cellsY - 1) * k + k / 2;
    const int colA = std::clamp(k / 2, 1, std::max(1, xEnd));
    const int colB = std::clamp((s.cellsX - 1) * k + k / 2, colA, std::max(colA, xEnd));

    for (int y = 1; y < yEnd; ++y) {
        if (y < rowLo || y >= rowHi) {
            for (int x = 1; x < xEnd; ++x) {
                SpreadPixel<kCell, true, true>(s, y, x);
            }
            continue;
        }
        for (int x = 1; x < colA; ++x) {
            SpreadPixel<kCell, false, true>(s, y, x);
        }
        int x = colA;
        if (kCell == kTrackerCellSize && colA % kCell == 2) {
            const int groupsEnd = colA + (colB - colA) / kCell * kCell;
            SpreadInteriorRow4(kernels, s, y, colA, groupsEnd);
            x = groupsEnd;
        }
        for (; x < colB; ++x) {
            SpreadPixel<kCell, false, false>(s, y, x);
        }
        for (int x = colB; x < xEnd; ++x) {
            SpreadPixel<kCell, false, true>(s, y, x);
        }
    }
}

} // namespace

void SetParamValues(int cellSize, float *cosTable, float *sinTable, float *weight, int *nearest)
{
    const int half = cellSize / 2;
    for (int m = 0; m < cellSize; ++m) {
        float a;
        float b;
        if (m < half) {
            nearest[m] = -1;
            a = static_cast<float>(half - m) - 0.5F;
            b = static_cast<float>(half + m) + 0.5F;
        } else {
            nearest[m] = 1;
            a = static_cast<float>(m - half) + 0.5F;
            b = 1.5F * static_cast<float>(cellSize) - static_cast<float>(m) - 0.5F;
        }
        const float harmonic = a * b / (a + b);
        weight[2 * m] = (1.0F / a) * harmonic;
        weight[2 * m + 1] = (1.0F / b) * harmonic;
    }
    if (cosTable != nullptr && sinTable != nullptr) {
        constexpr float kStep = 3.14159265F / 9.0F; // 20 degrees
        for (int i = 0; i < kAngleTableSize; ++i) {
            cosTable[i] = std::cos(kStep * static_cast<float>(i));
            sinTable[i] = std::sin(kStep * static_cast<float>(i));
        }
    }
}

void GetFhogFeaturesAcc(TrackerFrame frame, int cellSize, float *hogMap, HogBuffer buffer)
{
    GetFhogFeaturesWith(DefaultFeatureKernels(), frame, cellSize, hogMap, buffer);
}

void GetFhogFeaturesWith(const FeatureKernels &kernels, TrackerFrame frame, int cellSize, float *hogMap,
                         HogBuffer buffer)
{
    // One gradient array without the other is a caller's mistake.
    if (frame.data == nullptr || (buffer.gradX == nullptr) != (buffer.gradY == nullptr) ||
        buffer.magnitude == nullptr || buffer.orientation == nullptr || hogMap == nullptr) {
        VO_LOGE("calcGradient2Acc! NULL pointer");
        return;
    }

    // Each row's gradients are complete before its magnitudes and bins are
    // taken, so going row by row gives what two whole-frame passes give.
    const auto row = frame.channels == 1 ? kernels.gradientRow1 : kernels.gradientRow3;
    for (int y = 1; y < frame.height - 1; ++y) {
        row(frame, buffer, y);
    }

    if (frame.height < 4 || frame.width < 4 || cellSize < 1 || cellSize > kMaxCellSize) {
        VO_LOGE("The parameter value is too small.");
        return;
    }

    float cosTable[kAngleTableSize];
    float sinTable[kAngleTableSize];
    float weight[2 * kMaxCellSize];
    int nearest[kMaxCellSize];
    SetParamValues(cellSize, cosTable, sinTable, weight, nearest);

    const Spread spread{hogMap,   buffer.magnitude,       buffer.orientation,      frame.width,
                        cellSize, frame.width / cellSize, frame.height / cellSize, weight,
                        nearest};
    if (cellSize == kTrackerCellSize) {
        BuildHistogram<kTrackerCellSize>(kernels, spread, frame.height);
    } else {
        BuildHistogram<0>(kernels, spread, frame.height);
    }
}

} // namespace Tracking
