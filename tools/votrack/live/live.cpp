#include "live/live.h"

#include "common/error.h"
#include "dataset/truth_check.h"
#include "host/detector.h"
#include "host/host_session.h"
#include "host/saliency_detector.h"
#include "host/switches.h"
#include "live/live_overlay.h"
#include "media/annotate.h"
#include "media/frame_scale.h"
#include "media/frame_source.h"
#include "media/nv21.h"

#include <opencv2/highgui.hpp>

#include <cstdio>
#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace votrack {
namespace {

const char *const kWindow = "votrack live";
constexpr int kSaliencyEvery = 10;
constexpr int kDetectEvery = 5;
constexpr size_t kKeptFrames = 300; // frames a step back can return to
constexpr int kMinDrag = 4;         // smaller drags are clicks, not boxes
// Arrow keys as waitKeyEx reports them under GTK and under Qt.
bool IsRight(int key)
{
    // The low byte drops modifier bits that may sit above the character, so '.' is still
    // recognised with them set.
    return key == 65363 || key == 0x01000014 || (key & 0xFF) == '.';
}
bool IsLeft(int key)
{
    return key == 65361 || key == 0x01000012 || (key & 0xFF) == ',';
}

// Handover between the mouse callback and the loop in Live. `drag` follows the pointer while the
// button is down; `released` holds a finished box until the loop resets it, and a second drag
// finished before that replaces the first.
struct Mouse {
    bool down = false;
    cv::Point start;
    std::optional<cv::Rect> drag;
    std::optional<cv::Rect> released;
};

void OnMouse(int event, int x, int y, int, void *user)
{
    Mouse &mouse = *static_cast<Mouse *>(user);
    if (event == cv::EVENT_LBUTTONDOWN) {
        mouse.down = true;
        mouse.start = cv::Point(x, y);
        mouse.drag.reset();
    } else if (event == cv::EVENT_MOUSEMOVE && mouse.down) {
        mouse.drag = cv::Rect(mouse.start, cv::Point(x, y));
    } else if (event == cv::EVENT_LBUTTONUP && mouse.down) {
        mouse.down = false;
        // The rectangle is built from two corners in either order: a drag from (50,60) to (20,30)
        // gives x 20, y 30, width 30, height 30.
        cv::Rect box(mouse.start, cv::Point(x, y));
        mouse.drag.reset();
        if (box.width >= kMinDrag && box.height >= kMinDrag) {
            mouse.released = box;
        }
    }
}

// What the window plays: the frames' scale (--scale fit included) and
// whether saliency may be switched on at that size.
struct LivePlan {
    double scale = 1.0;
    bool saliencyFits = false;
};

LivePlan PlanLive(const LiveOptions &options, const cv::Size &sourceSize)
{
    LivePlan plan;
    plan.scale = options.scale;
    if (options.scaleFit) {
        plan.scale = FitNeuralLimit(sourceSize, plan.scale);
    }
    plan.saliencyFits = FitsNeuralLimit(ScaledSize(sourceSize, plan.scale));
    return plan;
}

// The clip in the window: the frames kept for a step back, the host's
// inputs, and the library's call on the frame shown.
class LiveRun {
public:
    LiveRun(const LiveOptions &options, const LivePlan &plan, FrameSource &source, const SequenceTruth &truth,
            const std::string &deviceDir)
        : mOptions(options), mPlan(plan), mSource(source), mTruth(truth),
          mSession(deviceDir, options.switches, static_cast<int>(source.Fps() + 0.5), true), mSaliency(kSaliencyEvery)
    {
        mDetectorOptions.kind = "hog";
        mDetectorOptions.every = kDetectEvery;
        mSession.TakeLines();
        mState.paused = options.paused;
    }

    // Hands the shown frame to the library with the host's inputs.
    void Process(bool touched);
    // The next frame of the input (or of the frames kept, after a step back).
    bool Advance();
    // A drag released on the frame shown.
    void Touch(const cv::Rect &released);
    // False when the key ends the run.
    bool Key(int key);

    const cv::Mat &Shown() const { return mKept[mPosition].second; }
    LiveState &State() { return mState; }

private:
    const LiveOptions &mOptions;
    const LivePlan &mPlan;
    FrameSource &mSource;
    const SequenceTruth &mTruth;
    HostSession mSession;
    DetectorOptions mDetectorOptions;
    std::unique_ptr<DetectorRun> mDetector;
    SaliencyDetector mSaliency;
    LiveState mState;
    bool mEndSaliency = false;
    HostInputs mInputs;
    std::deque<std::pair<int, cv::Mat>> mKept; // frames shown, for a step back
    size_t mPosition = 0;                      // index into mKept of the frame shown
    std::vector<uint8_t> mNv21;
    int mHanded = 0; // frames handed to the library
};

void LiveRun::Process(bool touched)
{
    const cv::Mat &frame = mKept[mPosition].second;
    mState.frameNumber = mKept[mPosition].first;
    BgrToNv21(frame, mNv21);
    HostInputs frameInputs = mInputs;
    if (!touched) {
        frameInputs.objects.clear();
        frameInputs.odInfoValid = 0;
        if (mDetector) {
            mDetector->Apply(mHanded, frame, frameInputs);
        }
        if (mState.saliency) {
            mSaliency.Apply(frame, mHanded, frameInputs);
        } else if (mEndSaliency) {
            // A salient entry without size is how a host ends saliency
            // tracking; without it the state follows its region on.
            TKObject none{};
            none.label = kSalientLabel;
            frameInputs.objects.push_back(none);
            frameInputs.odInfoValid = 1;
            mEndSaliency = false;
        }
    }
    TKParamOut out;
    CallTime time;
    mSession.Process(mNv21, frame.cols, frame.rows, frameInputs, out, time);
    ++mHanded;
    const int endedMode = mState.out.trackingType;
    mState.out = out;
    const std::string reason = StopReason(mSession.TakeLines());
    if (!reason.empty()) {
        mState.reason =
            "frame " + std::to_string(mState.frameNumber) + ", " + ModeName(endedMode) + " by the " + RuleText(reason);
        std::printf("frame %d: %s ended by the %s\n", mState.frameNumber, ModeName(endedMode).c_str(),
                    RuleText(reason).c_str());
        std::fflush(stdout);
    }
    const int index = mState.frameNumber - 1;
    mState.truth.reset();
    if (index >= 0 && mTruth.Present(static_cast<size_t>(index))) {
        const Box &b = mTruth.boxes[static_cast<size_t>(index)];
        const double scale = mPlan.scale;
        mState.truth = cv::Rect2d(b.x * scale, b.y * scale, b.width * scale, b.height * scale);
    }
    if (mState.touch && mState.touchFrame != mState.frameNumber) {
        mState.touch.reset();
    }
}

bool LiveRun::Advance()
{
    if (mPosition + 1 < mKept.size()) {
        ++mPosition;
        return true;
    }
    cv::Mat frame;
    int number = 0;
    while (mSource.Next(frame, number)) {
        if (number < mOptions.firstFrame) {
            continue;
        }
        mKept.emplace_back(number, EvenCrop(ScaleFrame(frame, mPlan.scale)));
        if (mKept.size() > kKeptFrames) {
            mKept.pop_front();
        }
        mPosition = mKept.size() - 1;
        return true;
    }
    return false;
}

void LiveRun::Touch(const cv::Rect &released)
{
    const cv::Rect box = released & cv::Rect(0, 0, Shown().cols, Shown().rows);
    if (box.width < kMinDrag || box.height < kMinDrag) {
        return;
    }
    mInputs.touchId += 1;
    mInputs.touchRect = TKRect{box.x, box.y, box.width, box.height};
    mState.touch = mInputs.touchRect;
    mState.touchFrame = mState.frameNumber;
    mState.touchId = mInputs.touchId;
    mState.reason.clear();
    std::printf("touch #%d at frame %d: %d,%d,%d,%d\n", mInputs.touchId, mState.frameNumber, box.x, box.y, box.width,
                box.height);
    std::fflush(stdout);
    // The touch belongs to the frame the user saw: it is handed over again with it.
    Process(true);
}

bool LiveRun::Key(int key)
{
    const int low = key & 0xFF;
    bool step = false;
    if (key == 27 || low == 'q') {
        return false;
    } else if (low == ' ') {
        mState.paused = !mState.paused;
    } else if (IsRight(key)) {
        mState.paused = true;
        step = true;
    } else if (IsLeft(key)) {
        mState.paused = true;
        if (mPosition > 0) {
            --mPosition;
            mState.atEnd = false;
            Process(false);
        }
    } else if (low == 'd') {
        mDetector = mDetector ? nullptr : std::make_unique<DetectorRun>(mDetectorOptions);
        mState.detector = mDetector != nullptr;
    } else if (low == 's') {
        if (!mPlan.saliencyFits && !mState.saliency) {
            mState.message = "saliency takes frames of at most 768x768: start with --scale fit";
        } else {
            mState.saliency = !mState.saliency;
            mEndSaliency = !mState.saliency;
            mState.message.clear();
        }
    }
    if ((step || (!mState.paused && !mState.atEnd)) && !mState.atEnd) {
        if (Advance()) {
            Process(false);
        } else {
            mState.atEnd = true;
        }
    }
    return true;
}

} // namespace

int RunLive(const LiveOptions &options, const std::string &deviceDir)
{
    FrameSource source(options.input);
    // Checked as every command checks a ground truth, before the window opens.
    CheckTruth(options.groundTruth, source.ExactCount() ? source.CountHint() : 0, source.Size(), options.input,
               TruthCoverage::AtMost);
    const LivePlan plan = PlanLive(options, source.Size());
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        throw Error("live needs a display (DISPLAY is not set); votrack replay writes the same into files");
    }
    // No tool bar: the window is the picture, pixel for pixel, so a drag's
    // corners are the frame's coordinates.
    cv::namedWindow(kWindow, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
    Mouse mouse;
    cv::setMouseCallback(kWindow, OnMouse, &mouse);

    LiveRun run(options, plan, source, options.groundTruth, deviceDir);
    const int delay = std::max(1, static_cast<int>(1000.0 / std::max(1.0, source.Fps())));
    if (!run.Advance()) {
        throw Error(options.input + ": no frames from frame " + std::to_string(options.firstFrame));
    }
    run.Process(false);
    bool announced = false;
    for (;;) {
        if (mouse.released) {
            const cv::Rect released = *mouse.released;
            mouse.released.reset();
            run.Touch(released);
        }
        LiveState &state = run.State();
        state.drag = mouse.drag;
        cv::imshow(kWindow, LiveOverlay(run.Shown(), state));
        const int key = cv::waitKeyEx(state.paused || state.atEnd ? 30 : delay);
        if (!announced) {
            // From here on the window shows frames and takes the mouse.
            std::printf("window open on frame %d\n", state.frameNumber);
            std::fflush(stdout);
            announced = true;
        }
        if (!run.Key(key)) {
            break;
        }
        if (cv::getWindowProperty(kWindow, cv::WND_PROP_VISIBLE) < 1) {
            break;
        }
    }
    cv::destroyAllWindows();
    return 0;
}

} // namespace votrack
