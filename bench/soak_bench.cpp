// Soak run of touch tracking through the six functions, as a camera host
// drives them: a textured object circles over a block-textured background,
// the user touches it again every few hundred frames, and every 10^4 frames a
// line shows the process's resident memory, the time per frame, the share of
// frames tracked and the heap allocations of the interval. A flat curve is
// the point: memory, time and allocations must not grow with the frame count.
//
//   soak_bench [--frames N | --long] [--report N] [--retouch N] [--size WxH]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "support/bench_device_dir.h"
#include "support/control_file.h"
#include "support/vo_tracker_test_frames.h"
#include "vo_tracking.h"

namespace {

using TrackerTestFrames::Background;
using TrackerTestFrames::Object;

// Defaults for a run without arguments. ParseOptions replaces them in argument order, so with both
// --long and --frames the later one wins. The three counts must stay above zero, because main
// takes the frame number modulo report and retouch.
struct Options {
    long long frames = 100000;
    long long report = 10000;
    long long retouch = 600;
    int width = 640;
    int height = 480;
};

void Usage(std::FILE *stream)
{
    std::fprintf(stream, "usage: soak_bench [--frames N | --long] [--report N] [--retouch N] [--size WxH]\n"
                         "  --frames N   frames to run (default 100000)\n"
                         "  --long       run 1000000 frames\n"
                         "  --report N   frames between report lines (default 10000)\n"
                         "  --retouch N  frames between the user's touches (default 600)\n"
                         "  --size WxH   frame size (default 640x480)\n");
}

// Takes the whole string or nothing: "12x" fails because the parse stops at the x, an empty string
// because no digit was read, and zero or a negative number by the range test. On failure value
// keeps what it held.
bool ParseCount(const char *text, long long &value)
{
    char *end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || parsed <= 0) {
        return false;
    }
    value = parsed;
    return true;
}

// Returns 0 to run, 1 after --help, 2 on a bad argument.
int ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null for the last argument, so an option given there without its value matches none of
        // the branches that need one and ends in the final else as incomplete.
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 1;
        } else if (arg == "--long") {
            options.frames = 1000000;
        } else if (arg == "--frames" && next != nullptr) {
            ok = ParseCount(next, options.frames);
            ++i;
        } else if (arg == "--report" && next != nullptr) {
            ok = ParseCount(next, options.report);
            ++i;
        } else if (arg == "--retouch" && next != nullptr) {
            ok = ParseCount(next, options.retouch);
            ++i;
        } else if (arg == "--size" && next != nullptr) {
            // Both numbers must parse and lie in 64..4096. The fields may already be overwritten
            // when the test fails, which does no harm because the caller then quits without using
            // them.
            ok = std::sscanf(next, "%dx%d", &options.width, &options.height) == 2 && options.width >= 64 &&
                 options.height >= 64 && options.width <= 4096 && options.height <= 4096;
            ++i;
        } else {
            std::fprintf(stderr, "soak_bench: unknown or incomplete argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "soak_bench: bad value for %s\n", arg.c_str());
            return 2;
        }
    }
    return 0;
}

// A "Vm..." line of /proc/self/status in MiB: VmRSS now, VmHWM the peak.
double StatusMiB(const char *key)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0.0;
    }
    char line[256];
    long kib = 0;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        // The colon has to follow the key directly, so a key that is merely the beginning of a
        // longer field name does not match.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            // strtol skips the blanks before the number and stops at the unit after it. If no line
            // matches, kib stays 0 and the result is 0.0, the same as when the file cannot be
            // opened.
            kib = std::strtol(line + keyLength + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return static_cast<double>(kib) / 1024.0;
}

// The frame the host hands over: the background with the object drawn on top.
// Only the object's old and new boxes are redrawn between frames.
class SoakScene {
public:
    // Allocates a full-size luma plane followed by half as many chroma bytes, 460800 bytes for
    // 640x480. All start at 128, which leaves the chroma neutral grey; only the luma part is ever
    // painted afterwards.
    SoakScene(int width, int height)
        : mWidth(width), mHeight(height), mBackground{7, 16, 128, 60},
          mPixels(static_cast<size_t>(width) * height * 3 / 2, 128)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                mPixels[static_cast<size_t>(y) * width + x] = mBackground.Luma(x, y);
            }
        }
        mObject.seed = 11;
        // An empty box makes the erase in the first MoveTo paint nothing.
        mObject.box = {0, 0, 0, 0};
    }

    // The buffer is never resized, so the pointer stays valid for the life of the scene and main
    // can store it once before the loop.
    uint8_t *Data() { return mPixels.data(); }
    const TKRect &Box() const { return mObject.box; }

    // The object's path: a slow ellipse with a wobble, one lap per 1500 frames.
    void MoveTo(long long frame)
    {
        // Erasing has to come first, while mObject.box still holds the old place. The two boxes
        // usually overlap, and a later erase would wipe part of the newly drawn object.
        Paint(mObject.box, false);
        const double t = static_cast<double>(frame) * 2.0 * 3.14159265358979 / 1500.0;
        const int side = std::min(mWidth, mHeight) / 7;
        const double cx = mWidth / 2.0 + mWidth * 0.3 * std::cos(t) + 6.0 * std::sin(7.0 * t);
        const double cy = mHeight / 2.0 + mHeight * 0.3 * std::sin(t);
        // At frame 0 of a 640x480 run, side is 480 / 7 = 68 and the centre is (320 + 192, 240),
        // which gives the box {478, 206, 68, 68}.
        mObject.box = {static_cast<int32_t>(cx) - side / 2, static_cast<int32_t>(cy) - side / 2, side, side};
        Paint(mObject.box, true);
    }

private:
    void Paint(const TKRect &box, bool object)
    {
        // Clipping to the frame keeps the writes inside the luma plane even if a box reaches over
        // an edge.
        for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, mHeight); ++y) {
            for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, mWidth); ++x) {
                mPixels[static_cast<size_t>(y) * mWidth + x] = object ? mObject.Luma(x, y) : mBackground.Luma(x, y);
            }
        }
    }

    int mWidth;
    int mHeight;
    Background mBackground;
    Object mObject;
    std::vector<uint8_t> mPixels;
};

// Figures gathered between two report lines. centreError is a sum over the tracked frames alone
// and becomes a mean in PrintLine.
struct Interval {
    std::vector<double> micros;
    long long tracked = 0;
    double centreError = 0.0;
    int64_t allocationsBefore = 0;

    void Reset(size_t frames)
    {
        micros.clear();
        // Room for a whole interval up front, so push_back never reallocates between reports.
        // clear keeps the capacity, so later calls find the room already there.
        micros.reserve(frames);
        tracked = 0;
        centreError = 0.0;
        // Read last, so that the reserve above is not charged to the interval.
        allocationsBefore = AllocationCount();
    }
};

void PrintHeader()
{
    std::printf("%10s %9s %9s %9s %9s %9s %8s %10s %8s\n", "frames", "rss_MiB", "peak_MiB", "mean_us", "p99_us",
                "max_us", "touch_%", "centre_px", "allocs");
}

// Sorts interval.micros in place, so the order of the frames is lost; main calls Reset after each
// line.
void PrintLine(long long frames, Interval &interval)
{
    // Taken before anything else, since StatusMiB opens a file below and may allocate.
    const int64_t allocations = AllocationCount() - interval.allocationsBefore;
    std::vector<double> &m = interval.micros;
    double sum = 0.0;
    for (double v : m) {
        sum += v;
    }
    std::sort(m.begin(), m.end());
    const size_t n = m.size();
    const double mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    // With 10000 samples this picks index 9900 of the sorted times. An empty interval, as in the
    // line for frame 0, prints zeros.
    const double p99 = n > 0 ? m[std::min(n - 1, n * 99 / 100)] : 0.0;
    const double max = n > 0 ? m.back() : 0.0;
    const double tracked = n > 0 ? 100.0 * static_cast<double>(interval.tracked) / static_cast<double>(n) : 0.0;
    const double error = interval.tracked > 0 ? interval.centreError / static_cast<double>(interval.tracked) : 0.0;
    std::printf("%10lld %9.1f %9.1f %9.1f %9.1f %9.1f %8.1f %10.2f %8lld\n", frames, StatusMiB("VmRSS"),
                StatusMiB("VmHWM"), mean, p99, max, tracked, error, static_cast<long long>(allocations));
    // Shows each line at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int parsed = ParseOptions(argc, argv, options);
    if (parsed != 0) {
        // Exit status 0 after --help, 2 for bad arguments; a failed creation below gives 1.
        return parsed == 1 ? 0 : 2;
    }
    const BenchDeviceDir deviceDir("votracking-soak-etc", {{"algoEnable", "1"}, {"touchTracking", "1"}},
                                   VOTRACKING_MODELS_DIR);
    if (CreateVoTrackingAlgo() != 0) {
        std::fprintf(stderr, "soak_bench: CreateVoTrackingAlgo failed\n");
        return 1;
    }
    StartVoTrackingAlgo();
    std::printf("soak: %lld frames of %dx%d, a touch every %lld frames, a line every %lld frames\n", options.frames,
                options.width, options.height, options.retouch, options.report);
    PrintHeader();

    SoakScene scene(options.width, options.height);
    TKParamIn in{};
    in.width = options.width;
    in.height = options.height;
    in.zoomRatio = 1.0F;
    in.touchTrackingOn = 1;
    in.szRoiConfidence = 1.0F;
    in.imageData = scene.Data();
    TKParamOut out{};
    Interval interval;
    interval.Reset(static_cast<size_t>(options.report));
    PrintLine(0, interval);
    // A second Reset starts the count afresh, so whatever printing the baseline line allocated
    // stays out of the first interval.
    interval.Reset(static_cast<size_t>(options.report));

    for (long long frame = 0; frame < options.frames; ++frame) {
        scene.MoveTo(frame);
        // Frame 0 always satisfies this, so the run begins with a touch. Between touches touchId
        // and touchRect keep their last values while the object moves on.
        if (frame % options.retouch == 0) {
            ++in.touchId;
            in.touchRect = scene.Box();
        }
        // The clock brackets the library call alone; drawing the scene and the bookkeeping are
        // left out.
        const auto start = std::chrono::steady_clock::now();
        ProcessVoTrackingAlgo(&in, &out);
        const auto stop = std::chrono::steady_clock::now();
        interval.micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        if (out.trackingType == 4) {
            ++interval.tracked;
            // MoveTo ran before the call, so this is the box drawn in the very frame just
            // processed. Centres 3 pixels apart across and 4 down add 5 to the sum.
            const TKRect &truth = scene.Box();
            const double dx = (out.rect.x + out.rect.width / 2.0) - (truth.x + truth.width / 2.0);
            const double dy = (out.rect.y + out.rect.height / 2.0) - (truth.y + truth.height / 2.0);
            interval.centreError += std::sqrt(dx * dx + dy * dy);
        }
        // The last frame closes a shorter interval: 25000 frames print at 10000, 20000 and 25000.
        // When both conditions hold, one line appears.
        if ((frame + 1) % options.report == 0 || frame + 1 == options.frames) {
            PrintLine(frame + 1, interval);
            interval.Reset(static_cast<size_t>(options.report));
        }
    }

    StopVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    // The scene's pixels and the interval's sample storage are still alive here and count in this
    // figure.
    std::printf("soak: after destroy rss %.1f MiB\n", StatusMiB("VmRSS"));
    return 0;
}
