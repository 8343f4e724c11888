// One frame of a replay: the host's inputs of the frame (scenario, detectors,
// region), the library's call, the score against the ground truth, the row
// of frames.csv, the annotated video frame and the summary's thumbnails.
#ifndef VOTRACK_REPLAY_STEP_H
#define VOTRACK_REPLAY_STEP_H

#include "analysis/metrics.h"
#include "host/detector.h"
#include "host/host_session.h"
#include "host/saliency_detector.h"
#include "host/scenario.h"
#include "replay/replay_options.h"
#include "replay/replay_plan.h"
#include "replay/replay_sinks.h"
#include "replay/replay_summary.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace votrack {

class ReplayStep {
public:
    ReplayStep(const ReplayOptions &options, const ReplayPlan &plan, HostSession &session, ReplaySinks &sinks,
               double fps);

    // Frame `frameNumber` (1-based) of the input, as read.
    void Frame(int frameNumber, const cv::Mat &frame);

    const std::vector<ReplayFrame> &Records() const { return mRecords; }
    const std::vector<FrameScore> &Scores() const { return mScores; }
    double TotalMs() const { return mTotalMs; }
    int SalientReports() const { return mSalientReports; }
    const ThumbKeeper &Thumbs() const { return mThumbs; }
    const DetectorRun &Detector() const { return mDetector; }

private:
    void Keep(const ReplayFrame &record, const HostInputs &inputs, const cv::Mat &even, const cv::Mat &shown);

    const ReplayOptions &mOptions;
    const ReplayPlan &mPlan;
    HostSession &mSession;
    ReplaySinks &mSinks;
    double mFps;
    DetectorRun mDetector;
    SaliencyDetector mSaliency;
    ScenarioCursor mCursor;
    ThumbKeeper mThumbs;
    std::vector<ReplayFrame> mRecords;
    std::vector<FrameScore> mScores;
    std::vector<uint8_t> mNv21;
    double mTotalMs = 0.0;
    int mLastTouchId = 0;
    std::vector<TKObject> mLastObjects; // the host's last detector result
    int mSalientReports = 0;
    std::string mShownReason; // the last reason, kept on the video for two seconds
    cv::Mat mPreviousFrame;
    int mShownUntil = 0;
};

} // namespace votrack

#endif // VOTRACK_REPLAY_STEP_H
