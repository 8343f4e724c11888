// The summary picture of a replay: frames of the run with their boxes above
// the confidence per frame, the mode of every frame as a band, and where and
// why a rule of the library ended a mode.
#ifndef VOTRACK_REPLAY_SUMMARY_H
#define VOTRACK_REPLAY_SUMMARY_H

#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <vector>

namespace votrack {

// What the summary knows of one replayed frame.
struct ReplayFrame {
    int frameNumber = 0;
    TKParamOut out{};
    std::string stopReason;          // a rule's reason for ending a mode on this frame
    std::optional<cv::Rect2d> truth; // the ground-truth box, in the library's pixels
    std::optional<double> iou;       // overlap of the output with it
};

// A picture of one frame for the strip: the whole frame, or a crop around a
// small target, so that the target can still be seen.
struct Thumb {
    int frameNumber = 0;
    cv::Mat image;
    cv::Point2d origin; // library coordinates of the picture's top-left corner
    double scale = 1.0;
    ReplayFrame record;
    bool touched = false;
    TKRect touch{};
    bool cropped = false;
    std::string endNote; // the frame is the last before a rule ended the mode
};

// Keeps evenly spaced thumbnails of a stream of unknown length: every
// stride-th frame, halving the set and doubling the stride when it is full.
class ThumbKeeper {
public:
    bool Takes(int index) const { return index % mStride == 0; }
    void Offer(int index, const cv::Mat &frame, const ReplayFrame &record, const TKRect *touch);
    // The frame of the first touch is kept whatever the stride.
    void Pin(const cv::Mat &frame, const ReplayFrame &record, const TKRect &touch);
    // The last frame before the first rule that ended a mode is kept too.
    void PinEnd(const cv::Mat &frame, const ReplayFrame &record, const std::string &reason);
    // Up to `count` thumbnails: the first touch (when there is one), then
    // frames spread evenly over the rest of the run, the last included.
    std::vector<const Thumb *> Pick(size_t count) const;

private:
    std::vector<Thumb> mThumbs;
    std::optional<Thumb> mPinned;
    std::optional<Thumb> mEnd;
    int mStride = 1;
};

struct SummaryText {
    std::string title;                                // sequence or file name, frames, detector
    std::vector<std::string> notes;                   // lines under the title (ground-truth figures)
    std::vector<std::pair<int, std::string>> touches; // frame, label
    bool modelSeries = false;                         // shade the frames the neural tracker was in charge
};

cv::Mat SummaryPicture(const SummaryText &text, const ThumbKeeper &thumbs, const std::vector<ReplayFrame> &records);

// The thumbnail of a frame: whole, or cropped around the target when it is
// small in the frame. Exposed for the tests.
Thumb MakeThumb(const cv::Mat &frame, const ReplayFrame &record, const TKRect *touch);

} // namespace votrack

#endif // VOTRACK_REPLAY_SUMMARY_H
