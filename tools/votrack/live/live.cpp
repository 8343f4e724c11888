#include "live.h"

#include "annotate.h"
#include "detector.h"
#include "error.h"
#include "frame_scale.h"
#include "frame_source.h"
#include "ground_truth.h"
#include "host_session.h"
#include "live_overlay.h"
#include "nv21.h"
#include "replay.h"
#include "saliency_detector.h"
#include "switches.h"
#include "text_parse.h"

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
constexpr int kNeuralFrameLimit = 768;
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

const char *const kLiveHelp =
    "usage: votrack live [VIDEO|FOLDER] [options]\n"
    "\n"
    "Plays VIDEO or an image FOLDER (or a sequence folder holding img/) through libVoTracking in a\n"
    "window, as a camera preview. Drag a box with the mouse to touch it: the library gets a new\n"
    "touchId with that box on the frame shown. The overlay shows the box in the colour of its mode,\n"
    "the mode, confidence, trackCnt, the near-border and low-confidence flags, and the rule that last\n"
    "ended tracking. Without INPUT it plays the built-in demo clip (opencv-doc's vtest.avi).\n"
    "\n"
    "keys: space pause/play, right arrow (or .) one frame on, left arrow (or ,) one frame back (the\n"
    "      frame is handed to the library again), d the HOG people detector on/off (detection mode),\n"
    "      s the salient-region detector on/off (saliency mode; off, it reports one empty salient\n"
    "      region, which ends saliency tracking), q or Esc quit\n"
    "\n"
    "Every touch and every rule that ended a mode is also printed on stdout, one line each.\n"
    "\n"
    "options:\n"
    "  --first N             start at frame N\n"
    "  --paused              start paused on the first frame\n"
    "  --config KEY=VALUE    a switch of the control file (repeatable), as for replay\n"
    "  --scale F|fit         resize every frame by F, or (fit) to the 768 x 768 that saliency mode takes\n"
    "  --groundtruth FILE    draw the true box of every frame (a sequence folder brings its own)\n";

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

struct LiveOptions {
    std::string input;
    int firstFrame = 1;
    bool paused = false;
    double scale = 1.0;
    bool scaleFit = false;
    Switches switches;
    std::string groundTruth;
};

LiveOptions ParseLive(int argc, char **argv)
{
    LiveOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const std::string &name) {
            if (i + 1 >= argc) {
                throw UsageError(name + " needs a value");
            }
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kLiveHelp, stdout);
            std::exit(0);
        } else if (arg == "--first") {
            const std::string v = value(arg);
            if (!ParseInt(v, options.firstFrame) || options.firstFrame < 1) {
                throw UsageError("--first expects a whole number of at least 1, got '" + v + "'");
            }
        } else if (arg == "--paused") {
            options.paused = true;
        } else if (arg == "--config") {
            options.switches.Apply(value(arg));
        } else if (arg == "--scale") {
            const std::string v = value(arg);
            char *end = nullptr;
            options.scaleFit = v == "fit";
            options.scale = options.scaleFit ? 1.0 : std::strtod(v.c_str(), &end);
            if (!options.scaleFit && (v.empty() || *end != '\0' || !(options.scale >= 0.1 && options.scale <= 8))) {
                throw UsageError("--scale expects fit or a number from 0.1 to 8, got '" + v + "'");
            }
        } else if (arg == "--groundtruth") {
            options.groundTruth = value(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option '" + arg + "' for live");
        } else if (options.input.empty()) {
            options.input = arg;
        } else {
            throw UsageError("live takes one INPUT, got a second: '" + arg + "'");
        }
    }
    if (options.input.empty()) {
        options.input = BuiltInReplay().input;
        if (options.firstFrame == 1) {
            options.firstFrame = BuiltInReplay().firstFrame;
        }
    }
    std::error_code ec;
    if (fs::is_directory(fs::path(options.input) / "img", ec)) {
        const fs::path folder(options.input);
        options.input = (folder / "img").string();
        if (options.groundTruth.empty() && fs::is_regular_file(folder / "groundtruth_rect.txt", ec)) {
            options.groundTruth = (folder / "groundtruth_rect.txt").string();
        }
    }
    // Saliency can be switched on at any time, so the control file has it on
    // from the start; the state runs only while the detector reports.
    options.switches.Set("saliencyTracking", 1);
    return options;
}

} // namespace

int Live(int argc, char **argv, const std::string &deviceDir)
{
    LiveOptions options = ParseLive(argc, argv);
    FrameSource source(options.input);
    std::vector<Box> truth = options.groundTruth.empty() ? std::vector<Box>{} : LoadGroundTruth(options.groundTruth);
    double scale = options.scale;
    const cv::Size size = ScaledSize(source.Size(), scale);
    if (options.scaleFit && (size.width > kNeuralFrameLimit || size.height > kNeuralFrameLimit)) {
        scale *= std::min(static_cast<double>(kNeuralFrameLimit) / size.width,
                          static_cast<double>(kNeuralFrameLimit) / size.height);
    }
    const cv::Size even = ScaledSize(source.Size(), scale);
    const bool saliencyFits = even.width <= kNeuralFrameLimit && even.height <= kNeuralFrameLimit;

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
        CallTime time;
        session.Process(nv21, frame.cols, frame.rows, frameInputs, out, time);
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
