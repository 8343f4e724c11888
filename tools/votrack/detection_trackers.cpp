/*
 * Adapts three kinds of tracker to an evaluation where a detector supplies boxes on some of the
 * frames. SetDetection stores the current frame's detector result, and the following Start or Step
 * consumes it through DetectionRect, so it has to be called first. Start ignores its rectangle
 * argument in all three, as the first box is the detector's too. Each call leaves its result in
 * the box and tracking fields of the EvalTracker base. MakeDetectionTracker picks the class by
 * name.
 */
#include "detection_trackers.h"

#include "error.h"
#include "eval_frames.h"
#include "host_session.h"

namespace votrack {
namespace {

// A detection as a host's detector reports it: whole pixels, inside the
// frame. Nothing when it lies wholly outside.
std::optional<cv::Rect> DetectionRect(const DetectorFrame &frame, const cv::Size &size)
{
    if (!frame.box) {
        return std::nullopt;
    }
    // Clipping keeps the part inside the frame: x 600 and width 100 in a 640-wide frame leave a
    // width of 40. A box with no overlap comes out empty and is dropped below.
    cv::Rect rect = StartRect(*frame.box) & cv::Rect(0, 0, size.width, size.height);
    if (rect.width < 1 || rect.height < 1) {
        return std::nullopt;
    }
    return rect;
}

Box ToBox(const cv::Rect &r)
{
    return Box{static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
               static_cast<double>(r.height)};
}

// The library in detection tracking: on detector frames odInfoValid is 1 and
// the objects are what the detector found (none on a miss); on the others
// odInfoValid is 0. A frame it reports in neither detection nor smart-zoom
// tracking has no box.
class LibraryDetectionTracker : public EvalTracker {
public:
    LibraryDetectionTracker(const std::string &deviceDir, const Switches &switches, int label)
        : mDeviceDir(deviceDir), mSwitches(switches), mLabel(label)
    {
    }
    std::string Name() const override { return "libVoTracking"; }
    void SetDetection(const DetectorFrame &frame) override { mFrame = frame; }

    void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &) override
    {
        // The old session is destroyed before the new one is built; assigning alone would have
        // both alive during construction.
        mSession.reset();
        mSession = std::make_unique<HostSession>(mDeviceDir, mSwitches, 30);
        // Nothing the inputs gathered in an earlier run may carry over into the new session.
        mInputs = HostInputs{};
        Run(bgr, nv21);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override { Run(bgr, nv21); }
    void Stop() override { mSession.reset(); }

private:
    void Run(const cv::Mat &bgr, std::vector<uint8_t> &nv21)
    {
        mInputs.odInfoValid = mFrame.ran ? 1 : 0;
        // The inputs live on between frames, so the previous frame's object has to be removed even
        // when no new one is added.
        mInputs.objects.clear();
        if (std::optional<cv::Rect> rect = DetectionRect(mFrame, bgr.size())) {
            mInputs.objects.push_back(TKObject{TKRect{rect->x, rect->y, rect->width, rect->height}, 1.0F, mLabel});
        }
        TKParamOut out;
        mSession->Process(nv21, bgr.cols, bgr.rows, mInputs, out, mTime);
        TakeFields(out);
        // Both conditions are needed: a tracking type of 1 or 2 with trackingValid at 0 still
        // counts as not tracking.
        mTracking = (out.trackingType == 1 || out.trackingType == 2) && out.trackingValid != 0;
        mHasBox = mTracking;
        // Copied even when not tracking, so the box means something only while mHasBox is true.
        mBox = Box{static_cast<double>(out.rect.x), static_cast<double>(out.rect.y),
                   static_cast<double>(out.rect.width), static_cast<double>(out.rect.height)};
    }

    std::string mDeviceDir;
    Switches mSwitches;
    int mLabel;
    // Exists from Start until Stop; Step uses it unchecked and so needs a Start before it.
    std::unique_ptr<HostSession> mSession;
    HostInputs mInputs;
    // Stays until the next SetDetection, so frames without a detection must be set too, or the old
    // box would be passed as a new one.
    DetectorFrame mFrame;
};

// Reports the last detection until the next one: no tracker at all.
class HoldLastDetection : public EvalTracker {
public:
    std::string Name() const override { return "hold last detection"; }
    void SetDetection(const DetectorFrame &frame) override { mFrame = frame; }
    void Start(const cv::Mat &bgr, std::vector<uint8_t> &, const cv::Rect &) override
    {
        // Forgets the box of an earlier run, so nothing is reported until this run's first
        // detection.
        mHasBox = false;
        Take(bgr);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &) override { Take(bgr); }
    bool Working() const override { return false; }

private:
    void Take(const cv::Mat &bgr)
    {
        // There is no else branch: on a miss, or a frame the detector skipped, the earlier box and
        // mHasBox stay as they are, which is the holding.
        if (std::optional<cv::Rect> rect = DetectionRect(mFrame, bgr.size())) {
            mBox = ToBox(*rect);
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
        // Cleared first, so a first frame without a detection leaves the inner tracker unstarted
        // instead of stepping it on state from an earlier run.
        mStarted = false;
        Step(bgr, nv21);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override
    {
        // The inner tracker gets either a Start or a Step on a frame, not both, and nothing at all
        // before the first detection.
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
        // The inner tracker may still hold results of an earlier run, so its flags and time count
        // only once it has been started in this one.
        mHasBox = mStarted && mInner->HasBox();
        mTracking = mStarted && mInner->Tracking();
        mBox = mInner->CurrentBox();
        mTime = mStarted ? mInner->Time() : CallTime{};
    }
    std::unique_ptr<EvalTracker> mInner;
    DetectorFrame mFrame;
    bool mStarted = false;
};

} // namespace

// These names have to match the ones MakeDetectionTracker accepts and the list in its error
// message.
std::vector<std::string> DetectionTrackerNames()
{
    return {"ours", "hold", "kcf", "csrt", "mosse"};
}

std::unique_ptr<EvalTracker> MakeDetectionTracker(const std::string &name, const std::string &deviceDir,
                                                  const Switches &switches, const DetectionProtocol &protocol)
{
    if (name == "ours") {
        return std::make_unique<LibraryDetectionTracker>(deviceDir, switches, protocol.label);
    }
    if (name == "hold") {
        return std::make_unique<HoldLastDetection>();
    }
    // Checked here before calling MakeTracker, so that other names end in this protocol's own
    // error.
    if (name == "kcf" || name == "csrt" || name == "mosse") {
        return std::make_unique<ReinitialisedTracker>(MakeTracker(name, deviceDir, switches));
    }
    throw UsageError("unknown tracker '" + name + "' for the detection protocol (known: ours, hold, kcf, csrt, mosse)");
}

} // namespace votrack
