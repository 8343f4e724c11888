#include "eval_trackers.h"

#include "error.h"
#include "tracker_alone.h"

#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

namespace votrack {
namespace {

// The library. A frame where it reports no touch tracking has no box: the
// target counts as lost. There is no re-touch, so once touch tracking ends
// the rest of the sequence is lost.
class LibraryTracker : public EvalTracker {
public:
    LibraryTracker(const std::string &deviceDir, const Switches &switches) : mDeviceDir(deviceDir), mSwitches(switches)
    {
    }
    std::string Name() const override { return "libVoTracking"; }

    void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &box) override
    {
        // A fresh instance per sequence, as a camera host creates one per session.
        mSession.reset();
        mSession = std::make_unique<HostSession>(mDeviceDir, mSwitches, 30);
        mInputs = HostInputs{};
        mInputs.touchId = 1;
        mInputs.touchRect = TKRect{box.x, box.y, box.width, box.height};
        Run(bgr, nv21);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override { Run(bgr, nv21); }
    void Stop() override { mSession.reset(); }

private:
    void Run(const cv::Mat &bgr, std::vector<uint8_t> &nv21)
    {
        TKParamOut out;
        mSession->Process(nv21, bgr.cols, bgr.rows, mInputs, out, mTime);
        TakeFields(out);
        mTracking = out.trackingType == 4 && out.trackingValid != 0;
        mHasBox = mTracking;
        mBox = Box{static_cast<double>(out.rect.x), static_cast<double>(out.rect.y),
                   static_cast<double>(out.rect.width), static_cast<double>(out.rect.height)};
    }

    std::string mDeviceDir;
    Switches mSwitches;
    std::unique_ptr<HostSession> mSession;
    HostInputs mInputs;
};

// An OpenCV tracker. When its update reports the target lost it keeps its
// last box, so it is scored at its best.
class OpenCvTracker : public EvalTracker {
public:
    using Factory = cv::Ptr<cv::Tracker> (*)();
    OpenCvTracker(const std::string &name, Factory factory) : mName(name), mFactory(factory) {}
    std::string Name() const override { return mName; }

    void Start(const cv::Mat &bgr, std::vector<uint8_t> &, const cv::Rect &box) override
    {
        mTracker = mFactory();
        const CallTimer timer;
        try {
            mTracker->init(bgr, box);
            mTracking = true;
            mHasBox = true;
            mBox = Box{static_cast<double>(box.x), static_cast<double>(box.y), static_cast<double>(box.width),
                       static_cast<double>(box.height)};
        } catch (const cv::Exception &) {
            mTracker.release(); // never started: no box for the whole sequence
            mTracking = false;
            mHasBox = false;
        }
        mTime = timer.Elapsed();
    }

    void Step(const cv::Mat &bgr, std::vector<uint8_t> &) override
    {
        if (mTracker.empty()) {
            mTime = CallTime{};
            return;
        }
        cv::Rect box;
        const CallTimer timer;
        bool found = false;
        try {
            found = mTracker->update(bgr, box);
        } catch (const cv::Exception &) {
            found = false;
        }
        mTime = timer.Elapsed();
        mTracking = found;
        if (found) {
            mBox = Box{static_cast<double>(box.x), static_cast<double>(box.y), static_cast<double>(box.width),
                       static_cast<double>(box.height)};
        }
    }
    void Stop() override { mTracker.release(); }
    // An update that reports the target lost has still searched for it.
    bool Working() const override { return !mTracker.empty(); }

private:
    std::string mName;
    Factory mFactory;
    cv::Ptr<cv::Tracker> mTracker;
};

cv::Ptr<cv::Tracker> MakeKcf()
{
    return cv::TrackerKCF::create();
}
cv::Ptr<cv::Tracker> MakeCsrt()
{
    return cv::TrackerCSRT::create();
}
cv::Ptr<cv::Tracker> MakeMosse()
{
    // MOSSE exists only in the legacy interface; the adapter gives it the current one.
    return cv::legacy::upgradeTrackingAPI(cv::legacy::TrackerMOSSE::create());
}

} // namespace

std::vector<std::string> TrackerNames()
{
    return {"ours", "kcf", "csrt", "mosse"};
}

std::unique_ptr<EvalTracker> MakeTracker(const std::string &name, const std::string &deviceDir,
                                         const Switches &switches)
{
    if (name == "ours") {
        return std::make_unique<LibraryTracker>(deviceDir, switches);
    }
    if (name == "kcf") {
        return std::make_unique<OpenCvTracker>("OpenCV KCF", MakeKcf);
    }
    if (name == "csrt") {
        return std::make_unique<OpenCvTracker>("OpenCV CSRT", MakeCsrt);
    }
    if (name == "mosse") {
        return std::make_unique<OpenCvTracker>("OpenCV MOSSE", MakeMosse);
    }
    if (std::unique_ptr<EvalTracker> alone = MakeAloneTracker(name, deviceDir)) {
        return alone;
    }
    throw UsageError("unknown tracker '" + name + "' (known: ours, kcf, csrt, mosse, vo-alone, ai-alone)");
}

} // namespace votrack
