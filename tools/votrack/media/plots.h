// Line plots drawn with OpenCV: the success and precision plots of an
// evaluation and the confidence-per-frame plot of a replay.
#ifndef VOTRACK_PLOTS_H
#define VOTRACK_PLOTS_H

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace votrack {

struct PlotSeries {
    std::string name; // shown in the legend; empty: not listed
    std::vector<double> x;
    std::vector<double> y;
    cv::Scalar colour;
    int thickness = 2;
};

// A coloured span of x drawn as a strip below the plot area (e.g. the
// tracking mode of each frame).
struct PlotBand {
    double x0;
    double x1;
    cv::Scalar colour;
};

// A tinted span of x behind the curves (e.g. the frames a second tracker
// was in charge).
struct PlotShade {
    double x0;
    double x1;
    cv::Scalar colour;
};

// A labelled vertical line (e.g. a touch).
struct PlotMarker {
    double x;
    std::string label;
    cv::Scalar colour;
};

struct PlotLayout {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    int xTicks = 5, yTicks = 5;
    cv::Size size{640, 480};
    // Outside: a column right of the axes, so the legend never covers a curve.
    enum class Legend { TopRight, BottomLeft, BottomRight, Outside };
    Legend legend = Legend::TopRight;
    std::vector<PlotSeries> series;
    std::vector<PlotBand> bands;
    std::vector<std::pair<std::string, cv::Scalar>> bandLegend;
    std::vector<PlotMarker> markers;
    std::vector<PlotShade> shades;
    int pointRadius = 0; // > 0: every point of a series also drawn as a dot
};

cv::Mat DrawLinePlot(const PlotLayout &layout);

// Distinct colours for series i = 0, 1, ...
cv::Scalar SeriesColour(int index);

// The one colour of a tracker in every plot, strip and video, by its key
// ("ours", "kcf", ...; a tracker of another toolkit by its folder name).
cv::Scalar TrackerColour(const std::string &key);
// The ground truth's colour beside them.
cv::Scalar GroundTruthColour();

// Grouped bars: one group per category, one bar per series in it.
struct BarChart {
    std::string title;
    std::string yLabel;
    std::vector<std::string> categories;
    std::vector<PlotSeries> series; // y: one value per category; x unused
    cv::Size size{800, 420};
};
cv::Mat DrawBarChart(const BarChart &chart);

} // namespace votrack

#endif // VOTRACK_PLOTS_H
