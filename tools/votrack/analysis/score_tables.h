// The text tables of a report, as votrack eval prints them and results.txt
// keeps them: one row per tracker, per sequence and overall, and one row per
// attribute with a column per tracker.
#ifndef VOTRACK_SCORE_TABLES_H
#define VOTRACK_SCORE_TABLES_H

#include "analysis/evaluation.h"

#include <map>
#include <string>
#include <vector>

namespace votrack {

// "<sequence> (N frames, WxH[, 20 TRE runs | , reset protocol])".
std::string SequenceTitle(const Manifest &manifest, size_t sequence);

// cells[t]: tracker t on the sequence, or pooled. Success protocols: AUC,
// P@20, tracked share, times; reset: accuracy, failures, failures per 100
// frames, times.
std::string FormatTrackerTable(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells);

// A row per attribute: its sequences and every tracker's success AUC (reset
// protocol: failures per 100 frames).
std::string FormatAttributeTable(const Evaluation &evaluation,
                                 const std::map<std::string, std::vector<size_t>> &groups);

// What the columns mean, under the overall table.
std::string TableLegend(const Manifest &manifest);

// tracker,sequence,... without the times: equal for equal results, however
// and wherever they were run.
std::string ScoresCsv(const Evaluation &evaluation);

} // namespace votrack

#endif // VOTRACK_SCORE_TABLES_H
