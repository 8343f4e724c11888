// A real object detector standing in for the camera host's: OpenCV's HOG
// people detector or a Haar cascade, run on every frame or every Nth, its
// boxes reported as TKObject entries under one label, with odInfoValid set on
// the frames the detector ran, as a host sets it when a result arrives.
#ifndef VOTRACK_DETECTOR_H
#define VOTRACK_DETECTOR_H

#include "host/scenario.h"
#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace votrack {

struct DetectorOptions {
    std::string kind; // "" none, "hog", "haar:NAME" or "haar:FILE.xml"
    int every = 1;    // run on frames 1, 1 + every, 1 + 2 every, ... of the replay
    int label = 1;    // label every detection is reported with
    double minScore = 0.5;

    bool Enabled() const { return !kind.empty(); }
    std::string Describe() const;
};

class Detector {
public:
    virtual ~Detector() = default;
    // Boxes inside the frame, best score first, at most TK_MAX_OBJECT_NUM.
    virtual std::vector<TKObject> Detect(const cv::Mat &bgr) = 0;
};

// Throws UsageError for an unknown detector, Error for a cascade that will not load.
std::unique_ptr<Detector> MakeDetector(const DetectorOptions &options);

// The detector as a replay runs it: on its frames it replaces the scenario's
// objects and sets odInfoValid 1; on the others it reports no result
// (odInfoValid 0, no objects).
class DetectorRun {
public:
    explicit DetectorRun(const DetectorOptions &options);
    bool Enabled() const { return mDetector != nullptr; }
    // `index` counts replayed frames from 0. True when the detector ran.
    bool Apply(int index, const cv::Mat &bgr, HostInputs &inputs);
    int Runs() const { return mRuns; }
    int Detections() const { return mDetections; }
    double MeanMs() const { return mRuns > 0 ? mTotalMs / mRuns : 0.0; }

private:
    DetectorOptions mOptions;
    std::unique_ptr<Detector> mDetector;
    int mRuns = 0;
    int mDetections = 0;
    double mTotalMs = 0.0;
};

// Detector boxes on a frame, dashed, with the label and score.
void DrawDetections(cv::Mat &frame, const std::vector<TKObject> &objects, double scale, const cv::Scalar &colour);

} // namespace votrack

#endif // VOTRACK_DETECTOR_H
