// A host gone wrong, frame after frame: every field of TKParamIn the library
// reads takes, now and then, a value no sane host sends (boxes at the int32
// limits, negative sizes, NaN and infinite scores and ratios, unset or
// poisoned transforms, counts out of range, unknown states, angles and
// labels, detector buffers of the wrong size), over a textured object moving
// on a textured background, with the software accelerator offered on some
// frames; for runs of frames that accelerator breaks its requests (answers
// -1, throws, cuts the list to 9 entries or grows it by 5, or calls back into
// the library from inside AivProcess). Touch, saliency, object detection with
// and without the neural tracker, smart zoom and motion all get their share.
//
// Every result the library marks valid is checked as a host would use it: a
// finite confidence, a positive size, a box within int32 that covers part of
// the frame. Before each phase a FIFO stands in the control file's place:
// creation must come back at once, and every frame must then be answered
// TK_ALGO_DISABLED. The closing report counts the frames per mode, the valid
// results that fail that check, and the log lines per frame. The exit status is 1 when
// any valid result failed. Built with the sanitizers it is the soak of the
// library's defences.
//
// The inference service writes its own lines; they are counted apart, with
// the kinds of line that came most often.
//
//   hostile_soak [--frames N] [--seed N] [--report N]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "device_dir.h"
#include "soft_aiv_context.h"
#include "support/control_file.h"
#include "vo_log.h"
#include "vo_tracking.h"

// The stand-in service's hook, absent from builds with another service.
extern "C" __attribute__((weak)) void VoInferenceStandinSetLogSink(Platform::LogSink sink, void *user);

namespace {

struct Options {
    long long frames = 100000;
    long long report = 10000;
    unsigned seed = 1;
};

bool ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (next == nullptr) {
            return false;
        }
        char *end = nullptr;
        const long long value = std::strtoll(next, &end, 10);
        if (end == next || *end != '\0' || value <= 0) {
            return false;
        }
        if (arg == "--frames") {
            options.frames = value;
        } else if (arg == "--report") {
            options.report = value;
        } else if (arg == "--seed") {
            options.seed = static_cast<unsigned>(value);
        } else {
            return false;
        }
        ++i;
    }
    return true;
}

// Log lines counted per frame instead of printed: a soak at hostile values
// would otherwise spend its time writing to stderr.
struct LogCount {
    long long total = 0;
    long long frame = 0;
    long long worstFrame = 0;
    long long worstFrameIndex = -1;
    long long errors = 0;
    std::vector<std::string> frameLines;
    std::vector<std::string> worstLines; // the lines of the frame that logged most
};
LogCount g_log;

// Lines by text with the numbers taken out, so that the repeats of one
// message are counted together.
struct KindCount {
    long long total = 0;
    std::map<std::string, long long> byKind;

    void Add(const char *message)
    {
        ++total;
        std::string kind;
        for (const char *c = message; *c != '\0'; ++c) {
            const bool number = (*c >= '0' && *c <= '9') || (*c == '-' && c[1] >= '0' && c[1] <= '9');
            if (!number) {
                kind += *c;
            } else if (kind.empty() || kind.back() != '#') {
                kind += '#';
            }
        }
        ++byKind[kind];
    }

    void Print(const char *what) const
    {
        std::vector<std::pair<long long, std::string>> kinds;
        for (const auto &entry : byKind) {
            kinds.emplace_back(entry.second, entry.first);
        }
        std::sort(kinds.rbegin(), kinds.rend());
        std::printf("%s: %lld lines%s\n", what, total, kinds.empty() ? "" : ", most often:");
        for (size_t i = 0; i < kinds.size() && i < 8; ++i) {
            std::printf("  %7lld x %s\n", kinds[i].first, kinds[i].second.c_str());
        }
    }
};
KindCount g_libraryKinds;
KindCount g_service; // the inference service's own lines

void CountServiceLine(Platform::LogLevel, const char *, const char *message, void *)
{
    g_service.Add(message);
}

void CountLine(Platform::LogLevel level, const char *, const char *message, void *)
{
    ++g_log.total;
    ++g_log.frame;
    g_libraryKinds.Add(message);
    if (level == Platform::LogLevel::Error) {
        ++g_log.errors;
    }
    if (g_log.frameLines.size() < 2000) {
        g_log.frameLines.emplace_back(message);
    }
}

void StartFrameLog()
{
    g_log.frame = 0;
    g_log.frameLines.clear();
}

void EndFrameLog(long long frame)
{
    if (g_log.frame > g_log.worstFrame) {
        g_log.worstFrame = g_log.frame;
        g_log.worstFrameIndex = frame;
        g_log.worstLines = g_log.frameLines;
    }
}

// The distinct lines of the frame that logged most, with their counts.
void PrintWorstFrameLog()
{
    std::vector<std::string> lines = g_log.worstLines;
    std::sort(lines.begin(), lines.end());
    std::printf("frame %lld logged most, %lld lines:\n", g_log.worstFrameIndex, g_log.worstFrame);
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i]) {
            ++j;
        }
        std::printf("  %5zu x %s\n", j - i, lines[i].c_str());
        i = j;
    }
}

// One frame buffer per size the host may send; the sizes the library is
// told always describe the buffer it is given.
struct Frame {
    int width;
    int height;
    std::vector<uint8_t> pixels;
};

uint8_t Texture(int x, int y, int seed)
{
    const double v =
        128.0 + 60.0 * std::sin(x * 0.31 + seed) * std::cos(y * 0.23) + 30.0 * std::sin((x + 2 * y) * 0.07);
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, v)));
}

// The object, a textured square of the given side, at (ox, oy) over the background.
void Draw(Frame &frame, int ox, int oy, int side)
{
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool inside = x >= ox && x < ox + side && y >= oy && y < oy + side;
            frame.pixels[static_cast<size_t>(y) * frame.width + x] =
                inside ? Texture(x - ox, y - oy, 3) : static_cast<uint8_t>(Texture(x, y, 0) / 3 + 60);
        }
    }
    uint8_t *chroma = frame.pixels.data() + static_cast<size_t>(frame.width) * frame.height;
    std::fill(chroma, chroma + static_cast<size_t>(frame.width) * (frame.height / 2), uint8_t{128});
}

class Hostile {
public:
    explicit Hostile(unsigned seed) : mRandom(seed) {}

    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom) < p; }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }
    template <typename T, size_t N> T Pick(const T (&values)[N]) { return values[Int(0, static_cast<int>(N) - 1)]; }

    int32_t Extreme()
    {
        const int32_t values[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 1000000, INT_MAX - 1, INT_MAX};
        return Pick(values);
    }

    float Number()
    {
        const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                -1.0F,
                                0.0F,
                                1e-30F,
                                1e30F,
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min()};
        return Pick(values);
    }

    // Near the object most of the time, anywhere or at the limits otherwise.
    TKRect Box(const TKRect &object, int width, int height)
    {
        if (!Chance(0.3)) {
            return TKRect{object.x + Int(-4, 4), object.y + Int(-4, 4), object.width + Int(-4, 4),
                          object.height + Int(-4, 4)};
        }
        switch (Int(0, 4)) {
            case 0:
                return TKRect{Extreme(), Extreme(), Extreme(), Extreme()};
            case 1:
                return TKRect{Int(-2 * width, 2 * width), Int(-2 * height, 2 * height), Int(-width, 2 * width),
                              Int(-height, 2 * height)};
            case 2:
                return TKRect{object.x, object.y, -object.width, -object.height};
            case 3:
                return TKRect{Int(-5000, 5000), Int(-5000, 5000), Int(1, 200), Int(1, 200)};
            default:
                return TKRect{object.x, object.y, Int(0, 3) == 0 ? 0 : 1000000, Int(0, 3) == 0 ? 0 : 1000000};
        }
    }

    void Homography(float (&h)[9])
    {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, h);
        switch (Int(0, 5)) {
            case 0:
                std::fill(h, h + 9, 0.0F); // a host that never fills it
                break;
            case 1:
                h[Int(0, 8)] = Number();
                break;
            case 2:
                h[2] = static_cast<float>(Int(-8, 8));
                h[5] = static_cast<float>(Int(-8, 8));
                break;
            case 3:
                for (float &v : h) {
                    v = std::uniform_real_distribution<float>(-2.0F, 2.0F)(mRandom);
                }
                break;
            default:
                break;
        }
    }

private:
    std::mt19937 mRandom;
};

// The software accelerator, breaking its requests in one of these ways while
// a fault is set.
enum AccelFault { kServes, kRefuses, kThrows, kCutsList, kGrowsList, kCallsBack, kAccelFaultCount };
const char *const kAccelFaultNames[kAccelFaultCount] = {"served",   "refused",   "threw",
                                                        "cut to 9", "grew by 5", "called back"};

class HostileAccelerator : public TKAivContext {
public:
    explicit HostileAccelerator(std::shared_ptr<SoftAiv::SoftAivContext> soft) : mSoft(std::move(soft)) {}

    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        ++requests[fault];
        switch (fault) {
            case kRefuses:
                return -1;
            case kThrows:
                throw std::runtime_error("accelerator lost");
            case kCutsList:
                params->resize(9);
                return 0;
            case kGrowsList:
                params->resize(params->size() + 5, AivParam{nullptr, 0, 0, 0, 0});
                return 0;
            case kCallsBack:
                // Each refused from inside a frame; a library that took the
                // Destroy would free the tracker this request came from.
                DestroyVoTrackingAlgo();
                ClearUpVoTrackingAlgo();
                if (CreateVoTrackingAlgo() == 0) {
                    ++acceptedCallBacks;
                }
                break;
            default:
                break;
        }
        return mSoft->AivProcess(requestCode, params);
    }

    int fault = kServes;
    long long requests[kAccelFaultCount] = {};
    long long acceptedCallBacks = 0;

private:
    std::shared_ptr<SoftAiv::SoftAivContext> mSoft;
};

// What a host would find wrong with a valid result, the first thing; 0 for nothing.
enum Fault { kUsable, kConfidence, kNoSize, kBeyondInt32, kOffFrame, kFaultCount };
const char *const kFaultNames[kFaultCount] = {"usable", "confidence not finite", "no size", "beyond int32",
                                              "off the frame"};

int FindFault(const TKParamOut &out, int width, int height)
{
    const TKRect &r = out.rect;
    if (!std::isfinite(out.confidence)) {
        return kConfidence;
    }
    if (r.width <= 0 || r.height <= 0) {
        return kNoSize;
    }
    if (int64_t{r.x} + r.width > INT_MAX || int64_t{r.y} + r.height > INT_MAX) {
        return kBeyondInt32;
    }
    if (int64_t{r.x} + r.width <= 0 || int64_t{r.y} + r.height <= 0 || r.x >= width || r.y >= height) {
        return kOffFrame;
    }
    return kUsable;
}

// A FIFO in place of the control file, with no writer: an open that waits
// for one would hang here. The library must come back with the algorithm
// off and say so on the frames. False, with a line on stderr, when it does
// not.
bool CreateOnAFifo(const std::string &dir, Frame &frame)
{
    const std::string control = dir + "/VoTrackingConfig.xml";
    std::remove(control.c_str());
    if (mkfifo(control.c_str(), 0600) != 0) {
        std::fprintf(stderr, "hostile_soak: no FIFO could be made at %s\n", control.c_str());
        return false;
    }
    bool answered = CreateVoTrackingAlgo() == 0;
    TKParamIn in{};
    in.width = frame.width;
    in.height = frame.height;
    in.imageData = frame.pixels.data();
    TKParamOut out{};
    answered = answered && ProcessVoTrackingAlgo(&in, &out) == TK_ALGO_DISABLED;
    DestroyVoTrackingAlgo();
    std::remove(control.c_str());
    if (!answered) {
        std::fprintf(stderr, "hostile_soak: a FIFO in place of the control file was not answered TK_ALGO_DISABLED\n");
    }
    return answered;
}

struct Tally {
    long long frames = 0;
    long long byType[7] = {};
    long long invalidValid = 0;
    long long refusedCalls = 0;
    long long byFault[7][kFaultCount] = {}; // per trackingType
};

void PrintTally(long long frame, const Tally &t, double seconds)
{
    std::printf("%10lld %7lld %7lld %7lld %7lld %7lld %7lld %7lld %9lld %9lld %8lld %8.1f\n", frame, t.byType[0],
                t.byType[1], t.byType[2], t.byType[3], t.byType[4], t.byType[5], t.byType[6], t.invalidValid,
                g_log.total, g_log.worstFrame, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: hostile_soak [--frames N] [--seed N] [--report N]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string dir = "/tmp/votracking-hostile-soak-" + std::to_string(getpid());
    fs::create_directories(dir);
    for (const fs::directory_entry &model : fs::directory_iterator(VOTRACKING_MODELS_DIR)) {
        const std::string name = model.path().filename().string();
        if (name == "SiamDW_127.om" || name == "SiamDW_198.om" || name == "fear_aipp.omc") {
            fs::copy_file(model.path(), fs::path(dir) / name, fs::copy_options::overwrite_existing);
        }
    }
    Platform::SetDeviceDir(dir.c_str());
    Platform::SetLogSink(&CountLine, nullptr);
    if (VoInferenceStandinSetLogSink != nullptr) {
        VoInferenceStandinSetLogSink(&CountServiceLine, nullptr);
    }

    std::vector<Frame> frames;
    // 321 x 241: odd sides, which the saliency network's service cannot read.
    for (const auto &size : {std::pair<int, int>{320, 240}, {640, 360}, {800, 600}, {2, 2}, {64, 48}, {321, 241}}) {
        frames.push_back(Frame{size.first, size.second,
                               std::vector<uint8_t>(static_cast<size_t>(size.first) * size.second * 3 / 2, 128)});
    }
    std::vector<uint8_t> otherBuffer(320 * 240 * 3 / 2, 90);
    std::shared_ptr<SoftAiv::SoftAivContext> accelerator = SoftAiv::SoftAivContext::Create(800, 600);
    std::shared_ptr<HostileAccelerator> hostileAccelerator =
        accelerator ? std::make_shared<HostileAccelerator>(accelerator) : nullptr;
    long long escapedExceptions = 0;
    long long destroyedInside = 0;

    Hostile hostile(options.seed);
    Tally tally;
    const auto start = std::chrono::steady_clock::now();
    std::printf("hostile soak: %lld frames, seed %u; per mode (trackingType 0..5, 6 other), valid results that "
                "fail the host's check, log lines\n",
                options.frames, options.seed);
    std::printf("%10s %7s %7s %7s %7s %7s %7s %7s %9s %9s %8s %8s\n", "frames", "none", "zoom", "detect", "motion",
                "touch", "salient", "other", "bad_valid", "log", "log/frame", "seconds");

    // Four phases of a quarter each, the control file changing between them:
    // without and with the neural tracker, each with all modes switched on.
    const char *aiTracking[] = {"0", "1", "0", "1"};
    TKParamIn in{};
    int32_t touchId = 0;
    long long phaseRunning = -1;
    size_t current = 0;
    for (long long frame = 0; frame < options.frames; ++frame) {
        const long long phase = frame * 4 / options.frames;
        if (phase != phaseRunning) {
            phaseRunning = phase;
            DestroyVoTrackingAlgo();
            if (!CreateOnAFifo(dir, frames[0])) {
                return 1;
            }
            WriteControlFile(dir, ControlFileText({{"algoEnable", "1"},
                                                   {"touchTracking", "0"},
                                                   {"motionTracking", "1"},
                                                   {"saliencyTracking", "1"},
                                                   {"aiTracking", aiTracking[phase]}}));
            if (CreateVoTrackingAlgo() != 0) {
                std::fprintf(stderr, "hostile_soak: CreateVoTrackingAlgo failed\n");
                return 1;
            }
            in = TKParamIn{};
        }

        // Mostly the 320 x 240 frame; the others now and then, in runs.
        if (frame % 50 == 0) {
            current =
                hostile.Chance(0.7) ? 0 : static_cast<size_t>(hostile.Int(1, static_cast<int>(frames.size()) - 1));
        }
        Frame &f = frames[current];
        const double t = static_cast<double>(frame) * 0.02;
        // Large enough for detection tracking to take it (sides of 90 for label 1).
        const int side = std::min(100, std::max(1, std::min(f.width, f.height) * 5 / 12));
        const TKRect object = {static_cast<int32_t>(f.width / 2 + f.width * 0.2 * std::cos(t)) - side / 2,
                               static_cast<int32_t>(f.height / 2 + f.height * 0.15 * std::sin(t)) - side / 2, side,
                               side};
        Draw(f, object.x, object.y, side);
        in.width = f.width;
        in.height = f.height;
        in.imageData = f.pixels.data();

        // The scenario: which host feature speaks on this frame, for a while.
        const int scenario = static_cast<int>((frame / 200) % 5);
        in.zoomRatio = hostile.Chance(0.02) ? hostile.Number() : 1.0F;
        // The host's touch switch is on only in the touch scenario, so touch
        // tracking gives way to the others after it.
        in.touchTrackingOn = hostile.Chance(0.05) ? hostile.Extreme() : (scenario == 0 ? 1 : 0);
        if (scenario == 0 && frame % 150 == 0) {
            // A host counter that wraps, as one kept in 32 bits does.
            touchId =
                hostile.Chance(0.1) ? hostile.Extreme() : static_cast<int32_t>(static_cast<uint32_t>(touchId) + 1U);
            in.touchId = touchId;
            in.touchRect = hostile.Box(object, f.width, f.height);
        }
        const bool detector = frame % 5 == 0;
        in.odInfoValid = static_cast<uint8_t>(hostile.Chance(0.05) ? hostile.Int(0, 255) : (detector ? 1 : 0));
        in.objectNum = hostile.Chance(0.05) ? hostile.Extreme() : (detector ? hostile.Int(0, 3) : 0);
        const int labels[] = {1, 2, 3, 4, 5, 21, 25, 0, -1, 16, 19, INT_MAX};
        for (TKObject &o : in.objects) {
            o.rect = hostile.Box(object, f.width, f.height);
            o.score = hostile.Chance(0.1) ? hostile.Number() : 0.9F;
            o.label = scenario == 1 ? 25 : (hostile.Chance(0.2) ? hostile.Pick(labels) : 1);
        }
        if (scenario == 1 && hostile.Chance(0.5)) {
            // A detection beside the salient region: detection tracking takes
            // the frames the saliency tracker cannot.
            in.objects[1] = TKObject{hostile.Box(object, f.width, f.height), 0.9F, 1};
        }
        if (scenario != 1 && frame % 200 < 5) {
            // A salient entry without size ends saliency tracking for the next scenario.
            in.objects[0] = TKObject{{10, 10, 0, 10}, 0.9F, 25};
            in.objectNum = std::max(in.objectNum, 1);
            in.odInfoValid = 1;
        }
        in.smartZoomState = scenario == 3 && frame % 100 == 0 ? 1 : (hostile.Chance(0.02) ? hostile.Int(-1, 3) : 0);
        in.smartZoomRect = hostile.Box(object, f.width, f.height);
        in.odTrackingMode = hostile.Chance(0.05) ? hostile.Extreme() : 0;
        in.szRoiRect = hostile.Box(object, f.width, f.height);
        in.szRoiLabel = hostile.Chance(0.2) ? hostile.Pick(labels) : 5;
        in.szRoiConfidence = hostile.Chance(0.1) ? hostile.Number() : 0.3F;
        in.motionRect = scenario == 4 ? hostile.Box(object, f.width, f.height) : TKRect{0, 0, 0, 0};
        in.globalState = hostile.Chance(0.1) ? hostile.Extreme() : hostile.Int(0, 2);
        in.sceneChangeState = hostile.Chance(0.1) ? hostile.Extreme() : hostile.Int(0, 1);
        hostile.Homography(in.homography);
        const int32_t angles[] = {0, 90, 180, 270, 45, -90, INT_MIN};
        in.rotateAngle = hostile.Chance(0.05) ? hostile.Pick(angles) : 0;
        in.streamType = hostile.Chance(0.05) ? static_cast<uint32_t>(hostile.Extreme()) : 2;
        in.borderMarginX = hostile.Chance(0.05) ? hostile.Extreme() : 16;
        in.borderMarginY = hostile.Chance(0.05) ? hostile.Extreme() : 16;
        in.normalOdOff = static_cast<uint8_t>(hostile.Chance(0.05) ? 1 : 0);
        // The detector's copy: none, the frame itself, or a buffer whose size
        // is told right only when it really has that size.
        switch (hostile.Int(0, 3)) {
            case 0:
                in.aiodBuffer = nullptr;
                break;
            case 1:
                in.aiodBuffer = f.pixels.data();
                in.aiodWidth = f.width;
                in.aiodHeight = f.height;
                break;
            case 2:
                in.aiodBuffer = otherBuffer.data();
                in.aiodWidth = 320;
                in.aiodHeight = 240;
                break;
            default:
                in.aiodBuffer = otherBuffer.data();
                in.aiodWidth = hostile.Extreme();
                in.aiodHeight = hostile.Extreme();
                break;
        }
        in.useAiv = static_cast<uint8_t>(hostile.Chance(0.3) ? 1 : 0);
        if (hostileAccelerator && frame % 20 == 0) {
            // Runs of 20 frames: mostly a working accelerator, now and then a broken one.
            hostileAccelerator->fault = hostile.Chance(0.6) ? kServes : hostile.Int(kRefuses, kCallsBack);
        }
        if (in.useAiv != 0 && hostileAccelerator && hostile.Chance(0.9)) {
            in.aivContext = hostileAccelerator;
            accelerator->CopyBuffersTo(in.aivBuffers);
        } else {
            in.aivContext.reset();
            std::memset(in.aivBuffers, 0, sizeof(in.aivBuffers));
        }

        TKParamOut out{};
        StartFrameLog();
        try {
            if (ProcessVoTrackingAlgo(&in, &out) != 0) {
                ++tally.refusedCalls;
            }
        } catch (...) {
            // The library let the accelerator's exception through.
            ++escapedExceptions;
        }
        EndFrameLog(frame);
        if (StartVoTrackingAlgo() != 0) {
            // The instance went away inside the frame: a call back from the accelerator was taken.
            ++destroyedInside;
            CreateVoTrackingAlgo();
        }
        ++tally.frames;
        ++tally.byType[out.trackingType >= 0 && out.trackingType <= 5 ? out.trackingType : 6];
        const int fault = out.trackingValid == 1 ? FindFault(out, in.width, in.height) : kUsable;
        if (fault != kUsable) {
            ++tally.byFault[out.trackingType >= 0 && out.trackingType <= 5 ? out.trackingType : 6][fault];
            if (tally.invalidValid < 10) {
                std::printf("frame %lld: valid result type %d roi[%d, %d, %d, %d] conf %f on %dx%d\n", frame,
                            out.trackingType, out.rect.x, out.rect.y, out.rect.width, out.rect.height,
                            static_cast<double>(out.confidence), in.width, in.height);
            }
            ++tally.invalidValid;
        }
        if ((frame + 1) % options.report == 0 || frame + 1 == options.frames) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            PrintTally(frame + 1, tally, seconds);
        }
    }
    DestroyVoTrackingAlgo();
    PrintWorstFrameLog();
    g_libraryKinds.Print("library");
    g_service.Print("inference service");
    for (int type = 0; type < 7; ++type) {
        for (int fault = 1; fault < kFaultCount; ++fault) {
            if (tally.byFault[type][fault] > 0) {
                std::printf("valid results of trackingType %d with %s: %lld\n", type, kFaultNames[fault],
                            tally.byFault[type][fault]);
            }
        }
    }
    in.aivContext.reset();
    if (hostileAccelerator) {
        std::printf("accelerator requests by what the accelerator did:");
        for (int f = 0; f < kAccelFaultCount; ++f) {
            std::printf(" %s %lld%s", kAccelFaultNames[f], hostileAccelerator->requests[f],
                        f + 1 < kAccelFaultCount ? "," : "\n");
        }
        std::printf("exceptions out of ProcessVoTrackingAlgo %lld, calls back into the library it took %lld (instance "
                    "destroyed inside a frame %lld), shares of the accelerator still held %ld\n",
                    escapedExceptions, hostileAccelerator->acceptedCallBacks, destroyedInside,
                    hostileAccelerator.use_count() - 1);
    }
    Platform::SetLogSink(nullptr, nullptr);
    if (VoInferenceStandinSetLogSink != nullptr) {
        VoInferenceStandinSetLogSink(nullptr, nullptr);
    }
    Platform::SetDeviceDir(nullptr);
    fs::remove_all(dir);
    std::printf("hostile soak: %lld frames, %lld calls refused, %lld valid results a host could not use, "
                "%lld log lines (%lld errors), at most %lld in one frame, %lld lines of the inference service; "
                "accelerator requests %lld, failed %lld\n",
                tally.frames, tally.refusedCalls, tally.invalidValid, g_log.total, g_log.errors, g_log.worstFrame,
                g_service.total, accelerator ? static_cast<long long>(accelerator->Requests()) : 0LL,
                accelerator ? static_cast<long long>(accelerator->Failures()) : 0LL);
    const bool accelerated =
        !hostileAccelerator ||
        (escapedExceptions == 0 && hostileAccelerator->acceptedCallBacks == 0 && destroyedInside == 0);
    return tally.invalidValid == 0 && accelerated ? 0 : 1;
}
