// Scores of a tracker against ground truth, in the usual benchmark form:
// the success plot (share of frames whose overlap exceeds a threshold, over
// thresholds 0, 0.05, ..., 1) and its area, and the precision plot (share of
// frames whose centre error is within a threshold, 0..50 pixels).
#ifndef VOTRACK_METRICS_H
#define VOTRACK_METRICS_H

#include "media/box.h"

#include <vector>

namespace votrack {

// A frame the tracker reports nothing for scores overlap 0 and an infinite
// centre error.
struct FrameScore {
    double iou = 0;
    double centreError = 0;
};

double Iou(const Box &a, const Box &b);
double CentreError(const Box &a, const Box &b);
FrameScore Score(const Box *prediction, const Box &truth); // null prediction: lost

constexpr int kSuccessSteps = 21;   // thresholds 0, 0.05, ..., 1.0
constexpr int kPrecisionSteps = 51; // thresholds 0, 1, ..., 50 pixels
constexpr double kPrecisionThreshold = 20.0;

double SuccessThreshold(int step);
double PrecisionThreshold(int step);

// Curves over the frames of one run.
std::vector<double> SuccessCurve(const std::vector<FrameScore> &scores);
std::vector<double> PrecisionCurve(const std::vector<FrameScore> &scores);
// Mean of the success curve: the area under it.
double Auc(const std::vector<double> &successCurve);
double PrecisionAt(const std::vector<FrameScore> &scores, double pixels);

// Point-wise mean of equally long curves (sequences weighted equally).
std::vector<double> MeanCurve(const std::vector<std::vector<double>> &curves);

// Percentile p in [0, 100] with linear interpolation between ranks; 0 for no values.
double Percentile(std::vector<double> values, double p);

// Mean and sample standard deviation (0 for fewer than two values).
struct Spread {
    double mean = 0.0;
    double sd = 0.0;
};
Spread MeanAndSpread(const std::vector<double> &values);

} // namespace votrack

#endif // VOTRACK_METRICS_H
