// The plots of a report: success and precision plots (overall, per
// sequence, per attribute), and under the reset protocol the
// accuracy-robustness plot and the failures per sequence. Each tracker is
// drawn in its own colour, the legend beside the axes.
#ifndef VOTRACK_REPORT_PLOTS_H
#define VOTRACK_REPORT_PLOTS_H

#include "analysis/evaluation.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace votrack {

// One curve per tracker: cells[t] is tracker t's (pooled) cell.
cv::Mat SuccessPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells);
cv::Mat PrecisionPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells);

// One point per tracker: accuracy (mean overlap while tracking, VOT's burn-in
// left out) against failures per 100 frames.
cv::Mat AccuracyRobustnessPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells);
// Failures per sequence: a group of bars per sequence, a bar per tracker.
cv::Mat FailuresChart(const Evaluation &evaluation);

} // namespace votrack

#endif // VOTRACK_REPORT_PLOTS_H
