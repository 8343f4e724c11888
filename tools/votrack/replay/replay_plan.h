// What a replay will do, worked out from its options and the input's frame
// size before anything is written: the scale, the frame range, the ground
// truth and the touches in the library's pixels, and the notes for the
// closing report. Misuse is refused here, with the line the user reads, so
// that it is refused before the run and can be tested without one.
#ifndef VOTRACK_REPLAY_PLAN_H
#define VOTRACK_REPLAY_PLAN_H

#include "host/scenario.h"
#include "replay/replay_options.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

namespace votrack {

struct ReplayPlan {
    double scale = 1.0; // what the frames are resized by, --scale fit included
    cv::Size sourceSize;
    cv::Size scaledSize;
    cv::Size evenSize;                            // what the library gets
    int lastFrame = 0;                            // 0: to the end
    int known = 0;                                // the input's frame count when it tells one, else 0
    int total = 0;                                // frames the progress bar counts; 0 unknown
    std::vector<std::optional<cv::Rect2d>> truth; // in the library's pixels; none where the target is absent
    Scenario scenario;                            // with the touches on the ground truth
    std::vector<std::string> notes;
};

// Throws UsageError or Error on misuse. `countHint` is the input's frame
// count when it tells one, else 0; `exactFrames` the count when it is exact
// (a folder of images), against which the ground truth is checked.
ReplayPlan PlanReplay(const ReplayOptions &options, const cv::Size &sourceSize, int countHint, int exactFrames = 0);

// The files a replay writes into its output folder, and those of votrack
// eval and alone: a replay does not mix its outputs with theirs.
constexpr const char *kCsvName = "frames.csv";
constexpr const char *kVideoName = "annotated.avi";
constexpr const char *kSummaryName = "summary.png";
constexpr const char *kLogName = "library.log";
std::vector<std::string> ReplayOutputNames();
std::vector<std::string> OtherCommandsOutputNames();

std::string SizeText(const cv::Size &size);
std::string RectText(const TKRect &r);

} // namespace votrack

#endif // VOTRACK_REPLAY_PLAN_H
