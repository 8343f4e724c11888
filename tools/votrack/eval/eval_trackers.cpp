#include "eval/eval_trackers.h"

#include "common/error.h"
#include "eval/library_tracker.h"
#include "eval/tracker_alone.h"

#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

namespace votrack {
namespace {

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
            mBox = BoxOf(box);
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
            mBox = BoxOf(box);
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

std::unique_ptr<EvalTracker> MakeTracker(const std::string &name, const std::string &deviceDir,
                                         const Switches &switches)
{
    if (name == "ours") {
        // The library loses the target when touch tracking ends: there is no
        // re-touch, so the rest of the sequence is lost.
        return MakeLibraryTracker({deviceDir, switches, LibraryInput::Touch, 1, {TK_TRACKING_TOUCH}});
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
    throw UsageError("unknown tracker '" + name + "' (known: ours, kcf, csrt, mosse, vo-alone, ai-alone, sal-alone)");
}

} // namespace votrack
