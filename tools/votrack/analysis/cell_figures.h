// The figures of the other toolkits for one cell of an evaluation (a
// tracker on a sequence, or pooled), as the tables, scores.csv and the
// report print them.
#ifndef VOTRACK_ANALYSIS_CELL_FIGURES_H
#define VOTRACK_ANALYSIS_CELL_FIGURES_H

#include "analysis/evaluation.h"

#include <optional>
#include <string>
#include <vector>

namespace votrack {

// Area under the normalised precision curve.
double NormPrecision(const Cell &cell);
// Share of the frames without the target on which the tracker reported nothing; 0 without such frames.
double AbsentRight(const Cell &cell);
// VOT's accuracy, the burn-in after every start left out; none when no frame lies past a burn-in.
std::optional<double> BurnInAccuracy(const Cell &cell);
// The lengths EAO averages over: the middle half of the manifest's sequences' lengths.
EaoInterval EaoLengths(const Manifest &manifest);
std::optional<double> Eao(const Manifest &manifest, const Cell &cell);
// The figure with `decimals` decimals, or `none` where there is none ("n/a" in tables, "nan" in scores.csv).
std::string FigureText(std::optional<double> value, int decimals, const char *none);
// Whether any of the cells has frames without the target (then tables show how they went).
bool AnyAbsent(const std::vector<Cell> &cells);

} // namespace votrack

#endif // VOTRACK_ANALYSIS_CELL_FIGURES_H
