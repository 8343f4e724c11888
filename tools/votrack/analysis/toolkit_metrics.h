// Figures other toolkits rank trackers by, beside the OTB success and
// precision plots of metrics.h:
//   GOT-10k      AO, the mean overlap, and SR0.5 / SR0.75, the share of frames
//                whose overlap exceeds 0.5 / 0.75, over the frames of all
//                sequences pooled; the first frame of a run (where the tracker
//                is given the box) is not scored.
//   LaSOT and    normalised precision: the centre error divided, axis by
//   TrackingNet  axis, by the ground truth's width and height, so a large and
//                a small target weigh alike; its curve is the share of frames
//                within thresholds 0, 0.01, ..., 0.5, ranked by the area under it.
// Frames where the target is absent count in none of them.
#ifndef VOTRACK_ANALYSIS_TOOLKIT_METRICS_H
#define VOTRACK_ANALYSIS_TOOLKIT_METRICS_H

#include "analysis/metrics.h"

#include <vector>

namespace votrack {

// Overlaps of scored frames, kept as sums so that pooling sequences pools their frames.
struct OverlapTally {
    double overlapSum = 0.0;
    int frames = 0;
    int above50 = 0;
    int above75 = 0;

    void Add(double overlap);
    void Add(const OverlapTally &other);
    double AverageOverlap() const;
    double SuccessRate50() const;
    double SuccessRate75() const;
};

constexpr int kNormPrecisionSteps = 51; // thresholds 0, 0.01, ..., 0.5

double NormPrecisionThreshold(int step);

// |centre offset| with x divided by the truth's width and y by its height;
// infinite when the tracker reports nothing.
double NormalisedCentreError(const Box *prediction, const Box &truth);

// Share of the errors within each threshold; all zero for no errors.
std::vector<double> NormPrecisionCurve(const std::vector<double> &errors);

} // namespace votrack

#endif // VOTRACK_ANALYSIS_TOOLKIT_METRICS_H
