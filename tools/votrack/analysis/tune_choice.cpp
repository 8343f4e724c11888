/*
 * Picks the best setting in one pass over the points, in order.
 */
#include "analysis/tune_choice.h"

namespace votrack {

size_t ChooseSetting(const std::vector<TunePoint> &points, double maxFalseBox)
{
    // points.size() stands for "none yet", so the first point within the limit is taken whatever
    // its figures.
    size_t best = points.size();
    for (size_t i = 0; i < points.size(); ++i) {
        const TunePoint &p = points[i];
        if (p.falseBox > maxFalseBox) {
            continue;
        }
        // Strict comparisons leave a full tie with the earlier point.
        if (best == points.size() || p.onTarget > points[best].onTarget ||
            (p.onTarget == points[best].onTarget && p.auc > points[best].auc)) {
            best = i;
        }
    }
    return best;
}

} // namespace votrack
