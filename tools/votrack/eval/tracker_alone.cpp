/*
 * Runs one of the library's trackers by itself as an EvalTracker, chosen by name from a table of
 * rows that say how to get and give back its process-wide instance. Start takes a fresh instance,
 * works out the scale that fits the frame to the tracker's limit, and calls Init; Step calls
 * Update with the input and rectangle kept from the call before. Boxes enter and leave in the
 * caller's frame coordinates, and the tracker sees only fitted ones. Since the instance belongs to
 * the process, at most one object of a kind may be between Start and Stop at a time.
 */
#include "eval/tracker_alone.h"

#include "common/error.h"
#include "dataset/frame_player.h"
#include "eval/protocols/start_shifts.h"
#include "host/host_session_log.h"
#include "media/nv21.h"

#include "ai/ai_vo_tracker.h"
#include "ai/saliency_tracker.h"
#include "device_dir.h"
#include "kcf/tracker/vo_tracker.h"
#include "tracker/tracker_common.h"
#include "vo_log.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

// The host stand-in of the inference service logs through its own copy of
// the log; present only in builds that link the stand-in.
extern "C" __attribute__((weak)) void VoInferenceStandinSetLogSink(Platform::LogSink sink, void *user);

namespace votrack {
namespace {

// Read when a tracker is made and copied into it, so a later change affects only trackers made
// after it.
std::string g_modelDir;

// Keeps the library's error lines while a tracker is made, so that a failure
// is reported as one line that says why.
class ErrorCollector {
public:
    // The sinks are process-wide and hold a raw pointer to this object, so the collector must stay
    // in a scope of its own, with no second one alive inside it.
    ErrorCollector()
    {
        Platform::SetLogSink(&ErrorCollector::Sink, this);
        if (VoInferenceStandinSetLogSink != nullptr) {
            VoInferenceStandinSetLogSink(&ErrorCollector::Sink, this);
        }
    }
    ~ErrorCollector()
    {
        Platform::SetLogSink(nullptr, nullptr);
        if (VoInferenceStandinSetLogSink != nullptr) {
            VoInferenceStandinSetLogSink(nullptr, nullptr);
        }
    }
    // A copy would not be the object the sinks point to, and its destructor would detach the sinks
    // while the first still collects.
    ErrorCollector(const ErrorCollector &) = delete;
    ErrorCollector &operator=(const ErrorCollector &) = delete;
    const std::string &Text() const { return mText; }

private:
    static void Sink(Platform::LogLevel level, const char *, const char *message, void *user)
    {
        if (level != Platform::LogLevel::Error) {
            return;
        }
        // Messages are joined with "; " and lose trailing newlines and spaces, so "a\n" followed
        // by "b" reads "a; b".
        std::string &text = static_cast<ErrorCollector *>(user)->mText;
        text += (text.empty() ? "" : "; ") + std::string(message);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
    }
    std::string mText;
};

// One row per tracker: how to take and give back its process-wide instance,
// and the largest frame side it takes (0: any; larger frames are scaled down
// to fit, boxes scaled with them).
struct AloneKind {
    const char *name;
    const char *displayName;
    int maxSide;
    Tracking::TrackerBase *(*acquire)();
    void (*release)();
};

// These small wrappers give every tracker class the same two function types, so that the table can
// hold them as plain pointers to the common base.
Tracking::TrackerBase *AcquireVo()
{
    return Tracking::VoTracker::GetInstance();
}
void ReleaseVo()
{
    Tracking::VoTracker::DestroyInstance();
}
Tracking::TrackerBase *AcquireSiamese()
{
    return Tracking::AiVoTracker::GetInstance();
}
void ReleaseSiamese()
{
    Tracking::AiVoTracker::DestroyInstance();
}

Tracking::TrackerBase *AcquireSaliency()
{
    return Tracking::SaliencyTracker::GetInstance();
}
void ReleaseSaliency()
{
    Tracking::SaliencyTracker::DestroyInstance();
}

// Trackers keep a reference to their row, which is valid for the whole run because the table is
// static.
const AloneKind kKinds[] = {
    {"vo-alone", "VoTracker alone", 0, AcquireVo, ReleaseVo},
    {"ai-alone", "AiVoTracker alone", Tracking::kAiMaxFrameSide, AcquireSiamese, ReleaseSiamese},
    {"sal-alone", "Saliency alone", Tracking::SaliencyTracker::kMaxFrameSide, AcquireSaliency, ReleaseSaliency},
};

// The touch state's choice of search window for a target of this size.
float PaddingFor(const cv::Rect &box, const cv::Size &frame)
{
    // Compares longer side with longer side. In a 1280 wide frame a target of 700 gets 1.6, one of
    // 400 gets 2.0 and one of 100 gets 2.5: the larger the target, the smaller the padding.
    const float targetSide = static_cast<float>(std::max(box.width, box.height));
    const float frameSide = static_cast<float>(std::max(frame.width, frame.height));
    if (0.5F * frameSide < targetSide) {
        return 1.6F;
    }
    return 0.3F * frameSide < targetSide ? 2.0F : 2.5F;
}

class AloneTracker : public EvalTracker {
public:
    AloneTracker(const AloneKind &kind, const std::string &modelDir) : mKind(kind), mModelDir(modelDir)
    {
        if (LibraryInfoLinesRaised()) {
            Platform::SetLogThreshold(Platform::LogLevel::Warn);
        }
    }
    ~AloneTracker() override { Stop(); }
    std::string Name() const override { return mKind.displayName; }

    void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &box) override
    {
        // Gives back the instance of the previous sequence first, so that no state from it reaches
        // this one.
        Stop();
        // A fresh instance per sequence; the Siamese tracker loads its models here.
        Platform::SetDeviceDir(mModelDir.c_str());
        std::string why;
        {
            // The inner scope detaches the sinks before the null check can throw; the text is
            // copied out because the collector ends with the scope.
            ErrorCollector errors;
            mTracker = mKind.acquire();
            why = errors.Text();
        }
        if (mTracker == nullptr) {
            throw Error(std::string(mKind.name) + ": the tracker could not be created with the models in " + mModelDir +
                        (why.empty() ? "" : ": " + why));
        }
        // Must precede ToFrame, ToTracker and SetFrame, which all use the scale and size it sets.
        Fit(bgr.size());
        // Clears what the last sequence left. Padding is then set once and holds for every Step,
        // as SetFrame replaces only the size and the image pointer.
        mInput = Tracking::TrackerInput();
        mInput.padding = PaddingFor(ToFrame(box), mFitted);
        mRect = ToTracker(box);
        SetFrame(bgr, nv21);
        // Started after SetFrame, so scaling and conversion to NV21 are not counted in the
        // tracker's time.
        const CallTimer timer;
        const float confidence = mTracker->Init(mInput, mRect);
        Finish(timer, confidence);
    }

    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override
    {
        // Without a started tracker the results of the last call stay as they are.
        if (mTracker == nullptr) {
            return;
        }
        SetFrame(bgr, nv21);
        const CallTimer timer;
        // The rectangle carries over from call to call in fitted coordinates; it is never rebuilt
        // from the rounded-back box.
        const float confidence = mTracker->Update(mInput, mRect);
        Finish(timer, confidence);
    }

    void Stop() override
    {
        if (mTracker != nullptr) {
            mKind.release();
            mTracker = nullptr;
        }
    }

    // Every Update searches, whatever its confidence.
    bool Working() const override { return mTracker != nullptr; }

private:
    // Picks one scale for both axes, so the shape is kept up to the even rounding. With a limit of
    // 500, a 1000x750 frame gets scale 0.5 and becomes 500x374, as 375 is odd. Frames within the
    // limit keep scale 1 and their own size.
    void Fit(const cv::Size &size)
    {
        mScale = 1.0;
        mFitted = size;
        if (mKind.maxSide > 0 && (size.width > mKind.maxSide || size.height > mKind.maxSide)) {
            mScale = std::min(static_cast<double>(mKind.maxSide) / size.width,
                              static_cast<double>(mKind.maxSide) / size.height);
            // Even sides for NV21, never past the limit.
            mFitted = cv::Size(static_cast<int>(size.width * mScale) & ~1, static_cast<int>(size.height * mScale) & ~1);
        }
    }

    void SetFrame(const cv::Mat &bgr, std::vector<uint8_t> &nv21)
    {
        // Frames that need no scaling use the caller's buffer directly. Either way the input holds
        // only a pointer, so the buffer must live until the tracker call returns.
        uint8_t *data = nv21.data();
        if (mFitted != bgr.size()) {
            cv::resize(bgr, mResized, mFitted, 0, 0, cv::INTER_AREA);
            BgrToNv21(mResized, mFittedNv21);
            data = mFittedNv21.data();
        }
        mInput.width = mFitted.width;
        mInput.height = mFitted.height;
        mInput.imageData = data;
    }

    cv::Rect ToFrame(const cv::Rect &box) const
    {
        // StartRect rounds and keeps each side at least 1, so a box 1 pixel wide at scale 0.25
        // does not shrink to nothing.
        return StartRect(Box{box.x * mScale, box.y * mScale, box.width * mScale, box.height * mScale});
    }
    TKRect ToTracker(const cv::Rect &box) const
    {
        const cv::Rect r = ToFrame(box);
        return TKRect{r.x, r.y, r.width, r.height};
    }

    void Finish(const CallTimer &timer, float confidence)
    {
        // The time is taken first, to leave the work below out of it.
        mTime = timer.Elapsed();
        mTracking = confidence > 0.0F;
        // A box is reported even at zero confidence; only mTracking tells that the target was not
        // found.
        mHasBox = true;
        // Undoes the scale: x = 50 in the tracker's frame at scale 0.5 is 100 in the caller's.
        mBox = Box{mRect.x / mScale, mRect.y / mScale, mRect.width / mScale, mRect.height / mScale};
    }

    const AloneKind &mKind;
    std::string mModelDir;
    Tracking::TrackerBase *mTracker = nullptr;
    Tracking::TrackerInput mInput;
    TKRect mRect = {0, 0, 0, 0};
    double mScale = 1.0;
    cv::Size mFitted;
    cv::Mat mResized;
    std::vector<uint8_t> mFittedNv21;
};

} // namespace

std::unique_ptr<EvalTracker> MakeAloneTracker(const std::string &name, const std::string &deviceDir)
{
    for (const AloneKind &kind : kKinds) {
        if (name == kind.name) {
            return std::make_unique<AloneTracker>(kind, g_modelDir.empty() ? deviceDir : g_modelDir);
        }
    }
    return nullptr;
}

void SetAloneModelDir(const std::string &dir)
{
    g_modelDir = dir;
}

} // namespace votrack
