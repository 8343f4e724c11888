/*
 * Draws line plots and grouped bar charts into new white BGR images. Both charts measure the
 * legend first, because it can take part of the right margin, then fix the plot area and map
 * values to pixels with small lambdas. Drawing order is layering: grid first, data over it, legend
 * last. NiceStep and TickText choose and print the axis values for both, and the colour functions
 * give callers stable colours for their series.
 */
#include "media/plots.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace votrack {
namespace {

const cv::Scalar kInk(40, 40, 40);
const cv::Scalar kGrid(225, 225, 225);
const int kFont = cv::FONT_HERSHEY_SIMPLEX;

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals.
double NiceStep(double span, int count)
{
    // `span` must be positive for the logarithm; both charts put 1 in place of an empty range. A
    // span of 100 with count 5 gives raw 20, power 10 and mantissa 2, so the step is 20.
    double raw = span / std::max(1, count);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = raw / power;
    // The thresholds lie between the neighbouring round values. For a span of 0.9 and count 5, raw
    // is 0.18, the mantissa 1.8 becomes 2, and the step is 0.2.
    double nice = mantissa < 1.5 ? 1.0 : mantissa < 3.5 ? 2.0 : mantissa < 7.5 ? 5.0 : 10.0;
    return nice * power;
}

std::string TickText(double value, double step)
{
    char text[32];
    // As many decimals as the step needs: 0.5 takes one, 0.05 takes two. The small subtraction
    // keeps rounding noise in the logarithm of an exact power such as 0.01 from adding a digit.
    int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // Repeated adding can leave a tick a hair away from zero; it is snapped to 0 so that the label
    // does not read "-0.0".
    std::snprintf(text, sizeof(text), "%.*f", decimals, std::fabs(value) < step * 1e-9 ? 0.0 : value);
    return text;
}

void PutCentred(cv::Mat &image, const std::string &text, cv::Point centre, double scale, int thickness)
{
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, kFont, scale, thickness, &baseline);
    // putText wants the lower left corner of the text, so 40x10 text centred on (100, 50) is
    // placed at (80, 55).
    cv::putText(image, text, cv::Point(centre.x - size.width / 2, centre.y + size.height / 2), kFont, scale, kInk,
                thickness, cv::LINE_AA);
}

// A horizontal grid line at pixel row `y` with its value left of the axes.
void YGridLine(cv::Mat &image, const cv::Rect &area, int y, const std::string &text)
{
    cv::line(image, cv::Point(area.x, y), cv::Point(area.x + area.width, y), kGrid, 1);
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, kFont, 0.4, 1, &baseline);
    cv::putText(image, text, cv::Point(area.x - size.width - 6, y + size.height / 2), kFont, 0.4, kInk, 1, cv::LINE_AA);
}

struct LegendBox {
    int rows = 0;
    cv::Size size;
};

// Counts only series with a name, and DrawLegend skips the nameless ones in the same way; the two
// must agree or the rows would not fill the box. With no names `rows` is 0 and the callers draw no
// legend.
LegendBox MeasureLegend(const std::vector<PlotSeries> &series)
{
    LegendBox box;
    int widest = 0;
    for (const PlotSeries &s : series) {
        if (!s.name.empty()) {
            int baseline = 0;
            widest = std::max(widest, cv::getTextSize(s.name, kFont, 0.45, 1, &baseline).width);
            ++box.rows;
        }
    }
    // The 44 covers the 38 pixels before a name in DrawLegend plus a margin of 6. Two names, the
    // wider 60 pixels, give a box of 104x48.
    box.size = cv::Size(widest + 44, box.rows * 20 + 8);
    return box;
}

void DrawLegend(cv::Mat &image, const std::vector<PlotSeries> &series, cv::Point corner, const LegendBox &box)
{
    cv::rectangle(image, cv::Rect(corner, box.size), cv::Scalar(255, 255, 255), cv::FILLED);
    cv::rectangle(image, cv::Rect(corner, box.size), kGrid, 1);
    int row = 0;
    for (const PlotSeries &s : series) {
        if (s.name.empty()) {
            continue;
        }
        int y = corner.y + 18 + row * 20;
        cv::line(image, cv::Point(corner.x + 6, y - 5), cv::Point(corner.x + 32, y - 5), s.colour, 2, cv::LINE_AA);
        cv::putText(image, s.name, cv::Point(corner.x + 38, y), kFont, 0.45, kInk, 1, cv::LINE_AA);
        ++row;
    }
}

void DrawYLabel(cv::Mat &image, const std::string &text, const cv::Rect &area)
{
    // Vertical label: draw horizontally, then rotate into place.
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, kFont, 0.5, 1, &baseline);
    cv::Mat label(size.height + baseline + 4, size.width + 4, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(label, text, cv::Point(2, size.height + 2), kFont, 0.5, kInk, 1, cv::LINE_AA);
    cv::Mat rotated;
    cv::rotate(label, rotated, cv::ROTATE_90_COUNTERCLOCKWISE);
    int x = 4;
    int y = area.y + area.height / 2 - rotated.rows / 2;
    // A label that does not fit in the image is left out, since copying into a region outside it
    // would throw.
    if (y >= 0 && y + rotated.rows <= image.rows && x + rotated.cols <= image.cols) {
        rotated.copyTo(image(cv::Rect(x, y, rotated.cols, rotated.rows)));
    }
}

} // namespace

cv::Scalar TrackerColour(const std::string &key)
{
    // Fixed for the trackers votrack knows, so a tracker keeps its colour
    // whatever else is compared; others take one from the rest by name.
    static const std::pair<const char *, cv::Scalar> kKnown[] = {
        {"ours", cv::Scalar(40, 40, 220)},     {"kcf", cv::Scalar(200, 120, 20)},
        {"csrt", cv::Scalar(40, 160, 40)},     {"mosse", cv::Scalar(160, 40, 160)},
        {"hold", cv::Scalar(90, 90, 90)},      {"vo-alone", cv::Scalar(0, 140, 230)},
        {"ai-alone", cv::Scalar(140, 140, 0)}, {"sal-alone", cv::Scalar(180, 100, 200)},
    };
    for (const auto &known : kKnown) {
        if (key == known.first) {
            return known.second;
        }
    }
    static const cv::Scalar kOthers[] = {cv::Scalar(30, 90, 140), cv::Scalar(200, 60, 110), cv::Scalar(60, 180, 170),
                                         cv::Scalar(120, 60, 20), cv::Scalar(20, 200, 200), cv::Scalar(150, 150, 220)};
    // The hash depends only on the name, so a tracker gets the same colour in every plot, though
    // two names can share one. For "ab" it is 97 * 31 + 98 = 3105, and 3105 % 6 picks entry 3.
    // Reordering or extending kOthers changes the colours given out.
    size_t hash = 0;
    for (char c : key) {
        hash = hash * 31 + static_cast<unsigned char>(c);
    }
    return kOthers[hash % (sizeof(kOthers) / sizeof(kOthers[0]))];
}

cv::Scalar GroundTruthColour()
{
    return cv::Scalar(0, 230, 255); // yellow, on frames and in legends
}

cv::Scalar SeriesColour(int index)
{
    static const cv::Scalar kColours[] = {
        cv::Scalar(40, 40, 220), cv::Scalar(200, 120, 20), cv::Scalar(40, 160, 40), cv::Scalar(160, 40, 160),
        cv::Scalar(0, 140, 230), cv::Scalar(140, 140, 0),  cv::Scalar(90, 90, 90),  cv::Scalar(180, 100, 200),
    };
    const int count = sizeof(kColours) / sizeof(kColours[0]);
    // The second modulo brings negative indexes into range: of 8 colours, index 8 wraps to 0 and
    // index -1 to 7.
    return kColours[((index % count) + count) % count];
}

// Lays out the margins, then draws the grid, frame, axis labels and bands on the whole image, and
// the shades, markers and series through a view of the plot area alone.
cv::Mat DrawLinePlot(const PlotLayout &layout)
{
    cv::Mat image(layout.size, CV_8UC3, cv::Scalar(255, 255, 255));
    const bool hasBands = !layout.bands.empty();
    const LegendBox legend = MeasureLegend(layout.series);
    // An outside legend claims margin only if some series has a name; otherwise the plot area
    // takes that width.
    const bool outside = layout.legend == PlotLayout::Legend::Outside && legend.rows > 0;
    const int left = 70, right = outside ? legend.size.width + 24 : 20, top = layout.title.empty() ? 20 : 45;
    const int bottom = hasBands ? 80 : 55;
    // At least 10 pixels a side, so that px and py never scale by a zero or negative extent.
    const cv::Rect area(left, top, std::max(10, layout.size.width - left - right),
                        std::max(10, layout.size.height - top - bottom));
    // An empty or reversed range counts as a span of 1, which avoids dividing by zero below and
    // gives NiceStep a positive span.
    const double xSpan = layout.xMax > layout.xMin ? layout.xMax - layout.xMin : 1.0;
    const double ySpan = layout.yMax > layout.yMin ? layout.yMax - layout.yMin : 1.0;
    // With area.x 70, width 400 and a range of 0 to 100, x = 25 lands on pixel 170.
    auto px = [&](double x) { return area.x + static_cast<int>(std::lround((x - layout.xMin) / xSpan * area.width)); };
    // Pixel rows grow downwards, so the value is measured up from the bottom edge. With area.y 45,
    // height 300 and a range of 0 to 1, 0.25 lands on row 270.
    auto py = [&](double y) {
        return area.y + area.height - static_cast<int>(std::lround((y - layout.yMin) / ySpan * area.height));
    };

    if (!layout.title.empty()) {
        PutCentred(image, layout.title, cv::Point(layout.size.width / 2, 20), 0.6, 1);
    }

    // Grid and ticks at round values.
    const double xStep = NiceStep(xSpan, layout.xTicks);
    // Starts at the first multiple of the step inside the range: a minimum of 3 with step 5 starts
    // at 5. The tiny slack at both ends keeps ticks that fall exactly on a limit, as adding 0.1
    // three times already gives slightly more than 0.3.
    for (double x = std::ceil(layout.xMin / xStep - 1e-9) * xStep; x <= layout.xMax + xStep * 1e-9; x += xStep) {
        cv::line(image, cv::Point(px(x), area.y), cv::Point(px(x), area.y + area.height), kGrid, 1);
        PutCentred(image, TickText(x, xStep), cv::Point(px(x), area.y + area.height + 14), 0.4, 1);
    }
    const double yStep = NiceStep(ySpan, layout.yTicks);
    for (double y = std::ceil(layout.yMin / yStep - 1e-9) * yStep; y <= layout.yMax + yStep * 1e-9; y += yStep) {
        YGridLine(image, area, py(y), TickText(y, yStep));
    }
    // Drawn after the grid, whose lines would otherwise overwrite the frame at the edges.
    cv::rectangle(image, area, kInk, 1);
    PutCentred(image, layout.xLabel, cv::Point(area.x + area.width / 2, layout.size.height - (hasBands ? 12 : 14)), 0.5,
               1);
    if (!layout.yLabel.empty()) {
        DrawYLabel(image, layout.yLabel, area);
    }

    // Bands under the plot area.
    if (hasBands) {
        // The tick numbers are centred 14 pixels below the area, so the bands start at 24 to stay
        // clear of them.
        int y0 = area.y + area.height + 24, y1 = y0 + 10;
        for (const PlotBand &band : layout.bands) {
            int x0 = std::clamp(px(band.x0), area.x, area.x + area.width);
            int x1 = std::clamp(px(band.x1), area.x, area.x + area.width);
            // Each band is drawn to at least one pixel past its start, so a very short one stays
            // visible.
            cv::rectangle(image, cv::Point(x0, y0), cv::Point(std::max(x0 + 1, x1), y1), band.colour, cv::FILLED);
        }
        int x = area.x;
        for (const auto &entry : layout.bandLegend) {
            cv::rectangle(image, cv::Point(x, y1 + 8), cv::Point(x + 10, y1 + 18), entry.second, cv::FILLED);
            cv::putText(image, entry.first, cv::Point(x + 14, y1 + 18), kFont, 0.4, kInk, 1, cv::LINE_AA);
            int baseline = 0;
            // Moves past the 10 pixel swatch, the 4 pixel gap and the text, and leaves 10 pixels
            // before the next entry.
            x += 24 + cv::getTextSize(entry.first, kFont, 0.4, 1, &baseline).width;
        }
    }

    // Markers, then the series, clipped to the area.
    cv::Mat plot = image(area);
    cv::Point offset(area.x, area.y);
    // Shades come before markers and series so that they tint only the background and the grid. A
    // channel of 255 under a tint of 55 becomes 205.
    for (const PlotShade &shade : layout.shades) {
        int x0 = std::clamp(px(shade.x0) - area.x, 0, area.width);
        int x1 = std::clamp(px(shade.x1) - area.x, 0, area.width);
        // A shade wholly outside the range is clamped to zero width and skipped here.
        if (x1 > x0) {
            cv::Mat span = plot(cv::Rect(x0, 0, x1 - x0, area.height));
            cv::Mat tint(span.size(), span.type(), shade.colour);
            cv::addWeighted(span, 0.75, tint, 0.25, 0, span);
        }
    }
    for (const PlotMarker &marker : layout.markers) {
        int x = px(marker.x) - area.x;
        for (int y = 0; y < area.height; y += 8) {
            cv::line(plot, cv::Point(x, y), cv::Point(x, std::min(area.height, y + 4)), marker.colour, 1);
        }
        cv::putText(plot, marker.label, cv::Point(x + 3, 12), kFont, 0.4, marker.colour, 1, cv::LINE_AA);
    }
    for (const PlotSeries &series : layout.series) {
        // A value that is not a number breaks the line: no value is made up across the gap.
        std::vector<std::vector<cv::Point>> runs(1);
        // Stops at the shorter of x and y, so a series with unequal lengths is not read past its
        // end.
        for (size_t i = 0; i < series.x.size() && i < series.y.size(); ++i) {
            if (std::isfinite(series.y[i])) {
                runs.back().push_back(cv::Point(px(series.x[i]), py(series.y[i])) - offset);
            } else if (!runs.back().empty()) {
                // A new run starts only if the current one has points, so several gaps in a row
                // open just one. The values 1, 2, NaN, NaN, 4 give the runs {1, 2} and {4}.
                runs.emplace_back();
            }
        }
        for (const std::vector<cv::Point> &points : runs) {
            // A lone point between gaps has no line to show it, so it is drawn as a dot wider than
            // the line even when pointRadius is 0.
            if (points.size() == 1) {
                cv::circle(plot, points[0], std::max(layout.pointRadius, series.thickness + 1), series.colour,
                           cv::FILLED, cv::LINE_AA);
            } else if (!points.empty()) {
                cv::polylines(plot, points, false, series.colour, series.thickness, cv::LINE_AA);
                for (const cv::Point &point : layout.pointRadius > 0 ? points : std::vector<cv::Point>{}) {
                    cv::circle(plot, point, layout.pointRadius, series.colour, cv::FILLED, cv::LINE_AA);
                }
            }
        }
    }

    // Legend.
    if (legend.rows > 0) {
        // Every setting but BottomLeft goes to the right side. An outside legend stands 12 pixels
        // from the area, half of the 24 reserved beside it in the margin. The flag `top` hides the
        // margin of the same name within this block.
        const bool rightSide = layout.legend != PlotLayout::Legend::BottomLeft;
        const bool top = layout.legend == PlotLayout::Legend::TopRight || outside;
        cv::Point corner(outside     ? area.x + area.width + 12
                         : rightSide ? area.x + area.width - legend.size.width - 8
                                     : area.x + 8,
                         top ? area.y + (outside ? 0 : 8) : area.y + area.height - legend.size.height - 8);
        DrawLegend(image, layout.series, corner, legend);
    }
    return image;
}

// Groups the bars by category, with one bar per series in each group. The value axis starts at 0,
// so only the top of its range is worked out from the data.
cv::Mat DrawBarChart(const BarChart &chart)
{
    cv::Mat image(chart.size, CV_8UC3, cv::Scalar(255, 255, 255));
    const LegendBox legend = MeasureLegend(chart.series);
    const int left = 70, right = legend.size.width + 24, top = chart.title.empty() ? 20 : 45, bottom = 60;
    const cv::Rect area(left, top, std::max(10, chart.size.width - left - right),
                        std::max(10, chart.size.height - top - bottom));
    if (!chart.title.empty()) {
        PutCentred(image, chart.title, cv::Point(chart.size.width / 2, 20), 0.6, 1);
    }
    double yMax = 0.0;
    for (const PlotSeries &series : chart.series) {
        for (double y : series.y) {
            // Values that are not finite are ignored here, as one infinity would flatten every
            // other bar.
            yMax = std::isfinite(y) ? std::max(yMax, y) : yMax;
        }
    }
    const double yStep = NiceStep(yMax > 0 ? yMax : 1.0, 5);
    // Rounds the top up to a whole step: a largest value of 87 gives step 20 and an axis to 100.
    // If all values are zero the step is 0.2, and taking at least one step keeps py from dividing
    // by zero.
    yMax = std::max(yStep, std::ceil(yMax / yStep - 1e-9) * yStep);
    auto py = [&](double y) { return area.y + area.height - static_cast<int>(std::lround(y / yMax * area.height)); };
    for (double y = 0; y <= yMax + yStep * 1e-9; y += yStep) {
        YGridLine(image, area, py(y), TickText(y, yStep));
    }
    // At least 1, as for the bars below, so that a chart without categories or series does not
    // divide by zero.
    const int groups = std::max<int>(1, static_cast<int>(chart.categories.size()));
    const double groupWidth = static_cast<double>(area.width) / groups;
    const int bars = std::max<int>(1, static_cast<int>(chart.series.size()));
    // The bars share 80% of the group, leaving 10% free on each side. With 100 pixels per group
    // and two series, each bar gets 40 and the first starts 10 into the group.
    const double barWidth = groupWidth * 0.8 / bars;
    for (int g = 0; g < static_cast<int>(chart.categories.size()); ++g) {
        const double x0 = area.x + g * groupWidth + groupWidth * 0.1;
        for (int b = 0; b < static_cast<int>(chart.series.size()); ++b) {
            const PlotSeries &series = chart.series[static_cast<size_t>(b)];
            // A missing or non-finite value leaves its slot empty. The other bars keep their
            // places, because a bar's position depends only on its series index.
            if (static_cast<size_t>(g) >= series.y.size() || !std::isfinite(series.y[static_cast<size_t>(g)])) {
                continue;
            }
            const int xa = static_cast<int>(std::lround(x0 + b * barWidth));
            // Ends one pixel before the next bar's start to leave a gap, but never closer than one
            // pixel to its own start.
            const int xb = std::max(xa + 1, static_cast<int>(std::lround(x0 + (b + 1) * barWidth)) - 1);
            cv::rectangle(image, cv::Point(xa, py(series.y[static_cast<size_t>(g)])),
                          cv::Point(xb, area.y + area.height), series.colour, cv::FILLED);
        }
        PutCentred(image, chart.categories[static_cast<size_t>(g)],
                   cv::Point(static_cast<int>(std::lround(area.x + (g + 0.5) * groupWidth)), area.y + area.height + 14),
                   0.4, 1);
    }
    // The frame goes over the bars, whose lower edge would otherwise cover the base line.
    cv::rectangle(image, area, kInk, 1);
    if (!chart.yLabel.empty()) {
        DrawYLabel(image, chart.yLabel, area);
    }
    if (legend.rows > 0) {
        DrawLegend(image, chart.series, cv::Point(area.x + area.width + 12, area.y), legend);
    }
    return image;
}

} // namespace votrack
