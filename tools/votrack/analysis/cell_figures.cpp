/*
 * Derives printable figures from a scored cell or the manifest, keeping "no value" apart from
 * zero: optional results stay empty until FigureText puts the caller's word in their place.
 */
#include "analysis/cell_figures.h"

#include <algorithm>
#include <cstdio>

namespace votrack {

double NormPrecision(const Cell &cell)
{
    return Auc(cell.normPrecision);
}

double AbsentRight(const Cell &cell)
{
    // The cast keeps the fraction: 3 right of 4 absent frames give 0.75.
    return cell.absent > 0 ? static_cast<double>(cell.absentRight) / cell.absent : 0.0;
}

std::optional<double> BurnInAccuracy(const Cell &cell)
{
    // With no frames a mean would not exist, and 0.0 would read as a real, worst possible
    // accuracy.
    if (cell.burnInAccuracy.frames == 0) {
        return std::nullopt;
    }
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

std::optional<double> Eao(const Manifest &manifest, const Cell &cell)
{
    return ExpectedAverageOverlap(cell.fragments, EaoLengths(manifest));
}

std::string FigureText(std::optional<double> value, int decimals, const char *none)
{
    if (!value) {
        return none;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, *value);
    return text;
}

bool AnyAbsent(const std::vector<Cell> &cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const Cell &c) { return c.absent > 0; });
}

} // namespace votrack
