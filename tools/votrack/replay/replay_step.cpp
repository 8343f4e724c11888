/*
 * Turns one input frame into the picture and the host inputs the library gets, makes the call, and
 * files the outcome in the log, the scores, the CSV and the records before Keep feeds the
 * thumbnails and the video. Frames have to come in order, because each leans on what the one
 * before left behind: its output as the region, its touch id, the last detections and the previous
 * picture.
 */
#include "replay/replay_step.h"

#include "analysis/result_csv.h"
#include "media/annotate.h"
#include "media/frame_scale.h"
#include "media/nv21.h"

#include <cmath>
#include <optional>

namespace votrack {
namespace {

// The frame with detections drawn on it; the frame itself when there are none.
cv::Mat WithDetections(const cv::Mat &frame, const std::vector<TKObject> &objects, const cv::Scalar &colour)
{
    // Without detections the result shares its pixels with the argument, so a caller that wants to
    // draw on it has to clone it first, as Keep does for the video.
    if (objects.empty()) {
        return frame;
    }
    cv::Mat shown = frame.clone();
    DrawDetections(shown, objects, 1.0, colour);
    return shown;
}

TKRect ScaleRect(const TKRect &r, double scale)
{
    // Each field is rounded by itself, halves away from zero: at scale 0.5 an x of 101 becomes 51
    // and a width of 40 becomes 20.
    auto at = [scale](int32_t v) { return static_cast<int32_t>(std::lround(v * scale)); };
    return TKRect{at(r.x), at(r.y), at(r.width), at(r.height)};
}

// With --scale fit the host's boxes are given in the input's pixels and
// follow the frames into the library's.
void ScaleHostBoxes(HostInputs &inputs, double scale)
{
    inputs.touchRect = ScaleRect(inputs.touchRect, scale);
    inputs.motionRect = ScaleRect(inputs.motionRect, scale);
    for (TKObject &o : inputs.objects) {
        o.rect = ScaleRect(o.rect, scale);
    }
// Expands to one assignment for each rectangle in the field list, so a field added to that list is
// scaled as well.
#define VOTRACK_FIELD(name) inputs.detection.name = ScaleRect(inputs.detection.name, scale);
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
}

// A frame without a box of the library's scores as lost.
FrameScore ScoreOutput(const TKParamOut &out, const cv::Rect2d &truth)
{
    const Box gt{truth.x, truth.y, truth.width, truth.height};
    if (out.trackingValid == 0 || out.rect.width <= 0 || out.rect.height <= 0) {
        return Score(nullptr, gt);
    }
    const Box box{static_cast<double>(out.rect.x), static_cast<double>(out.rect.y), static_cast<double>(out.rect.width),
                  static_cast<double>(out.rect.height)};
    return Score(&box, gt);
}

} // namespace

// Options, plan, session and sinks are held by reference and have to outlive this object.
ReplayStep::ReplayStep(const ReplayOptions &options, const ReplayPlan &plan, HostSession &session, ReplaySinks &sinks,
                       double fps)
    : mOptions(options), mPlan(plan), mSession(session), mSinks(sinks), mFps(fps), mDetector(options.detector),
      mSaliency(options.saliencyEvery), mCursor(plan.scenario)
{
}

void ReplayStep::Frame(int frameNumber, const cv::Mat &frame)
{
    const double scale = mPlan.scale;
    cv::Mat even = EvenCrop(ScaleFrame(frame, scale));
    BgrToNv21(even, mNv21);
    HostInputs inputs = mCursor.At(frameNumber);
    // Comes before the region is copied from the library's last output below, which is already in
    // scaled pixels and would otherwise be scaled twice.
    if (mOptions.scaleFit && scale != 1.0) {
        ScaleHostBoxes(inputs, scale);
    }
    // The record of this frame is pushed only at the end, so the size of mRecords is its
    // zero-based index here.
    std::optional<TKObject> salient = mSaliency.Apply(even, static_cast<int>(mRecords.size()), inputs);
    mDetector.Apply(static_cast<int>(mRecords.size()), even, inputs);
    if (salient) {
        // The library sees the frame already converted, without the drawing.
        ++mSalientReports;
        DrawSalientRegion(even, *salient);
    }
    // The back of mRecords is still the previous frame. When that one had no valid tracking, or on
    // the first frame, the region already in the inputs stays.
    if (mOptions.roiFollowsOutput && !mRecords.empty() && mRecords.back().out.trackingValid != 0) {
        const TKParamOut &last = mRecords.back().out;
        inputs.detection.szRoiRect = last.rect;
        inputs.detection.szRoiLabel = last.label;
        inputs.szRoiConfidence = last.confidence;
    }
    // The video shows a frame's own detections; the summary's few frames
    // also the last ones before them, in grey.
    const std::vector<TKObject> noObjects;
    const std::vector<TKObject> &current = inputs.odInfoValid != 0 ? inputs.objects : noObjects;
    if (inputs.odInfoValid != 0) {
        mLastObjects = inputs.objects;
    }
    cv::Mat shown = WithDetections(even, current, cv::Scalar(255, 255, 255));
    TKParamOut out;
    CallTime time;
    int ret = mSession.Process(mNv21, even.cols, even.rows, inputs, out, time);
    const double ms = time.wallMs;
    mTotalMs += ms;
    ReplayFrame record;
    record.frameNumber = frameNumber;
    record.out = out;
    std::vector<LibraryLine> lines = mSession.TakeLines();
    record.stopReason = StopReason(lines);
    mSinks.Log().Add(frameNumber, lines);
    CsvExtras extras;
    extras.stopReason = record.stopReason;
    // The truth may be shorter than the input or have empty entries. Such a frame gets no IoU and
    // adds nothing to mScores, so mScores can be shorter than mRecords.
    if (static_cast<size_t>(frameNumber) <= mPlan.truth.size() && mPlan.truth[frameNumber - 1]) {
        record.truth = mPlan.truth[frameNumber - 1];
        FrameScore score = ScoreOutput(out, *record.truth);
        mScores.push_back(score);
        record.iou = score.iou;
        extras.scored = true;
        extras.iou = score.iou;
        extras.centreError = score.centreError;
    }
    mSinks.Row(CsvRow(frameNumber, ret, out, inputs, ms, extras, !mPlan.truth.empty()));
    // Has to precede Keep, which takes the frame's index from the size of mRecords and finds the
    // previous record at size minus 2.
    mRecords.push_back(record);
    Keep(record, inputs, even, shown);
}

// The summary's thumbnails and the annotated video frame.
void ReplayStep::Keep(const ReplayFrame &record, const HostInputs &inputs, const cv::Mat &even, const cv::Mat &shown)
{
    const int frameNumber = record.frameNumber;
    // A touch is a change of id against the frame before, starting from 0, so an id that stays the
    // same over several frames marks just the first of them.
    bool touchedNow = inputs.touchId != mLastTouchId;
    mLastTouchId = inputs.touchId;
    const TKRect *touch = touchedNow ? &inputs.touchRect : nullptr;
    const int index = static_cast<int>(mRecords.size() - 1);
    // Drawn only for the frames the summary may keep.
    if (mThumbs.Takes(index) || touch != nullptr) {
        const cv::Mat thumbFrame =
            inputs.odInfoValid != 0 ? shown : WithDetections(even, mLastObjects, cv::Scalar(150, 150, 150));
        // Offer tests the index again, so a touched frame outside the regular choice is only
        // pinned.
        mThumbs.Offer(index, thumbFrame, record, touch);
        if (touch != nullptr) {
            mThumbs.Pin(thumbFrame, record, *touch);
        }
    }
    // A previous picture exists only once Keep has run before, which guarantees the two records
    // read here.
    if (!record.stopReason.empty() && !mPreviousFrame.empty()) {
        mThumbs.PinEnd(mPreviousFrame, mRecords[mRecords.size() - 2], record.stopReason);
    }
    if (!record.stopReason.empty()) {
        mShownReason = record.stopReason;
        // A mode that ended on frame 100 at 30 frames per second keeps its reason on the video up
        // to and including frame 160.
        mShownUntil = frameNumber + static_cast<int>(2 * mFps);
    }
    // Kept for the summary, which shows the last box before a mode ended.
    shown.copyTo(mPreviousFrame);
    if (mSinks.VideoOpen()) {
        cv::Mat annotated = shown.clone();
        AnnotateExtras annotate;
        annotate.frameNumber = frameNumber;
        annotate.touch = touch;
        annotate.touchId = inputs.touchId;
        annotate.truth = record.truth ? &*record.truth : nullptr;
        annotate.reason = frameNumber <= mShownUntil ? mShownReason : "";
        DrawResult(annotated, record.out, annotate);
        mSinks.VideoFrame(annotated);
    }
}

} // namespace votrack
