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

// "<sequence> (N frames, WxH[; 20 TRE runs, M frames pooled | , reset protocol])".
std::string SequenceTitle(const Manifest &manifest, size_t sequence);

// TRE and SRE pool the frames of several runs per sequence; the runs and
// the frames pooled over all sequences: "40 TRE runs, 2345 frames pooled".
bool PoolsRuns(const Manifest &manifest);
std::string PooledRunsText(const Manifest &manifest);

// A cell's tracked share ("53.7%") and time percentile ("0.32" ms), or "n/a"
// where not known: boxes alone say nothing of what the tracker reported
// about itself, and a tracker that never worked has no time.
std::string TrackedText(const Cell &cell);
// A percentile of the CPU time of the cell's timed calls; n/a also when some
// of them were timed by the wall clock only (files of an older votrack).
std::string TimeText(const Cell &cell, double percentile);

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
// What "n/a" means, when a table shows one; empty otherwise.
std::string UnknownLegend(const Evaluation &evaluation);

// tracker,sequence,... without the times: equal for equal results, however
// and wherever they were run.
std::string ScoresCsv(const Evaluation &evaluation);

} // namespace votrack

#endif // VOTRACK_SCORE_TABLES_H
