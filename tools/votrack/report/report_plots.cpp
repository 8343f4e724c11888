/*
 * Turns scored cells into pictures by filling a plot description and handing it to the drawing
 * code in media/plots. The success and precision plots share CurvePlot; the accuracy-robustness
 * plot places a point per tracker, and the failures chart reads the whole evaluation instead of
 * one list of cells. In the first three, cells[t] must belong to manifest.trackers[t], because
 * label and colour are looked up by that index. Colours come from the tracker's key, so a tracker
 * looks the same in all plots.
 */
#include "report/report_plots.h"

#include "analysis/cell_figures.h"
#include "media/plots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace votrack {
namespace {

std::string Labelled(const std::string &label, double value)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s [%.3f]", label.c_str(), value);
    return text;
}

cv::Mat CurvePlot(const std::string &title, bool success, const Manifest &manifest, const std::vector<Cell> &cells)
{
    PlotLayout layout;
    layout.title = title;
    layout.size = cv::Size(900, 480);
    layout.yLabel = success ? "success rate" : "precision";
    layout.xLabel = success ? "overlap threshold" : "location error threshold (pixels)";
    // The last x value is one less than the number of steps, because the precision thresholds
    // start at 0.
    layout.xMax = success ? 1.0 : kPrecisionSteps - 1;
    layout.xTicks = 10;
    layout.yTicks = 10;
    layout.legend = PlotLayout::Legend::Outside;
    for (size_t t = 0; t < cells.size(); ++t) {
        const std::vector<double> &curve = success ? cells[t].success : cells[t].precision;
        PlotSeries series;
        // The figure in the legend is the area under the success curve, or the precision at the
        // one threshold. That threshold serves directly as an index, so the curve must reach that
        // far.
        series.name = Labelled(manifest.trackers[t].label,
                               success ? Auc(curve) : curve[static_cast<size_t>(kPrecisionThreshold)]);
        series.colour = TrackerColour(manifest.trackers[t].key);
        for (size_t s = 0; s < curve.size(); ++s) {
            series.x.push_back(success ? SuccessThreshold(static_cast<int>(s))
                                       : PrecisionThreshold(static_cast<int>(s)));
            series.y.push_back(curve[s]);
        }
        layout.series.push_back(series);
    }
    // Best first in the legend, as the benchmark plots rank them.
    std::stable_sort(layout.series.begin(), layout.series.end(), [](const PlotSeries &a, const PlotSeries &b) {
        // Compares the bracketed figures as text. With three decimals and one digit before the
        // point, text order equals number order: "[0.612]" comes before "[0.589]". Equal figures
        // keep the manifest's order, since the sort is stable.
        return a.name.substr(a.name.rfind('[')) > b.name.substr(b.name.rfind('['));
    });
    return DrawLinePlot(layout);
}

} // namespace

cv::Mat SuccessPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells)
{
    return CurvePlot(title, true, manifest, cells);
}

cv::Mat PrecisionPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells)
{
    return CurvePlot(title, false, manifest, cells);
}

cv::Mat AccuracyRobustnessPlot(const std::string &title, const Manifest &manifest, const std::vector<Cell> &cells)
{
    PlotLayout layout;
    layout.title = title;
    layout.size = cv::Size(900, 480);
    layout.xLabel = "failures per 100 frames (fewer: more robust)";
    layout.yLabel = "accuracy (mean overlap past the burn-in)";
    layout.legend = PlotLayout::Legend::Outside;
    layout.pointRadius = 7;
    double most = 0.0;
    for (size_t t = 0; t < cells.size(); ++t) {
        // The accuracy of the tables, VOT's: a tracker with no frame past a burn-in has no point.
        const std::optional<double> accuracy = BurnInAccuracy(cells[t]);
        char name[256];
        std::snprintf(name, sizeof(name), "%s [%s, %.2f]", manifest.trackers[t].label.c_str(),
                      FigureText(accuracy, 3, "n/a").c_str(), FailuresPer100(cells[t]));
        PlotSeries series;
        series.name = name;
        series.colour = TrackerColour(manifest.trackers[t].key);
        series.x = {FailuresPer100(cells[t])};
        // The NaN keeps the tracker in the legend, where its accuracy reads "n/a".
        series.y = {accuracy.value_or(std::numeric_limits<double>::quiet_NaN())};
        // Trackers without an accuracy count here too, so they can widen the axis.
        most = std::max(most, series.x[0]);
        layout.series.push_back(series);
    }
    // Leaves 15% of room right of the worst tracker: 4 failures per 100 frames give an axis up to
    // 4.6. Without failures the axis ends at 1, as a width of zero could not be drawn.
    layout.xMax = most > 0 ? most * 1.15 : 1.0;
    layout.xTicks = 8;
    layout.yTicks = 10;
    return DrawLinePlot(layout);
}

cv::Mat FailuresChart(const Evaluation &evaluation)
{
    const Manifest &m = evaluation.manifest;
    BarChart chart;
    chart.title = "Failures per sequence (reset protocol)";
    chart.yLabel = "failures";
    // The picture widens with the number of groups: up to 6 sequences fit in 800 pixels (260 + 90
    // * 6), and 7 need 890.
    chart.size = cv::Size(std::max(800, 260 + 90 * static_cast<int>(m.sequences.size())), 420);
    // Sequences named by their path are labelled by its last part where that tells them apart.
    std::set<std::string> lastParts;
    for (const ManifestSequence &seq : m.sequences) {
        lastParts.insert(fs::path(seq.name).filename().string());
    }
    // A set drops duplicates, so equal sizes mean that all last parts differ. With "a/car" and
    // "b/car" the set holds one entry for two sequences, and every label falls back to its full
    // name.
    const bool shortNames = lastParts.size() == m.sequences.size();
    for (const ManifestSequence &seq : m.sequences) {
        chart.categories.push_back(shortNames ? fs::path(seq.name).filename().string() : seq.name);
    }
    for (size_t t = 0; t < m.trackers.size(); ++t) {
        PlotSeries series;
        series.name = m.trackers[t].label;
        series.colour = TrackerColour(m.trackers[t].key);
        for (const Cell &cell : evaluation.cells[t]) {
            // The row of cells is in the order of the manifest's sequences, the same as the
            // categories above, so bar and label match by position.
            series.y.push_back(cell.failures);
        }
        chart.series.push_back(series);
    }
    return DrawBarChart(chart);
}

} // namespace votrack
