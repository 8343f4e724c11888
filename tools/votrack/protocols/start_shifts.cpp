/*
 * Draws a reproducible set of start shifts from a seed, and condenses the figures of several
 * starts into a mean and a spread.
 */
#include "start_shifts.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace votrack {

std::vector<StartShift> StartShifts(int starts, uint32_t seed)
{
    std::vector<StartShift> others;
    for (int dy = -kMaxStartShift; dy <= kMaxStartShift; ++dy) {
        for (int dx = -kMaxStartShift; dx <= kMaxStartShift; ++dx) {
            // No shift is left out here because it must come first; 24 others remain to be
            // shuffled.
            if (dx != 0 || dy != 0) {
                others.push_back(StartShift{dx, dy});
            }
        }
    }
    // A hand-written Fisher-Yates: std::shuffle's order differs between
    // standard libraries, and the shifts should not.
    std::mt19937 random(seed);
    for (size_t i = others.size() - 1; i > 0; --i) {
        const size_t j = static_cast<size_t>(random() % (i + 1));
        std::swap(others[i], others[j]);
    }
    std::vector<StartShift> shifts{StartShift{}};
    // Clamped to 1..25, so count - 1 never reaches past the 24 shuffled shifts.
    const size_t count = static_cast<size_t>(std::clamp(starts, 1, kMaxStarts));
    shifts.insert(shifts.end(), others.begin(), others.begin() + static_cast<std::ptrdiff_t>(count - 1));
    return shifts;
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
    if (values.size() > 1) {
        double squares = 0.0;
        for (double v : values) {
            squares += (v - spread.mean) * (v - spread.mean);
        }
        // Divides by n - 1: for 1 and 3 the mean is 2, the squares sum to 2 and sd is about 1.41.
        spread.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    }
    return spread;
}

} // namespace votrack
