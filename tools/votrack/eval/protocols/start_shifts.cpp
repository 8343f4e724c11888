/*
 * Rounds a ground-truth box to the whole-pixel start rectangle and draws the seeded set of shifts
 * that move it.
 */
#include "eval/protocols/start_shifts.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace votrack {

// The shift moves the corner and leaves the size alone: x 10.6 with dx -2 gives 9, and a width of
// 0.3 rounds to 0 and is raised to 1.
cv::Rect StartRect(const Box &truth, StartShift shift)
{
    return cv::Rect(static_cast<int>(std::lround(truth.x)) + shift.dx,
                    static_cast<int>(std::lround(truth.y)) + shift.dy,
                    std::max(1, static_cast<int>(std::lround(truth.width))),
                    std::max(1, static_cast<int>(std::lround(truth.height))));
}

std::vector<StartShift> StartShifts(int starts, uint32_t seed)
{
    std::vector<StartShift> others;
    for (int dy = -kMaxStartShift; dy <= kMaxStartShift; ++dy) {
        for (int dx = -kMaxStartShift; dx <= kMaxStartShift; ++dx) {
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
    const size_t count = static_cast<size_t>(std::clamp(starts, 1, kMaxStarts));
    // Takes a prefix of the shuffled 24, so with one seed, 5 starts include the same shifts as 3
    // starts.
    shifts.insert(shifts.end(), others.begin(), others.begin() + static_cast<std::ptrdiff_t>(count - 1));
    return shifts;
}

} // namespace votrack
