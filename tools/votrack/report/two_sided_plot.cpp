/*
 * Draws shares of false box and on target as percent plots, for the trackers of an evaluation and
 * for the settings of a sweep. Both pictures start from one shared layout, append their series to
 * it and hand it to DrawLinePlot. The points hold shares of 0..1, which become percent only when
 * series, names and the limit are made. TrackerPoints makes such points from table rows, in the
 * order of the rows.
 */
#include "report/two_sided_plot.h"

#include "media/plots.h"

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

PlotLayout TwoSidedLayout(const std::string &title, const std::vector<TwoSidedPoint> &points, double atLeast)
{
    PlotLayout layout;
    layout.title = title;
    layout.size = cv::Size(900, 480);
    layout.xLabel = "false box (% of reported frames; left is better)";
    layout.yLabel = "on target (% of frames)";
    layout.legend = PlotLayout::Legend::Outside;
    layout.pointRadius = 7;
    // Already in percent, unlike the shares in the points.
    double most = atLeast;
    for (const TwoSidedPoint &p : points) {
        most = std::max(most, 100.0 * p.falseBox);
    }
    // Leaves 15% of room right of the widest point: a largest false box of 20% ends the axis at
    // 23. When all are 0 the axis still gets a width of 1.
    layout.xMax = most > 0 ? most * 1.15 : 1.0;
    layout.yMax = 100.0;
    layout.xTicks = 8;
    layout.yTicks = 10;
    return layout;
}

// On target comes first, though it is the vertical axis: shares of 0.8 and 0.05 give "name [80.0%,
// 5.0%]".
std::string PointName(const TwoSidedPoint &p)
{
    char name[320];
    std::snprintf(name, sizeof(name), "%s [%.1f%%, %.1f%%]", p.name.c_str(), 100.0 * p.onTarget, 100.0 * p.falseBox);
    return name;
}

} // namespace

cv::Mat TwoSidedPlot(const std::string &title, const std::vector<TwoSidedPoint> &points)
{
    PlotLayout layout = TwoSidedLayout(title, points, 0.0);
    for (const TwoSidedPoint &p : points) {
        PlotSeries series;
        series.name = PointName(p);
        series.colour = p.colour;
        // One point per series, so the sort below can read y[0] of each; equal ones keep the order
        // of the input.
        series.x = {100.0 * p.falseBox};
        series.y = {100.0 * p.onTarget};
        layout.series.push_back(series);
    }
    // Best first in the legend: most on target.
    std::stable_sort(layout.series.begin(), layout.series.end(),
                     [](const PlotSeries &a, const PlotSeries &b) { return a.y[0] > b.y[0]; });
    return DrawLinePlot(layout);
}

cv::Mat SweepPlot(const std::string &title, const std::vector<TwoSidedPoint> &points, size_t chosen,
                  double falseBoxLimit)
{
    // Room right of the limit for its label.
    PlotLayout layout = TwoSidedLayout(title, points, 150.0 * falseBoxLimit);
    layout.pointRadius = 0;
    // Every setting a dot; the line joins those no other setting beats on
    // both sides (the most on target for its false box), left to right.
    std::vector<size_t> order(points.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        PlotSeries dot;
        dot.colour = cv::Scalar(180, 110, 30);
        dot.thickness = 3;
        dot.x = {100.0 * points[i].falseBox};
        dot.y = {100.0 * points[i].onTarget};
        layout.series.push_back(dot);
    }
    // At equal false box the higher on target comes first, so the pass below takes that one and
    // drops the rest.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return points[a].falseBox != points[b].falseBox ? points[a].falseBox < points[b].falseBox
                                                        : points[a].onTarget > points[b].onTarget;
    });
    PlotSeries frontier;
    frontier.name = std::to_string(points.size()) + " settings, the best on both sides joined";
    frontier.colour = cv::Scalar(180, 110, 30);
    for (size_t i : order) {
        // On target must rise strictly: of (2, 50), (4, 45) and (6, 70) in percent, the line joins
        // the first and the last.
        if (frontier.y.empty() || 100.0 * points[i].onTarget > frontier.y.back()) {
            frontier.x.push_back(100.0 * points[i].falseBox);
            frontier.y.push_back(100.0 * points[i].onTarget);
        }
    }
    layout.series.push_back(frontier);
    // An index past the end, as with no points at all, leaves the mark out.
    if (chosen < points.size()) {
        PlotSeries mark;
        mark.name = "chosen: " + PointName(points[chosen]);
        mark.colour = cv::Scalar(0, 0, 220);
        mark.thickness = 8;
        mark.x = {100.0 * points[chosen].falseBox};
        mark.y = {100.0 * points[chosen].onTarget};
        layout.series.push_back(mark);
    }
    char label[64];
    // The limit is a share too: 0.1 is labelled 10.0%, and the layout above then reaches at least
    // 15 * 1.15 = 17.25.
    std::snprintf(label, sizeof(label), "limit %.1f%%", 100.0 * falseBoxLimit);
    layout.markers.push_back(PlotMarker{100.0 * falseBoxLimit, label, cv::Scalar(0, 140, 255)});
    return DrawLinePlot(layout);
}

std::vector<TwoSidedPoint> TrackerPoints(const Manifest &manifest, const std::vector<TwoSidedRow> &overallRows)
{
    std::vector<TwoSidedPoint> points;
    for (const TwoSidedRow &row : overallRows) {
        // The row's tracker is an unchecked index, so the rows must belong to this manifest.
        const ManifestTracker &t = manifest.trackers[row.tracker];
        points.push_back(
            TwoSidedPoint{t.label, TrackerColour(t.key), row.figures.falseBox.mean, row.figures.onTarget.mean});
    }
    return points;
}

} // namespace votrack
