// Cost of the correlation filter with and without the software accelerator
// on 1920 x 1080 NV21 frames, at two levels:
//  - VoTracker alone: its plain Update against UpdateAiv, with the time spent
//    inside the accelerator's requests split out (what stays on the processor
//    when a real accelerator does its part);
//  - whole ProcessVoTrackingAlgo frames, the host's view: a touch frame, and
//    an object-detection frame in the KCF-only way of running (aiTracking off)
//    without and with the accelerator, a detection arriving every fifth
//    frame; the object-detection frames are set against the touch frame
//    after the run.
// Heap allocations are counted over the timed frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kcf/tracker/vo_tracker.h"
#include "soft_aiv_context.h"
#include "support/allocation_counter.h"
#include "support/bench_device_dir.h"
#include "support/control_file.h"
#include "support/median_reporter.h"
#include "support/vo_tracker_test_frames.h"
#include "vo_tracking.h"

namespace {

using TrackerTestFrames::Background;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Object;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 16;
constexpr float kPadding = 2.5F;
constexpr int kHostSide = 200;
constexpr int kDetectionEvery = 5;
constexpr int kDetectedLabel = 1;
// The values of out.trackingType that count a frame as tracked in its mode.
constexpr int32_t kTouchType = 4;
constexpr int32_t kDetectionType = 2;

enum class Mode { Touch, Detection, DetectionAiv };

struct Sequence {
    std::vector<Nv21Frame> frames;
    std::vector<TKRect> truth;
};

// A textured object of `side` pixels circling about 6 pixels per frame.
const Sequence &Circling(int side)
{
    // Drawing the frames is slow and the benchmark library may call a benchmark function several
    // times, so each sequence is drawn once and kept until the program ends. The slot depends only
    // on side > 100: 96 uses slot 0 and 200 slot 1. A further size would share a slot and get the
    // frames of whichever size came first.
    static std::unique_ptr<Sequence> sequences[2];
    std::unique_ptr<Sequence> &sequence = sequences[side > 100 ? 1 : 0];
    if (sequence) {
        return *sequence;
    }
    sequence.reset(new Sequence());
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kFrames; ++i) {
        // Radius 15 over 16 frames is 2 * pi * 15 / 16, about 5.9 pixels a step. Frame 0 has the
        // box at (875, 440), frame 4 at (860, 455).
        const TKRect box{static_cast<int32_t>(std::lround(860 + 15 * std::cos(2 * pi * i / kFrames))),
                         static_cast<int32_t>(std::lround(440 + 15 * std::sin(2 * pi * i / kFrames))), side, side};
        sequence->truth.push_back(box);
        sequence->frames.push_back(
            TrackerTestFrames::Scene(kWidth, kHeight, Background{3, 24, 110, 20}, Object{box, 9, 1.0F, side / 8}));
    }
    return *sequence;
}

// Forwards to the software accelerator and adds up the time of its requests.
class TimedContext : public TKAivContext {
public:
    explicit TimedContext(std::shared_ptr<SoftAiv::SoftAivContext> inner) : mInner(std::move(inner)) {}
    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        // A steady clock doesn't jump when the system time is set. The totals only grow here, so a
        // reader takes a difference or puts a saved value back.
        const auto start = std::chrono::steady_clock::now();
        const int result = mInner->AivProcess(requestCode, params);
        nanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        ++requests;
        return result;
    }
    const SoftAiv::SoftAivContext &Inner() const { return *mInner; }

    int64_t nanoseconds = 0;
    int64_t requests = 0;

private:
    std::shared_ptr<SoftAiv::SoftAivContext> mInner;
};

// Played forwards then backwards, so the motion never jumps.
size_t PingPong(int64_t step)
{
    // With 16 frames the period is 30, not 32, since the first and last frames are not repeated at
    // the turns. Steps 15, 16 and 29 give frames 15, 14 and 1; step 30 gives frame 0 again.
    const int64_t period = 2 * (kFrames - 1);
    const int64_t k = step % period;
    return static_cast<size_t>(k < kFrames ? k : period - k);
}

// Measures one VoTracker on the circling object. Both variants share this loop and differ only in
// the accelerator set-up and the Init and Update calls, so their times can be compared.
void TrackFrames(benchmark::State &state, int side, bool accelerated)
{
    const Sequence &sequence = Circling(side);
    Tracking::VoTracker tracker;
    if (tracker.Create() != 0) {
        state.SkipWithError("Create failed");
        return;
    }
    std::shared_ptr<TimedContext> context;
    Tracking::TrackerInput input;
    input.width = kWidth;
    input.height = kHeight;
    input.padding = kPadding;
    if (accelerated) {
        std::shared_ptr<SoftAiv::SoftAivContext> soft = SoftAiv::SoftAivContext::Create(kWidth, kHeight);
        if (!soft) {
            state.SkipWithError("the software accelerator could not be made");
            return;
        }
        context = std::make_shared<TimedContext>(soft);
        // The tracker gets the accelerator's buffers directly but the timing wrapper as its
        // context, so requests made through input.aivContext are timed on their way to `soft`.
        soft->CopyBuffersTo(input.aivBuffers);
        input.aivContext = context;
    }
    auto frameData = [&sequence](size_t frame) { return const_cast<uint8_t *>(sequence.frames[frame].Data()); };
    // Starts the tracker afresh on frame 0 with the true box. `box` is a copy, so the call can't
    // change the cached truth.
    auto restart = [&]() {
        TKRect box = sequence.truth[0];
        input.imageData = frameData(0);
        if (accelerated) {
            tracker.InitAiv(input, box);
        } else {
            tracker.Init(input, box);
        }
    };
    restart();

    // Frame 0 went to Init, so playback goes on from frame 1.
    int64_t step = 1;
    double confidence = 0.0;
    int64_t acceleratorNs = 0;
    int64_t requests = 0;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        // Each return to the first frame starts a new run (untimed), so every
        // timed frame belongs to a short run on target.
        if (step % (2 * (kFrames - 1)) == 0) {
            state.PauseTiming();
            // The restart uses the same context, so the totals are saved and put back. Otherwise
            // its requests would be added to those of the timed frames.
            const int64_t ns = context ? context->nanoseconds : 0;
            const int64_t calls = context ? context->requests : 0;
            restart();
            if (context) {
                context->nanoseconds = ns;
                context->requests = calls;
            }
            // The restart used up the step of frame 0, for example step 30, so the next timed
            // frame is step 31, frame 1. That leaves 29 timed frames between two restarts.
            ++step;
            state.ResumeTiming();
        }
        input.imageData = frameData(PingPong(step));
        TKRect box = {0, 0, 0, 0};
        // The mean confidence shows whether the filter still held its target while it was timed.
        confidence += accelerated ? tracker.UpdateAiv(input, box) : tracker.Update(input, box);
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    if (context) {
        acceleratorNs = context->nanoseconds;
        requests = context->requests;
        // Figures from a run with failed requests mean nothing. Reported as an error, the run is
        // also left out of the medians by MedianReporter.
        if (context->Inner().Failures() != 0) {
            state.SkipWithError(context->Inner().LastError());
            return;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["mean_confidence"] = confidence / frames;
    if (accelerated) {
        state.counters["accelerator_us"] = static_cast<double>(acceleratorNs) / 1000.0 / frames;
        state.counters["requests_per_frame"] = static_cast<double>(requests) / frames;
    }
}

void VoTrackerUpdate(benchmark::State &state, int side)
{
    TrackFrames(state, side, false);
}

void VoTrackerUpdateAiv(benchmark::State &state, int side)
{
    TrackFrames(state, side, true);
}

BENCHMARK_CAPTURE(VoTrackerUpdate, small, 96)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VoTrackerUpdateAiv, small, 96)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VoTrackerUpdate, large, 200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VoTrackerUpdateAiv, large, 200)->Unit(benchmark::kMicrosecond);

void ProcessFrames(benchmark::State &state, Mode mode)
{
    const Sequence &sequence = Circling(kHostSide);
    // Made before the library is created, which loads its models from this folder. As a local
    // object it is removed only after DestroyVoTrackingAlgo below has run.
    const BenchDeviceDir deviceDir("votracking-bench-etc",
                                   {{"algoEnable", "1"}, {"touchTracking", "1"}, {"aiTracking", "0"}},
                                   VOTRACKING_MODELS_DIR);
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
    std::shared_ptr<TimedContext> context;
    if (mode == Mode::DetectionAiv) {
        std::shared_ptr<SoftAiv::SoftAivContext> soft = SoftAiv::SoftAivContext::Create(kWidth, kHeight);
        if (!soft) {
            state.SkipWithError("the software accelerator could not be made");
            return;
        }
        context = std::make_shared<TimedContext>(soft);
        soft->CopyBuffersTo(in.aivBuffers);
        in.aivContext = context;
        in.useAiv = 1;
    }
    const int32_t expectedType = mode == Mode::Touch ? kTouchType : kDetectionType;

    // The host's inputs of one step: a touch that stays, or a detection every fifth frame.
    auto prepare = [&](int64_t step, size_t frame) {
        in.imageData = const_cast<uint8_t *>(sequence.frames[frame].Data());
        if (mode == Mode::Touch) {
            return;
        }
        // Steps 0, 5, 10 and so on carry a detection. Between them odInfoValid and objectNum are
        // 0, so objects[0] is filled in but not announced.
        const bool detected = step % kDetectionEvery == 0;
        in.odInfoValid = detected ? 1 : 0;
        in.objectNum = detected ? 1 : 0;
        in.objects[0] = TKObject{sequence.truth[frame], 0.9F, kDetectedLabel};
    };
    TKParamOut out{};
    if (mode == Mode::Touch) {
        // touchId and touchRect keep these values for the whole run, so it is one lasting touch,
        // not a new one per frame.
        in.touchId = 1;
        in.touchRect = sequence.truth[0];
    }
    // Untimed start: the touch, or the detections that let the state choose its target.
    int64_t step = 0;
    // 11 steps, 0 to 10, so a detection run gets three detections (steps 0, 5 and 10) before
    // timing starts. `step` carries on into the timed loop, which keeps the motion and the
    // detection rhythm unbroken.
    for (int warm = 0; warm < 2 * kDetectionEvery + 1; ++warm, ++step) {
        prepare(step, PingPong(step));
        ProcessVoTrackingAlgo(&in, &out);
    }

    int64_t inMode = 0;
    // Taken after the warm-up, so that its accelerator time is subtracted below.
    const int64_t acceleratorBefore = context ? context->nanoseconds : 0;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        prepare(step, PingPong(step));
        ProcessVoTrackingAlgo(&in, &out);
        // A mode_ratio of 1.0 means that every timed frame ran in the mode being measured; with
        // less, part of the time belongs to another path.
        inMode += out.trackingType == expectedType ? 1 : 0;
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["mode_ratio"] = static_cast<double>(inMode) / frames;
    if (context) {
        state.counters["accelerator_us"] =
            static_cast<double>(context->nanoseconds - acceleratorBefore) / 1000.0 / frames;
        // Without a single request the frames ran without the accelerator, and the result would be
        // a plain run under the wrong name.
        if (context->Inner().Requests() == 0) {
            state.SkipWithError("the library made no accelerator request");
        } else if (context->Inner().Failures() != 0) {
            state.SkipWithError(context->Inner().LastError());
        }
    }
    DestroyVoTrackingAlgo();
    if (inMode == 0) {
        state.SkipWithError("no frame was tracked in the expected mode");
    }
}

void ProcessTouchFrame(benchmark::State &state)
{
    ProcessFrames(state, Mode::Touch);
}

void ProcessOdFrameKcf(benchmark::State &state)
{
    ProcessFrames(state, Mode::Detection);
}

void ProcessOdFrameKcfAiv(benchmark::State &state)
{
    ProcessFrames(state, Mode::DetectionAiv);
}

BENCHMARK(ProcessTouchFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessOdFrameKcf)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProcessOdFrameKcfAiv)->Unit(benchmark::kMicrosecond);

// The frames through the six functions against the touch frame.
void PrintRatios(const MedianReporter::Medians &times)
{
    // If the touch run was filtered out or failed, there is no base to divide by and nothing is
    // printed.
    const auto touch = times.find("ProcessTouchFrame");
    if (touch == times.end() || touch->second <= 0.0) {
        return;
    }
    std::printf("%-22s %12s %10s\n", "frame", "time (us)", "vs touch");
    for (const auto &entry : times) {
        // rfind at position 0 matches only a prefix, so the VoTracker runs are left out. Times are
        // in microseconds because the benchmarks are registered with that unit. The touch frame
        // itself prints 1.000, and 300 us against its 400 us prints 0.750.
        if (entry.first.rfind("Process", 0) == 0) {
            std::printf("%-22s %12.1f %10.3f\n", entry.first.c_str(), entry.second, entry.second / touch->second);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, PrintRatios);
}
