/*
 * Adapts trackers to a protocol in which a detector supplies boxes on some frames. The caller must
 * pass the frame's detection through SetDetection before each Start or Step, since both act on the
 * stored one. One adapter keeps the last detected box, the other restarts a wrapped tracker on a
 * detection and updates it in between. Both ignore the start box given to Start, so without a
 * usable detection on the first frame they begin with no box.
 */
#include "eval/detection_trackers.h"

#include "common/error.h"
#include "eval/library_tracker.h"

namespace votrack {
namespace {

// Reports the last detection until the next one: no tracker at all.
class HoldLastDetection : public EvalTracker {
public:
    std::string Name() const override { return "hold last detection"; }
    void SetDetection(const DetectorFrame &frame) override { mFrame = frame; }
    void Start(const cv::Mat &bgr, std::vector<uint8_t> &, const cv::Rect &) override
    {
        // Forgets the box of the previous sequence, which would otherwise be reported until the
        // first detection here.
        mHasBox = false;
        Take(bgr);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &) override { Take(bgr); }
    // No tracking work is done, so the evaluation loop records no step times for it.
    bool Working() const override { return false; }

private:
    void Take(const cv::Mat &bgr)
    {
        // Without a usable detection the old box stays: with detections on frames 1 and 5, frames
        // 2 to 4 repeat the box of frame 1.
        if (std::optional<cv::Rect> rect = DetectionRect(mFrame, bgr.size())) {
            mBox = BoxOf(*rect);
            mHasBox = true;
        }
        mTracking = mHasBox;
    }
    DetectorFrame mFrame;
};

// An OpenCV tracker started afresh on every detection and updated between.
class ReinitialisedTracker : public EvalTracker {
public:
    explicit ReinitialisedTracker(std::unique_ptr<EvalTracker> inner) : mInner(std::move(inner)) {}
    std::string Name() const override { return mInner->Name() + " re-init"; }
    void SetDetection(const DetectorFrame &frame) override { mFrame = frame; }

    // The first frame's box is the detector's, like every later start.
    void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &) override
    {
        // The wrapped tracker may still hold state from an earlier sequence. Clearing the flag
        // hides it until a detection starts it again.
        mStarted = false;
        Step(bgr, nv21);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override
    {
        // A detection replaces the update on its frame. With detections on frames 2 and 5, frame 1
        // has no box, 2 and 5 start the tracker, and 3 and 4 update it.
        if (std::optional<cv::Rect> rect = DetectionRect(mFrame, bgr.size())) {
            mInner->Start(bgr, nv21, *rect);
            mStarted = true;
        } else if (mStarted) {
            mInner->Step(bgr, nv21);
        }
        Copy();
    }
    void Stop() override { mInner->Stop(); }
    bool Working() const override { return mStarted && mInner->Working(); }

private:
    void Copy()
    {
        mHasBox = mStarted && mInner->HasBox();
        mTracking = mStarted && mInner->Tracking();
        // Copied even before the first start, so the box means something only while mHasBox is
        // true.
        mBox = mInner->CurrentBox();
        mTime = mStarted ? mInner->Time() : CallTime{};
    }
    std::unique_ptr<EvalTracker> mInner;
    DetectorFrame mFrame;
    bool mStarted = false;
};

} // namespace

std::vector<std::string> DetectionTrackerNames()
{
    // These names must match the branches of MakeDetectionTracker and its error text.
    return {"ours", "hold", "kcf", "csrt", "mosse"};
}

std::unique_ptr<EvalTracker> MakeDetectionTracker(const std::string &name, const std::string &deviceDir,
                                                  const Switches &switches, const DetectionProtocol &protocol)
{
    if (name == "ours") {
        // Detection tracking, on detector frames odInfoValid 1 with what the
        // detector found (none on a miss), 0 between; smart zoom counts too.
        return MakeLibraryTracker({deviceDir,
                                   switches,
                                   LibraryInput::Detection,
                                   protocol.label,
                                   {TK_TRACKING_SMART_ZOOM, TK_TRACKING_DETECTION}});
    }
    if (name == "hold") {
        return std::make_unique<HoldLastDetection>();
    }
    if (name == "kcf" || name == "csrt" || name == "mosse") {
        return std::make_unique<ReinitialisedTracker>(MakeTracker(name, deviceDir, switches));
    }
    throw UsageError("unknown tracker '" + name + "' for the detection protocol (known: ours, hold, kcf, csrt, mosse)");
}

} // namespace votrack
