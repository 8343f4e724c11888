// The choice of votrack tune among the settings it ran: the most frames on
// target while the false box stays within the limit a camera can bear.
#ifndef VOTRACK_TUNE_CHOICE_H
#define VOTRACK_TUNE_CHOICE_H

#include <cstddef>
#include <vector>

namespace votrack {

constexpr double kDefaultMaxFalseBox = 0.02;

struct TunePoint {
    double onTarget = 0.0; // shares, 0..1
    double falseBox = 0.0;
    double auc = 0.0;
};

// The point with the highest on target among those with a false box of at
// most `maxFalseBox`; equal on target goes to the higher AUC, then to the
// earlier point. points.size() when none is within the limit.
size_t ChooseSetting(const std::vector<TunePoint> &points, double maxFalseBox);

} // namespace votrack

#endif // VOTRACK_TUNE_CHOICE_H
