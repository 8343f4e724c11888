/*
 * Does the arithmetic behind the pooled overlap figures and the normalised precision curve.
 * Overlaps go into an OverlapTally one by one, tallies are merged, and the rates are divided out
 * only when asked for. Centre errors are computed per frame, collected by the caller and turned
 * into a curve in one go.
 */
#include "analysis/toolkit_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace votrack {

void OverlapTally::Add(double overlap)
{
    overlapSum += overlap;
    ++frames;
    // Strictly above, as the GOT-10k toolkit counts a success.
    above50 += overlap > 0.5 ? 1 : 0;
    above75 += overlap > 0.75 ? 1 : 0;
}

void OverlapTally::Add(const OverlapTally &other)
{
    // Sums are merged, not rates, so each frame weighs the same: 10 frames with a sum of 8 and 30
    // with a sum of 12 give 20 / 40 = 0.5, not the 0.6 between 0.8 and 0.4.
    overlapSum += other.overlapSum;
    frames += other.frames;
    above50 += other.above50;
    above75 += other.above75;
}

double OverlapTally::AverageOverlap() const
{
    // A tally without frames gives 0, not a division by zero.
    return frames > 0 ? overlapSum / frames : 0.0;
}

double OverlapTally::SuccessRate50() const
{
    return frames > 0 ? static_cast<double>(above50) / frames : 0.0;
}

double OverlapTally::SuccessRate75() const
{
    return frames > 0 ? static_cast<double>(above75) / frames : 0.0;
}

double NormPrecisionThreshold(int step)
{
    // Divided by the steps less one so that the last step lands on 0.5: step 20 of 51 is 20 * 0.5
    // / 50 = 0.2.
    return step * 0.5 / (kNormPrecisionSteps - 1);
}

double NormalisedCentreError(const Box *prediction, const Box &truth)
{
    // An infinite error is within no threshold, so the frame counts as a miss yet stays in the
    // number of errors the curve divides by.
    if (prediction == nullptr || truth.width <= 0 || truth.height <= 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double dx = ((prediction->x + prediction->width / 2) - (truth.x + truth.width / 2)) / truth.width;
    const double dy = ((prediction->y + prediction->height / 2) - (truth.y + truth.height / 2)) / truth.height;
    return std::sqrt(dx * dx + dy * dy);
}

std::vector<double> NormPrecisionCurve(const std::vector<double> &errors)
{
    std::vector<double> curve(kNormPrecisionSteps, 0.0);
    if (errors.empty()) {
        return curve;
    }
    for (int s = 0; s < kNormPrecisionSteps; ++s) {
        // A hair of slack so that an error of exactly 0.2 is within the threshold 0.2 = 20 * 0.01.
        const double threshold = NormPrecisionThreshold(s) + 1e-12;
        const size_t hits =
            std::count_if(errors.begin(), errors.end(), [threshold](double e) { return e <= threshold; });
        curve[static_cast<size_t>(s)] = static_cast<double>(hits) / errors.size();
    }
    return curve;
}

} // namespace votrack
