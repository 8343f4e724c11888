// Per-frame cost of VoTracker::Update (three-scale search and model update)
// and of a whole ProcessVoTrackingAlgo frame of touch tracking on a
// 1920 x 1080 NV21 sequence, next to OpenCV's TrackerKCF update on the same
// frames in BGR and OpenCV's MOSSE, with the ratios printed after the run.
//
// Scenes: a synthetic textured object moving over a shaded background, at two
// target sizes, and, when the development set is present, a real sequence
// scaled up to full HD (it is read in place, never copied).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

#include "kcf/tracker/vo_tracker.h"
#include "support/allocation_counter.h"
#include "support/bench_device_dir.h"
#include "support/control_file.h"
#include "support/median_reporter.h"
#include "vo_tracking.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSyntheticFrames = 24;
constexpr int kRealFrames = 24;
const char kSequenceDir[] = VOTRACKING_SEQUENCES_DIR "/David";

// The three vectors share the frame index. They are all empty when a scene can't be loaded, which
// the benchmarks test before they use frame 0.
struct Sequence {
    std::vector<std::vector<uint8_t>> nv21;
    std::vector<cv::Mat> bgr;
    std::vector<TKRect> truth; // the object's box in each frame
};

// Distance in pixels between the centres of two boxes.
double CentreError(int x, int y, int w, int h, const TKRect &truth)
{
    // Centres are compared, not corners, so a box that grows evenly about the target adds no
    // error. A 96-wide box at x = 879 against a true one at 875 has centres 927 and 923, so dx =
    // 4.
    const double dx = (x + 0.5 * w) - (truth.x + 0.5 * truth.width);
    const double dy = (y + 0.5 * h) - (truth.y + 0.5 * truth.height);
    return std::sqrt(dx * dx + dy * dy);
}

// Repeatable noise: a cell gives the same value in every frame and run, while its neighbours get
// unrelated ones. The casts to unsigned make the multiplications wrap instead of overflowing.
uint32_t Hash(int32_t x, int32_t y)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343U ^ static_cast<uint32_t>(y) * 0xD8163841U;
    h ^= h >> 13;
    h *= 0x5BD1E995U;
    return h ^ (h >> 15);
}

// NV21 from BGR: I420 planes from OpenCV, chroma re-interleaved as V, U.
std::vector<uint8_t> ToNv21(const cv::Mat &bgr)
{
    cv::Mat i420;
    cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
    // For 1920 x 1080, luma is 2,073,600 bytes and each chroma plane a quarter of that, 518,400,
    // which makes 3,110,400 in all. The split relies on an even width and height.
    const size_t luma = static_cast<size_t>(bgr.cols) * bgr.rows;
    const size_t quarter = luma / 4;
    std::vector<uint8_t> nv21(luma * 3 / 2);
    // cvtColor has just allocated i420 as one continuous block, so a single pointer can run
    // through Y, then U, then V.
    const uint8_t *src = i420.ptr<uint8_t>(0);
    std::copy(src, src + luma, nv21.begin());
    const uint8_t *u = src + luma;
    const uint8_t *v = u + quarter;
    for (size_t i = 0; i < quarter; ++i) {
        // V goes first in each pair; the other order would be NV12, with the two colour channels
        // swapped.
        nv21[luma + 2 * i] = v[i];
        nv21[luma + 2 * i + 1] = u[i];
    }
    return nv21;
}

// A block texture of `side` pixels moving on a circle (about 5 pixels per
// frame) over shaded, lightly textured ground.
Sequence MakeSynthetic(int side)
{
    Sequence sequence;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kSyntheticFrames; ++i) {
        // Radius 20 over 24 frames is 2 * pi * 20 / 24, about 5.2 pixels a step. Frame 0 has the
        // object at (880, 440).
        const int ox = 860 + static_cast<int>(std::lround(20.0 * std::cos(2 * pi * i / kSyntheticFrames)));
        const int oy = 440 + static_cast<int>(std::lround(20.0 * std::sin(2 * pi * i / kSyntheticFrames)));
        sequence.truth.push_back(TKRect{ox, oy, side, side});
        // Each frame needs its own Mat. Copying a cv::Mat shares its pixels, so one Mat reused
        // across the loop would leave every entry of sequence.bgr showing the last frame.
        cv::Mat bgr(kHeight, kWidth, CV_8UC3);
        for (int y = 0; y < kHeight; ++y) {
            cv::Vec3b *row = bgr.ptr<cv::Vec3b>(y);
            for (int x = 0; x < kWidth; ++x) {
                // u and v count from the object's corner, so its texture travels with it, while
                // the ground is computed from x and y and stays still.
                const int u = x - ox;
                const int v = y - oy;
                int value;
                if (u >= 0 && v >= 0 && u < side && v < side) {
                    // Eight blocks a side: 12 pixels each for side 96, 25 for side 200. The
                    // minimum of 4 also rules out a division by zero for a side under 8.
                    const int cell = std::max(side / 8, 4);
                    // At most 30 + 199 + 8 = 237, or 247 for green with its extra 10, so the
                    // clamps at 255 don't flatten the texture.
                    value = 30 + static_cast<int>(Hash(u / cell, v / cell) % 200U) + (u + v) % 9;
                } else {
                    value = 90 + (x / 7 + y / 5) % 40 + static_cast<int>(Hash(x / 32, y / 32) % 20U);
                }
                const uint8_t g = static_cast<uint8_t>(std::min(value, 255));
                row[x] = cv::Vec3b(g, static_cast<uint8_t>(std::min(value + 10, 255)), g);
            }
        }
        sequence.nv21.push_back(ToNv21(bgr));
        sequence.bgr.push_back(bgr);
    }
    return sequence;
}

// The first frames of a development-set sequence, scaled to full HD, with the
// first ground-truth box scaled alike. Empty when the data is absent.
Sequence LoadReal()
{
    Sequence sequence;
    std::ifstream truth(std::string(kSequenceDir) + "/groundtruth_rect.txt");
    for (int i = 1; i <= kRealFrames; ++i) {
        double bx = 0;
        double by = 0;
        double bw = 0;
        double bh = 0;
        char comma = 0;
        // `comma` takes any one non-blank character, so the four numbers have to be separated by
        // commas. An absent file or one with fewer than 24 boxes fails here, and the frames read
        // so far are dropped: a scene is either complete or empty.
        if (!(truth >> bx >> comma >> by >> comma >> bw >> comma >> bh)) {
            return Sequence();
        }
        char name[32];
        std::snprintf(name, sizeof(name), "/img/%04d.jpg", i);
        cv::Mat image = cv::imread(std::string(kSequenceDir) + name, cv::IMREAD_COLOR);
        if (image.empty()) {
            return Sequence();
        }
        // Each axis has its own factor, so the picture may be stretched. For a 320 x 240 image sx
        // is 6 and sy 4.5, and a ground-truth x of 129 becomes (129 - 1) * 6 = 768.
        const double sx = static_cast<double>(kWidth) / image.cols;
        const double sy = static_cast<double>(kHeight) / image.rows;
        // 1-based ground truth.
        sequence.truth.push_back(TKRect{static_cast<int32_t>((bx - 1) * sx), static_cast<int32_t>((by - 1) * sy),
                                        static_cast<int32_t>(bw * sx), static_cast<int32_t>(bh * sy)});
        cv::Mat scaled;
        cv::resize(image, scaled, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
        sequence.nv21.push_back(ToNv21(scaled));
        sequence.bgr.push_back(scaled);
    }
    return sequence;
}

// Makes a scene on first use and returns the same one from then on, since building 24 full-HD
// frames is slow and several benchmarks share them. An empty "real" scene is kept too, so absent
// data isn't looked for again. Any name other than "real" and "small" gives the 200-pixel object.
const Sequence &Scene(const std::string &name)
{
    static std::map<std::string, std::unique_ptr<Sequence>> scenes;
    auto found = scenes.find(name);
    if (found == scenes.end()) {
        std::unique_ptr<Sequence> made(new Sequence(name == "real"    ? LoadReal()
                                                    : name == "small" ? MakeSynthetic(96)
                                                                      : MakeSynthetic(200)));
        found = scenes.emplace(name, std::move(made)).first;
    }
    return *found->second;
}

// Frames played forwards then backwards, so the motion never jumps.
size_t PingPong(int64_t step, size_t count)
{
    // With 24 frames the period is 46: step 23 gives frame 23, step 24 frame 22, step 45 frame 1
    // and step 46 frame 0. `count` has to be at least 2, as 1 would make the period 0 and the
    // modulo undefined.
    const size_t period = 2 * (count - 1);
    const size_t k = static_cast<size_t>(step) % period;
    return k < count ? k : period - k;
}

// Both trackers restart on the first frame each time the playback returns
// to it (untimed), so every timed frame is one of a short, on-target run
// rather than of a tracker that has drifted over thousands of frames.
bool Restarts(int64_t step, size_t count)
{
    // This is the period of PingPong, and the two have to change together. With 24 frames it is
    // true at steps 0, 46 and 92.
    return static_cast<size_t>(step) % (2 * (count - 1)) == 0;
}

float PaddingFor(const TKRect &box)
{
    // The target's longer side is set against 1920: above 960 pixels gives 1.6, above 576 gives
    // 2.0, and anything smaller 2.5. Both synthetic targets, 96 and 200, get 2.5.
    const float m = static_cast<float>(std::max(box.width, box.height));
    const float frame = static_cast<float>(std::max(kWidth, kHeight));
    return m > 0.5F * frame ? 1.6F : (m > 0.3F * frame ? 2.0F : 2.5F);
}

void VoTrackerUpdate(benchmark::State &state, const std::string &scene)
{
    const Sequence &sequence = Scene(scene);
    if (sequence.nv21.empty()) {
        state.SkipWithError("development set not present");
        return;
    }
    Tracking::VoTracker tracker;
    if (tracker.Create() != 0) {
        state.SkipWithError("Create failed");
        return;
    }
    Tracking::TrackerInput input;
    input.width = kWidth;
    input.height = kHeight;
    input.padding = PaddingFor(sequence.truth[0]);
    input.imageData = const_cast<uint8_t *>(sequence.nv21[0].data());
    // Update leaves its result in `box`, which is then compared with the truth. Working on a copy
    // keeps the cached scene unchanged.
    TKRect box = sequence.truth[0];
    tracker.Init(input, box);

    int64_t step = 1;
    double confidence = 0.0;
    double error = 0.0;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        // The restart tracks frame 0 itself, so the extra ++step moves on to frame 1. That leaves
        // 45 timed frames between two restarts.
        if (Restarts(step, sequence.nv21.size())) {
            state.PauseTiming();
            box = sequence.truth[0];
            input.imageData = const_cast<uint8_t *>(sequence.nv21[0].data());
            tracker.Init(input, box);
            ++step;
            state.ResumeTiming();
        }
        const size_t frame = PingPong(step, sequence.nv21.size());
        input.imageData = const_cast<uint8_t *>(sequence.nv21[frame].data());
        confidence += tracker.Update(input, box);
        error += CentreError(box.x, box.y, box.width, box.height, sequence.truth[frame]);
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["mean_confidence"] = confidence / frames;
    state.counters["centre_error_px"] = error / frames;
}

// The host's view: touch on the first frame, then one ProcessVoTrackingAlgo
// call per frame; a restart is a new touch. With keep, the touch state runs
// its keep configuration ("keepTracking" 1).
void ProcessTouchFrame(benchmark::State &state, const std::string &scene, bool keep)
{
    const Sequence &sequence = Scene(scene);
    if (sequence.nv21.empty()) {
        state.SkipWithError("development set not present");
        return;
    }
    ControlItems items = {{"algoEnable", "1"}, {"touchTracking", "1"}};
    if (keep) {
        items.emplace_back("keepTracking", "1");
    }
    // Has to come before CreateVoTrackingAlgo, which loads its models from this folder, and it
    // lasts until after DestroyVoTrackingAlgo at the end of the function.
    const BenchDeviceDir deviceDir("votracking-bench-etc", items, VOTRACKING_MODELS_DIR);
    if (CreateVoTrackingAlgo() != 0) {
        state.SkipWithError("CreateVoTrackingAlgo failed");
        return;
    }
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.touchTrackingOn = 1;
    in.szRoiConfidence = 1.0F;
    in.touchId = 1;
    in.touchRect = sequence.truth[0];
    in.imageData = const_cast<uint8_t *>(sequence.nv21[0].data());
    TKParamOut out{};
    ProcessVoTrackingAlgo(&in, &out);

    int64_t step = 1;
    int64_t touchFrames = 0;
    double error = 0.0;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        if (Restarts(step, sequence.nv21.size())) {
            state.PauseTiming();
            // The changed touchId marks a new touch, while touchRect still holds the box of frame
            // 0. The call that takes the touch runs with timing paused.
            ++in.touchId;
            in.imageData = const_cast<uint8_t *>(sequence.nv21[0].data());
            ProcessVoTrackingAlgo(&in, &out);
            ++step;
            state.ResumeTiming();
        }
        const size_t frame = PingPong(step, sequence.nv21.size());
        in.imageData = const_cast<uint8_t *>(sequence.nv21[frame].data());
        ProcessVoTrackingAlgo(&in, &out);
        // 4 is the type counted as touch tracking. The error below is added for every frame
        // whatever its type, so read centre_error_px together with touch_frames_ratio.
        touchFrames += out.trackingType == 4 ? 1 : 0;
        error += CentreError(out.rect.x, out.rect.y, out.rect.width, out.rect.height, sequence.truth[frame]);
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["touch_frames_ratio"] = static_cast<double>(touchFrames) / frames;
    state.counters["centre_error_px"] = error / frames;
    DestroyVoTrackingAlgo();
}

using TrackerFactory = cv::Ptr<cv::Tracker> (*)();

cv::Ptr<cv::Tracker> MakeKcf()
{
    // create has a defaulted parameter and returns a pointer to the derived type, so it doesn't
    // fit TrackerFactory itself; this wrapper does.
    return cv::TrackerKCF::create();
}

// MOSSE exists only in the legacy interface; the adapter gives it the current one.
cv::Ptr<cv::Tracker> MakeMosse()
{
    return cv::legacy::upgradeTrackingAPI(cv::legacy::TrackerMOSSE::create());
}

// Uses the same playback, restarts and error measure as VoTrackerUpdate, but on the BGR frames, so
// that the times can be set side by side. `make` picks the tracker.
void OpenCvUpdate(benchmark::State &state, const std::string &scene, TrackerFactory make)
{
    const Sequence &sequence = Scene(scene);
    if (sequence.bgr.empty()) {
        state.SkipWithError("development set not present");
        return;
    }
    cv::Ptr<cv::Tracker> tracker = make();
    const TKRect &s = sequence.truth[0];
    tracker->init(sequence.bgr[0], cv::Rect(s.x, s.y, s.width, s.height));
    cv::Rect box(s.x, s.y, s.width, s.height);
    int64_t step = 1;
    int64_t found = 0;
    double error = 0.0;
    for (auto _ : state) {
        if (Restarts(step, sequence.bgr.size())) {
            state.PauseTiming();
            // A new tracker instead of a second init on the old one, so nothing learned in the
            // last run is carried over.
            tracker = make();
            tracker->init(sequence.bgr[0], cv::Rect(s.x, s.y, s.width, s.height));
            box = cv::Rect(s.x, s.y, s.width, s.height);
            ++step;
            state.ResumeTiming();
        }
        const size_t frame = PingPong(step, sequence.bgr.size());
        // A lost target keeps its last box.
        cv::Rect updated;
        if (tracker->update(sequence.bgr[frame], updated)) {
            box = updated;
            ++found;
        }
        error += CentreError(box.x, box.y, box.width, box.height, sequence.truth[frame]);
        ++step;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["found_ratio"] = static_cast<double>(found) / frames;
    state.counters["centre_error_px"] = error / frames;
}

// The second argument completes the run name, here VoTrackerUpdate/small. PrintRatios looks runs
// up by these strings, so a run renamed only here loses its row in the table.
BENCHMARK_CAPTURE(VoTrackerUpdate, small, std::string("small"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, small, std::string("small"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, keep_small, std::string("small"), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, kcf_small, std::string("small"), MakeKcf)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, mosse_small, std::string("small"), MakeMosse)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VoTrackerUpdate, large, std::string("large"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, large, std::string("large"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, keep_large, std::string("large"), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, kcf_large, std::string("large"), MakeKcf)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, mosse_large, std::string("large"), MakeMosse)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VoTrackerUpdate, real, std::string("real"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, real, std::string("real"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ProcessTouchFrame, keep_real, std::string("real"), true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, kcf_real, std::string("real"), MakeKcf)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenCvUpdate, mosse_real, std::string("real"), MakeMosse)->Unit(benchmark::kMicrosecond);

// The ratios of the medians (with --benchmark_repetitions) to OpenCV's KCF and MOSSE.
void PrintRatios(const MedianReporter::Medians &times)
{
    // 0.0 stands for a run that was filtered out or skipped with an error. The tests for values
    // above 0 below then leave out the rows that need it.
    const auto median = [&](const std::string &name) {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    };
    std::printf("%-6s %-18s %10s %9s %9s %10s %9s\n", "scene", "ours", "ours (us)", "KCF (us)", "x KCF", "MOSSE (us)",
                "x MOSSE");
    for (const char *scene : {"small", "large", "real"}) {
        const double kcf = median(std::string("OpenCvUpdate/kcf_") + scene);
        const double mosse = median(std::string("OpenCvUpdate/mosse_") + scene);
        if (kcf <= 0.0 || mosse <= 0.0) {
            continue;
        }
        // A ratio below 1 means faster than OpenCV: 500 us against 2000 us prints 0.250. The keep
        // runs have other names and follow in the second loop.
        for (const char *ours : {"VoTrackerUpdate", "ProcessTouchFrame"}) {
            const double time = median(std::string(ours) + "/" + scene);
            if (time > 0.0) {
                std::printf("%-6s %-18s %10.1f %9.1f %9.3f %10.1f %9.2f\n", scene, ours, time, kcf, time / kcf, mosse,
                            time / mosse);
            }
        }
    }
    // The keep configuration against the default, frame for frame of the same run.
    for (const char *scene : {"small", "large", "real"}) {
        const double plain = median(std::string("ProcessTouchFrame/") + scene);
        const double keep = median(std::string("ProcessTouchFrame/keep_") + scene);
        // Needs no OpenCV time, so this line is printed even when those runs were filtered out. A
        // result of 1.100 means that keep costs 10% more per frame.
        if (plain > 0.0 && keep > 0.0) {
            std::printf("%-6s keep / default %10.1f / %.1f us = %.3f\n", scene, keep, plain, keep / plain);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, PrintRatios);
}
