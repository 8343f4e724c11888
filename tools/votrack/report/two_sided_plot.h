// The two-sided picture: on target (up is better) against false box (left
// is better), one point per tracker and configuration, drawn as the
// accuracy-robustness plot is. votrack tune draws its settings on it too.
#ifndef VOTRACK_TWO_SIDED_PLOT_H
#define VOTRACK_TWO_SIDED_PLOT_H

#include "analysis/two_sided_tables.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace votrack {

struct TwoSidedPoint {
    std::string name;
    cv::Scalar colour;
    double falseBox = 0.0; // shares, 0..1
    double onTarget = 0.0;
};

// Every point in its own colour and legend entry.
cv::Mat TwoSidedPlot(const std::string &title, const std::vector<TwoSidedPoint> &points);

// The points of one sweep as a curve in false-box order, the chosen one
// (when `chosen` < points.size()) ringed and named, and the false-box limit
// as a dashed line.
cv::Mat SweepPlot(const std::string &title, const std::vector<TwoSidedPoint> &points, size_t chosen,
                  double falseBoxLimit);

// The overall points of an evaluation, a tracker each.
std::vector<TwoSidedPoint> TrackerPoints(const Manifest &manifest, const std::vector<TwoSidedRow> &overallRows);

} // namespace votrack

#endif // VOTRACK_TWO_SIDED_PLOT_H
