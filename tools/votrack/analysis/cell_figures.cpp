#include "analysis/cell_figures.h"

#include <algorithm>

namespace votrack {

double NormPrecision(const Cell &cell)
{
    return Auc(cell.normPrecision);
}

double AbsentRight(const Cell &cell)
{
    return cell.absent > 0 ? static_cast<double>(cell.absentRight) / cell.absent : 0.0;
}

double BurnInAccuracy(const Cell &cell)
{
    return cell.burnInAccuracy.Mean();
}

EaoInterval EaoLengths(const Manifest &manifest)
{
    std::vector<int> frames;
    for (const ManifestSequence &seq : manifest.sequences) {
        frames.push_back(seq.frames);
    }
    return TypicalLengths(frames);
}

double Eao(const Manifest &manifest, const Cell &cell)
{
    return ExpectedAverageOverlap(cell.fragments, EaoLengths(manifest));
}

bool AnyAbsent(const std::vector<Cell> &cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const Cell &c) { return c.absent > 0; });
}

} // namespace votrack
