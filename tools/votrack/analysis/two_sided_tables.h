// The two-sided measure of an evaluation as tables: on target, false box and
// the library's stops for every tracker, overall, per attribute and per
// sequence, frames pooled; with --starts the mean over the starts and its
// standard deviation.
#ifndef VOTRACK_TWO_SIDED_TABLES_H
#define VOTRACK_TWO_SIDED_TABLES_H

#include "analysis/evaluation.h"

#include <map>
#include <string>
#include <vector>

namespace votrack {

// The shares of a (pooled) cell: the mean over its starts and their spread.
struct TwoSidedFigures {
    Spread onTarget;
    Spread falseBox;
    int stops = 0;
    int stopsOnTarget = 0;
};
TwoSidedFigures FiguresOf(const Cell &cell);

// Whether the tracker's results carry the library's fields, and so its stops.
bool ReportsStops(const Evaluation &evaluation, size_t tracker);

// One row per tracker and scope: "overall", "attr <code>", the sequences.
struct TwoSidedRow {
    std::string scope;
    size_t tracker = 0;
    TwoSidedFigures figures;
};
std::vector<TwoSidedRow> TwoSidedRows(const Evaluation &evaluation,
                                      const std::map<std::string, std::vector<size_t>> &groups);

// "45.2%", or "45.2% ± 3.1" with several starts.
std::string ShareText(const Spread &share, bool spread);

// The table, what its columns mean, and the library's stops by rule.
std::string FormatTwoSidedTable(const Evaluation &evaluation, const std::vector<TwoSidedRow> &rows);

// Every stop of every run, by tracker, sequence and run.
struct RunStop {
    size_t tracker = 0;
    size_t sequence = 0;
    std::string run;
    TrackingStop stop;
};
std::vector<RunStop> AllStops(const Evaluation &evaluation);

// Every stop: tracker,sequence,run,frame,rule,iou,onTarget.
std::string StopsCsv(const Evaluation &evaluation);

} // namespace votrack

#endif // VOTRACK_TWO_SIDED_TABLES_H
