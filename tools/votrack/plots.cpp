/*
 * Draws line plots into a fresh white BGR image and hands out colours for their curves.
 * DrawLinePlot takes the margins off the image to get the plot area, and its px and py map data
 * values to pixels there. It then paints back to front: grid and tick texts, axis labels, bands
 * below the area, shades, markers, curves and last the legend, so a later step may cover what an
 * earlier one drew.
 */
#include "plots.h"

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
    // A span of 1 with 5 intervals gives raw 0.2, power 0.1 and mantissa 2, so the step is 0.2. A
    // span of 620 gives raw 124 and a step of 100, about six intervals rather than five. The span
    // must be above zero, as its logarithm is taken.
    double raw = span / std::max(1, count);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = raw / power;
    double nice = mantissa < 1.5 ? 1.0 : mantissa < 3.5 ? 2.0 : mantissa < 7.5 ? 5.0 : 10.0;
    return nice * power;
}

std::string TickText(double value, double step)
{
    char text[32];
    // As many decimals as the step needs: 0.2 gives one, 0.05 gives two. The 1e-9 keeps a step of
    // 0.1 at one decimal if its logarithm comes out a hair beyond -1.
    int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // Summed steps can miss zero by a rounding error, which could print as -0.0, so a value that
    // close to zero is printed as plain zero.
    std::snprintf(text, sizeof(text), "%.*f", decimals, std::fabs(value) < step * 1e-9 ? 0.0 : value);
    return text;
}

void PutCentred(cv::Mat &image, const std::string &text, cv::Point centre, double scale, int thickness)
{
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, kFont, scale, thickness, &baseline);
    cv::putText(image, text, cv::Point(centre.x - size.width / 2, centre.y + size.height / 2), kFont, scale, kInk,
                thickness, cv::LINE_AA);
}

} // namespace

cv::Scalar SeriesColour(int index)
{
    static const cv::Scalar kColours[] = {
        cv::Scalar(40, 40, 220), cv::Scalar(200, 120, 20), cv::Scalar(40, 160, 40), cv::Scalar(160, 40, 160),
        cv::Scalar(0, 140, 230), cv::Scalar(140, 140, 0),  cv::Scalar(90, 90, 90),  cv::Scalar(180, 100, 200),
    };
    const int count = sizeof(kColours) / sizeof(kColours[0]);
    // Wraps at both ends: with eight colours, 8 gives the first again and -1 gives the last, since
    // C++ leaves -1 % 8 at -1.
    return kColours[((index % count) + count) % count];
}

cv::Mat DrawLinePlot(const PlotLayout &layout)
{
    cv::Mat image(layout.size, CV_8UC3, cv::Scalar(255, 255, 255));
    const bool hasBands = !layout.bands.empty();
    const int left = 70, right = 20, top = layout.title.empty() ? 20 : 45;
    const int bottom = hasBands ? 80 : 55;
    const cv::Rect area(left, top, std::max(10, layout.size.width - left - right),
                        std::max(10, layout.size.height - top - bottom));
    // An empty or reversed range counts as 1 wide, so px never divides by zero and NiceStep gets a
    // positive span.
    const double xSpan = layout.xMax > layout.xMin ? layout.xMax - layout.xMin : 1.0;
    const double ySpan = layout.yMax > layout.yMin ? layout.yMax - layout.yMin : 1.0;
    // At the default width of 640 the area is 550 wide, so x = 0.5 on an axis from 0 to 1 lands at
    // 70 + 275 = 345. Values outside the range map outside the area.
    auto px = [&](double x) { return area.x + static_cast<int>(std::lround((x - layout.xMin) / xSpan * area.width)); };
    auto py = [&](double y) {
        return area.y + area.height - static_cast<int>(std::lround((y - layout.yMin) / ySpan * area.height));
    };

    if (!layout.title.empty()) {
        PutCentred(image, layout.title, cv::Point(layout.size.width / 2, 20), 0.6, 1);
    }

    // Grid and ticks at round values.
    const double xStep = NiceStep(xSpan, layout.xTicks);
    // Starts at the first multiple of the step not below xMin: a range from 620 with a step of 100
    // has its first tick at 700. The small tolerances keep a tick at either end that rounding has
    // pushed just outside.
    for (double x = std::ceil(layout.xMin / xStep - 1e-9) * xStep; x <= layout.xMax + xStep * 1e-9; x += xStep) {
        cv::line(image, cv::Point(px(x), area.y), cv::Point(px(x), area.y + area.height), kGrid, 1);
        PutCentred(image, TickText(x, xStep), cv::Point(px(x), area.y + area.height + 14), 0.4, 1);
    }
    const double yStep = NiceStep(ySpan, layout.yTicks);
    for (double y = std::ceil(layout.yMin / yStep - 1e-9) * yStep; y <= layout.yMax + yStep * 1e-9; y += yStep) {
        cv::line(image, cv::Point(area.x, py(y)), cv::Point(area.x + area.width, py(y)), kGrid, 1);
        std::string text = TickText(y, yStep);
        int baseline = 0;
        cv::Size size = cv::getTextSize(text, kFont, 0.4, 1, &baseline);
        cv::putText(image, text, cv::Point(area.x - size.width - 6, py(y) + size.height / 2), kFont, 0.4, kInk, 1,
                    cv::LINE_AA);
    }
    cv::rectangle(image, area, kInk, 1);
    PutCentred(image, layout.xLabel, cv::Point(area.x + area.width / 2, layout.size.height - (hasBands ? 12 : 14)), 0.5,
               1);
    if (!layout.yLabel.empty()) {
        // Vertical label: draw horizontally, then rotate into place.
        int baseline = 0;
        cv::Size size = cv::getTextSize(layout.yLabel, kFont, 0.5, 1, &baseline);
        cv::Mat label(size.height + baseline + 4, size.width + 4, CV_8UC3, cv::Scalar(255, 255, 255));
        cv::putText(label, layout.yLabel, cv::Point(2, size.height + 2), kFont, 0.5, kInk, 1, cv::LINE_AA);
        cv::Mat rotated;
        cv::rotate(label, rotated, cv::ROTATE_90_COUNTERCLOCKWISE);
        int x = 4;
        int y = area.y + area.height / 2 - rotated.rows / 2;
        // A label that does not fit is left out, as taking a region beyond the image would throw.
        if (y >= 0 && y + rotated.rows <= image.rows && x + rotated.cols <= image.cols) {
            rotated.copyTo(image(cv::Rect(x, y, rotated.cols, rotated.rows)));
        }
    }

    // Bands under the plot area.
    if (hasBands) {
        int y0 = area.y + area.height + 24, y1 = y0 + 10;
        for (const PlotBand &band : layout.bands) {
            int x0 = std::clamp(px(band.x0), area.x, area.x + area.width);
            int x1 = std::clamp(px(band.x1), area.x, area.x + area.width);
            cv::rectangle(image, cv::Point(x0, y0), cv::Point(std::max(x0 + 1, x1), y1), band.colour, cv::FILLED);
        }
        int x = area.x;
        for (const auto &entry : layout.bandLegend) {
            cv::rectangle(image, cv::Point(x, y1 + 8), cv::Point(x + 10, y1 + 18), entry.second, cv::FILLED);
            cv::putText(image, entry.first, cv::Point(x + 14, y1 + 18), kFont, 0.4, kInk, 1, cv::LINE_AA);
            int baseline = 0;
            x += 24 + cv::getTextSize(entry.first, kFont, 0.4, 1, &baseline).width;
        }
    }

    // Markers, then the series, clipped to the area.
    cv::Mat plot = image(area);
    // plot is a view on the image's own pixels with its origin at the area's corner: drawing into
    // it reaches the image but is cut at the area's edges. Points from px and py need this offset
    // taken off.
    cv::Point offset(area.x, area.y);
    for (const PlotShade &shade : layout.shades) {
        int x0 = std::clamp(px(shade.x0) - area.x, 0, area.width);
        int x1 = std::clamp(px(shade.x1) - area.x, 0, area.width);
        if (x1 > x0) {
            cv::Mat span = plot(cv::Rect(x0, 0, x1 - x0, area.height));
            cv::Mat tint(span.size(), span.type(), shade.colour);
            // A quarter of the tint is mixed into what is there, so the grid stays visible; the
            // curves come later and keep their full colour.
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
        std::vector<cv::Point> points;
        for (size_t i = 0; i < series.x.size() && i < series.y.size(); ++i) {
            // A value that is infinite or not a number gets no point, and the line runs straight
            // on to the next finite one.
            if (std::isfinite(series.y[i])) {
                points.push_back(cv::Point(px(series.x[i]), py(series.y[i])) - offset);
            }
        }
        if (points.size() == 1) {
            cv::circle(plot, points[0], series.thickness + 1, series.colour, cv::FILLED, cv::LINE_AA);
        } else if (!points.empty()) {
            cv::polylines(plot, points, false, series.colour, series.thickness, cv::LINE_AA);
        }
    }

    // Legend.
    int rows = 0;
    int widest = 0;
    // Measured before drawing, since the white box goes down before the texts and its width
    // depends on the longest name.
    for (const PlotSeries &series : layout.series) {
        if (!series.name.empty()) {
            int baseline = 0;
            widest = std::max(widest, cv::getTextSize(series.name, kFont, 0.45, 1, &baseline).width);
            ++rows;
        }
    }
    if (rows > 0) {
        int boxWidth = widest + 44, boxHeight = rows * 20 + 8;
        const bool right = layout.legend != PlotLayout::Legend::BottomLeft;
        const bool top = layout.legend == PlotLayout::Legend::TopRight;
        cv::Point corner(right ? area.x + area.width - boxWidth - 8 : area.x + 8,
                         top ? area.y + 8 : area.y + area.height - boxHeight - 8);
        cv::rectangle(image, cv::Rect(corner, cv::Size(boxWidth, boxHeight)), cv::Scalar(255, 255, 255), cv::FILLED);
        cv::rectangle(image, cv::Rect(corner, cv::Size(boxWidth, boxHeight)), kGrid, 1);
        int row = 0;
        for (const PlotSeries &series : layout.series) {
            if (series.name.empty()) {
                continue;
            }
            int y = corner.y + 18 + row * 20;
            cv::line(image, cv::Point(corner.x + 6, y - 5), cv::Point(corner.x + 32, y - 5), series.colour, 2,
                     cv::LINE_AA);
            cv::putText(image, series.name, cv::Point(corner.x + 38, y), kFont, 0.45, kInk, 1, cv::LINE_AA);
            ++row;
        }
    }
    return image;
}

} // namespace votrack
