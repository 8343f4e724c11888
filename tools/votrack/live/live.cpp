#include "live/live.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/ground_truth.h"
#include "host/detector.h"
#include "host/host_session.h"
#include "host/saliency_detector.h"
#include "host/switches.h"
#include "live/live_overlay.h"
#include "media/annotate.h"
#include "media/frame_scale.h"
#include "media/frame_source.h"
#include "media/nv21.h"
#include "replay/replay.h"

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
    return key == 65363 || key == 0x01000014 || (key & 0xFF) == '.';
}
bool IsLeft(int key)
{
    return key == 65361 || key == 0x01000012 || (key & 0xFF) == ',';
}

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
        cv::Rect box(mouse.start, cv::Point(x, y));
        mouse.drag.reset();
        if (box.width >= kMinDrag && box.height >= kMinDrag) {
            mouse.released = box;
        }
    }
}

} // namespace

int RunLive(const LiveOptions &options, const std::string &deviceDir)
{
    FrameSource source(options.input);
    std::vector<Box> truth = options.groundTruth.empty() ? std::vector<Box>{} : LoadGroundTruth(options.groundTruth);
    double scale = options.scale;
    if (options.scaleFit) {
        scale = FitNeuralLimit(source.Size(), scale);
    }
    const cv::Size even = ScaledSize(source.Size(), scale);
    const bool saliencyFits = FitsNeuralLimit(even);

    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        throw Error("live needs a display (DISPLAY is not set); votrack replay writes the same into files");
    }
    // No tool bar: the window is the picture, pixel for pixel, so a drag's
    // corners are the frame's coordinates.
    cv::namedWindow(kWindow, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
    Mouse mouse;
    cv::setMouseCallback(kWindow, OnMouse, &mouse);

    HostSession session(deviceDir, options.switches, static_cast<int>(source.Fps() + 0.5), true);
    DetectorOptions detectorOptions;
    detectorOptions.kind = "hog";
    detectorOptions.every = kDetectEvery;
    std::unique_ptr<DetectorRun> detector;
    SaliencyDetector saliency(kSaliencyEvery);
    session.TakeLines();

    LiveState state;
    state.paused = options.paused;
    bool endSaliency = false;
    HostInputs inputs;
    std::deque<std::pair<int, cv::Mat>> kept; // frames shown, for a step back
    size_t position = 0;                      // index into `kept` of the frame shown
    std::vector<uint8_t> nv21;
    int handed = 0; // frames handed to the library
    const int delay = std::max(1, static_cast<int>(1000.0 / std::max(1.0, source.Fps())));

    // Hands the shown frame to the library with the host's inputs.
    auto process = [&](bool touched) {
        const cv::Mat &frame = kept[position].second;
        state.frameNumber = kept[position].first;
        BgrToNv21(frame, nv21);
        HostInputs frameInputs = inputs;
        if (!touched) {
            frameInputs.objects.clear();
            frameInputs.odInfoValid = 0;
            if (detector) {
                detector->Apply(handed, frame, frameInputs);
            }
            if (state.saliency) {
                saliency.Apply(frame, handed, frameInputs);
            } else if (endSaliency) {
                // A salient entry without size is how a host ends saliency
                // tracking; without it the state follows its region on.
                TKObject none{};
                none.label = kSalientLabel;
                frameInputs.objects.push_back(none);
                frameInputs.odInfoValid = 1;
                endSaliency = false;
            }
        }
        TKParamOut out;
        double ms = 0.0;
        session.Process(nv21, frame.cols, frame.rows, frameInputs, out, ms);
        ++handed;
        const int endedMode = state.out.trackingType;
        state.out = out;
        const std::string reason = StopReason(session.TakeLines());
        if (!reason.empty()) {
            state.reason = "frame " + std::to_string(state.frameNumber) + ", " + ModeName(endedMode) + " by the " +
                           RuleText(reason);
            std::printf("frame %d: %s ended by the %s\n", state.frameNumber, ModeName(endedMode).c_str(),
                        RuleText(reason).c_str());
            std::fflush(stdout);
        }
        const int index = state.frameNumber - 1;
        state.truth.reset();
        if (index >= 0 && static_cast<size_t>(index) < truth.size()) {
            const Box &b = truth[index];
            state.truth = cv::Rect2d(b.x * scale, b.y * scale, b.width * scale, b.height * scale);
        }
        if (state.touch && state.touchFrame != state.frameNumber) {
            state.touch.reset();
        }
    };
    // The next frame of the input (or of the frames kept, after a step back).
    auto advance = [&]() {
        if (position + 1 < kept.size()) {
            ++position;
            return true;
        }
        cv::Mat frame;
        int number = 0;
        while (source.Next(frame, number)) {
            if (number < options.firstFrame) {
                continue;
            }
            kept.emplace_back(number, EvenCrop(ScaleFrame(frame, scale)));
            if (kept.size() > kKeptFrames) {
                kept.pop_front();
            }
            position = kept.size() - 1;
            return true;
        }
        return false;
    };

    if (!advance()) {
        throw Error(options.input + ": no frames from frame " + std::to_string(options.firstFrame));
    }
    process(false);
    bool announced = false;
    for (;;) {
        if (mouse.released) {
            const cv::Rect box =
                *mouse.released & cv::Rect(0, 0, kept[position].second.cols, kept[position].second.rows);
            mouse.released.reset();
            if (box.width >= kMinDrag && box.height >= kMinDrag) {
                inputs.touchId += 1;
                inputs.touchRect = TKRect{box.x, box.y, box.width, box.height};
                state.touch = inputs.touchRect;
                state.touchFrame = state.frameNumber;
                state.touchId = inputs.touchId;
                state.reason.clear();
                std::printf("touch #%d at frame %d: %d,%d,%d,%d\n", inputs.touchId, state.frameNumber, box.x, box.y,
                            box.width, box.height);
                std::fflush(stdout);
                // The touch belongs to the frame the user saw: it is handed over again with it.
                process(true);
            }
        }
        state.drag = mouse.drag;
        cv::imshow(kWindow, LiveOverlay(kept[position].second, state));
        const int key = cv::waitKeyEx(state.paused || state.atEnd ? 30 : delay);
        if (!announced) {
            // From here on the window shows frames and takes the mouse.
            std::printf("window open on frame %d\n", state.frameNumber);
            std::fflush(stdout);
            announced = true;
        }
        const int low = key & 0xFF;
        bool step = false;
        if (key == 27 || low == 'q') {
            break;
        } else if (low == ' ') {
            state.paused = !state.paused;
        } else if (IsRight(key)) {
            state.paused = true;
            step = true;
        } else if (IsLeft(key)) {
            state.paused = true;
            if (position > 0) {
                --position;
                state.atEnd = false;
                process(false);
            }
        } else if (low == 'd') {
            detector = detector ? nullptr : std::make_unique<DetectorRun>(detectorOptions);
            state.detector = detector != nullptr;
        } else if (low == 's') {
            if (!saliencyFits && !state.saliency) {
                state.message = "saliency takes frames of at most 768x768: start with --scale fit";
            } else {
                state.saliency = !state.saliency;
                endSaliency = !state.saliency;
                state.message.clear();
            }
        }
        if ((step || (!state.paused && !state.atEnd)) && !state.atEnd) {
            if (advance()) {
                process(false);
            } else {
                state.atEnd = true;
            }
        }
        if (cv::getWindowProperty(kWindow, cv::WND_PROP_VISIBLE) < 1) {
            break;
        }
    }
    cv::destroyAllWindows();
    return 0;
}

} // namespace votrack
