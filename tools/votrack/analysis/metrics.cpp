/*
 * Scores predicted boxes against true ones and condenses the scores into curves, averages and
 * percentiles. Score yields an overlap and a centre error per frame; SuccessCurve counts the
 * overlaps above each threshold, PrecisionCurve the errors within each distance. The functions are
 * pure, and empty input gives zeros or an empty curve instead of a division by zero.
 */
#include "analysis/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace votrack {

// Two 10x10 boxes shifted by 5 along x share 5 * 10 = 50 of a union of 150, so the result is 1/3.
// Boxes that only touch have a side of 0 and score 0.
double Iou(const Box &a, const Box &b)
{
    double iw = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    double ih = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    if (iw <= 0 || ih <= 0) {
        return 0.0;
    }
    double inter = iw * ih;
    double uni = a.width * a.height + b.width * b.height - inter;
    return uni > 0 ? inter / uni : 0.0;
}

double CentreError(const Box &a, const Box &b)
{
    double dx = (a.x + a.width / 2) - (b.x + b.width / 2);
    double dy = (a.y + a.height / 2) - (b.y + b.height / 2);
    return std::sqrt(dx * dx + dy * dy);
}

FrameScore Score(const Box *prediction, const Box &truth)
{
    if (prediction == nullptr) {
        // With no prediction, zero overlap passes no success threshold, as that test is strict,
        // and an infinite error passes no finite distance. The frame still counts in the
        // denominator.
        return FrameScore{0.0, std::numeric_limits<double>::infinity()};
    }
    return FrameScore{Iou(*prediction, truth), CentreError(*prediction, truth)};
}

double SuccessThreshold(int step)
{
    // Steps 0 to kSuccessSteps - 1 cover 0 to 1 inclusive; the cast prevents integer division.
    return step / static_cast<double>(kSuccessSteps - 1);
}

double PrecisionThreshold(int step)
{
    return static_cast<double>(step);
}

std::vector<double> SuccessCurve(const std::vector<FrameScore> &scores)
{
    std::vector<double> curve(kSuccessSteps, 0.0);
    if (scores.empty()) {
        return curve;
    }
    for (int s = 0; s < kSuccessSteps; ++s) {
        double threshold = SuccessThreshold(s);
        // Strictly greater, so at threshold 1 even an overlap of exactly 1 is no hit.
        size_t hits =
            std::count_if(scores.begin(), scores.end(), [threshold](const FrameScore &f) { return f.iou > threshold; });
        curve[s] = static_cast<double>(hits) / scores.size();
    }
    return curve;
}

std::vector<double> PrecisionCurve(const std::vector<FrameScore> &scores)
{
    std::vector<double> curve(kPrecisionSteps, 0.0);
    if (scores.empty()) {
        return curve;
    }
    for (int s = 0; s < kPrecisionSteps; ++s) {
        curve[s] = PrecisionAt(scores, PrecisionThreshold(s));
    }
    return curve;
}

// The area is the plain mean of the curve's points: 1, 0.5, 0 gives 0.5.
double Auc(const std::vector<double> &successCurve)
{
    if (successCurve.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (double v : successCurve) {
        sum += v;
    }
    return sum / successCurve.size();
}

double PrecisionAt(const std::vector<FrameScore> &scores, double pixels)
{
    if (scores.empty()) {
        return 0.0;
    }
    size_t hits =
        std::count_if(scores.begin(), scores.end(), [pixels](const FrameScore &f) { return f.centreError <= pixels; });
    return static_cast<double>(hits) / scores.size();
}

std::vector<double> MeanCurve(const std::vector<std::vector<double>> &curves)
{
    if (curves.empty()) {
        return {};
    }
    std::vector<double> mean(curves.front().size(), 0.0);
    for (const auto &curve : curves) {
        for (size_t i = 0; i < mean.size() && i < curve.size(); ++i) {
            // Dividing by the number of curves gives each the same weight, however many frames it
            // came from.
            mean[i] += curve[i] / curves.size();
        }
    }
    return mean;
}

// Interpolates between neighbouring ranks. For 10, 20, 30, 40 and p = 90 the rank is 0.9 * 3 =
// 2.7, giving 30 + 10 * 0.7 = 37. The vector is taken by value, so sorting leaves the caller's
// order alone.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    double rank = std::clamp(p, 0.0, 100.0) / 100.0 * (values.size() - 1);
    size_t low = static_cast<size_t>(std::floor(rank));
    // At p = 100 low is already the last index, and the clamp stops high from running past the
    // end.
    size_t high = std::min(low + 1, values.size() - 1);
    double fraction = rank - low;
    return values[low] + (values[high] - values[low]) * fraction;
}

Spread MeanAndSpread(const std::vector<double> &values)
{
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    for (double v : values) {
        spread.mean += v;
    }
    spread.mean /= static_cast<double>(values.size());
    // The sample deviation divides by n - 1, so it needs two values; a single one leaves sd as
    // Spread initialises it. For 2, 4, 6 the squares sum to 8, and sd is sqrt(8 / 2) = 2.
    if (values.size() > 1) {
        double squares = 0.0;
        for (double v : values) {
            squares += (v - spread.mean) * (v - spread.mean);
        }
        spread.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    }
    return spread;
}

} // namespace votrack
