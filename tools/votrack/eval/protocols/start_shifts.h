// Several starts per sequence: the first box shifted by whole pixels, so a
// figure is the mean over starts with its spread, not the luck of one start.
// Near a point where a tracker loses its target, one pixel at the start can
// decide whether it keeps it, and one start's AUC is then a coin toss.
#ifndef VOTRACK_START_SHIFTS_H
#define VOTRACK_START_SHIFTS_H

#include "media/box.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace votrack {

struct StartShift {
    int dx = 0;
    int dy = 0;
};

constexpr int kMaxStartShift = 2; // pixels, in x and in y
constexpr int kMaxStarts = (2 * kMaxStartShift + 1) * (2 * kMaxStartShift + 1);

// `starts` shifts (1 .. kMaxStarts), all different: the first is no shift,
// so one start is the unshifted run; the others are the remaining whole-pixel
// shifts of up to kMaxStartShift in a seeded order. The same seed always
// gives the same shifts.
std::vector<StartShift> StartShifts(int starts, uint32_t seed);

// The box a tracker is started on: the ground truth rounded, at least 1 x 1,
// then moved by the start's shift.
cv::Rect StartRect(const Box &truth, StartShift shift = {});

} // namespace votrack

#endif // VOTRACK_START_SHIFTS_H
