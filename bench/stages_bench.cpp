// Where a touch-tracking frame goes: each stage of VoTracker::Update timed on
// its own on a 1920 x 1080 NV21 frame with a 96-pixel target (padding 2.5, a
// 240-pixel window), then a table of the per-frame cost of each stage at the
// number of calls a regular frame makes: four window extractions (the window,
// the smaller and the larger trial window, the model update), three
// correlations with the model and one transform of the learnt model, one
// self-correlation, three detections and one training solve. The extraction is
// also split into its own stages, and run once more with the plain form of
// the pixel kernels to show what the vector forms give.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "kcf/features/feature_kernels.h"
#include "kcf/features/vo_tracker_feature.h"
#include "kcf/fhog/fhog.h"
#include "kcf/tracker/vo_tracker.h"
#include "support/nv21_frame.h"
#include "support/shaded_frame.h"
#include "support/vo_tracker_test_access.h"

namespace {

using Tracking::FeatureInfo;
using Tracking::TrackerFrame;
using Tracking::TrackerInput;
using Tracking::TrackingRoi;
using Tracking::VoTracker;
using Tracking::VoTrackerFeature;
using Tracking::VoTrackerTestAccess;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCells = 24;
constexpr int kChannels = 22;
constexpr int kSide = 104;
constexpr float kPadding = 2.5F;
const TKRect kTarget{860, 440, 96, 96};

TestSupport::Nv21Frame &Frame()
{
    static TestSupport::Nv21Frame frame = MakeShadedFrame();
    return frame;
}

TrackerInput Input()
{
    TrackerInput input;
    input.width = kWidth;
    input.height = kHeight;
    input.imageData = Frame().Data();
    input.padding = kPadding;
    return input;
}

// The padded window of the target at the padding times factor.
TrackingRoi Window(float factor)
{
    const float side = kPadding * factor * static_cast<float>(kTarget.width);
    const float cx = static_cast<float>(kTarget.x) + 0.5F * static_cast<float>(kTarget.width);
    const float cy = static_cast<float>(kTarget.y) + 0.5F * static_cast<float>(kTarget.height);
    return TrackingRoi{cx - 0.5F * side, cy - 0.5F * side, side, side};
}

struct FeatureRig {
    FeatureRig() { created = feature.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}) == 0; }
    VoTrackerFeature feature;
    bool created = false;
    std::vector<float> out = std::vector<float>(2 * kChannels * kCells * kCells);
    std::vector<uint8_t> patch = std::vector<uint8_t>(kSide * kSide * 3);
    std::vector<float> hist = std::vector<float>(26 * 26 * 18);
    std::vector<float> energy = std::vector<float>(26 * 26);
    std::vector<float> norm = std::vector<float>(kCells * kCells * 72);
    std::vector<float> reduced = std::vector<float>(kCells * kCells * 22);
    std::vector<float> magnitude = std::vector<float>(kSide * kSide);
    std::vector<int32_t> orientation = std::vector<int32_t>(kSide * kSide);
    TrackerFrame Patch() { return TrackerFrame{kSide, kSide, 3, patch.data()}; }
    // Without gradient arrays, as the tracker runs the stage.
    Tracking::HogBuffer Buffer() { return Tracking::HogBuffer{nullptr, nullptr, magnitude.data(), orientation.data()}; }
};

void Extraction(benchmark::State &state, float factor, bool plain)
{
    FeatureRig rig;
    if (!rig.created) {
        state.SkipWithError("Create failed");
        return;
    }
    if (plain) {
        rig.feature.UseKernels(Tracking::ScalarFeatureKernels());
    }
    const TrackerInput input = Input();
    const TrackingRoi window = Window(factor);
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.feature.GetFeatures(input, window, rig.out.data()));
        benchmark::ClobberMemory();
    }
}

void BM_Crop(benchmark::State &state)
{
    FeatureRig rig;
    const TrackerInput input = Input();
    TrackerFrame patch = rig.Patch();
    for (auto _ : state) {
        rig.feature.CropResizeYuv2rgbAcc(input, Window(1.0F), patch);
        benchmark::ClobberMemory();
    }
}

void BM_GradientsAndHistogram(benchmark::State &state)
{
    FeatureRig rig;
    TrackerFrame patch = rig.Patch();
    rig.feature.CropResizeYuv2rgbAcc(Input(), Window(1.0F), patch);
    for (auto _ : state) {
        std::fill(rig.hist.begin(), rig.hist.end(), 0.0F);
        Tracking::GetFhogFeaturesAcc(patch, 4, rig.hist.data(), rig.Buffer());
        benchmark::ClobberMemory();
    }
}

void BM_Normalise(benchmark::State &state)
{
    FeatureRig rig;
    TrackerFrame patch = rig.Patch();
    rig.feature.CropResizeYuv2rgbAcc(Input(), Window(1.0F), patch);
    Tracking::GetFhogFeaturesAcc(patch, 4, rig.hist.data(), rig.Buffer());
    for (auto _ : state) {
        Tracking::NormalizeAndTruncateAcc2(96, rig.hist.data(), rig.energy.data(), rig.norm.data());
        benchmark::ClobberMemory();
    }
}

void BM_Reduce(benchmark::State &state)
{
    FeatureRig rig;
    for (auto _ : state) {
        Tracking::PCAFeatureMaps(96, rig.norm.data(), rig.reduced.data());
        benchmark::ClobberMemory();
    }
}

// A tracker initialised on the target, its patch set extracted at the target.
struct TrackerRig {
    TrackerRig()
    {
        created = tracker.Create() == 0;
        if (created) {
            TKRect box = kTarget;
            tracker.Init(Input(), box);
            Tracking::TrackingResult result{};
            VoTrackerTestAccess::ObjectDetect(tracker, Input(), result);
        }
    }
    VoTracker tracker;
    bool created = false;
};

#define REQUIRE_TRACKER(rig)                                                                                           \
    if (!(rig).created) {                                                                                              \
        state.SkipWithError("Create failed");                                                                          \
        return;                                                                                                        \
    }

// The window's correlation with itself, as a training makes it.
void SelfCorrelate(VoTracker &t)
{
    float *patch = VoTrackerTestAccess::PatchFeatures(t);
    const float norm = VoTrackerTestAccess::PatchNorm(t);
    VoTrackerTestAccess::GaussianCorrelation(t, patch, patch, norm, norm);
}

void BM_SelfCorrelation(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    for (auto _ : state) {
        SelfCorrelate(rig.tracker);
        benchmark::ClobberMemory();
    }
}

// A trial window's correlation with the model, whose spectra are kept.
void BM_ModelCorrelation(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    for (auto _ : state) {
        VoTrackerTestAccess::GaussianCorrelationWithModel(rig.tracker);
        benchmark::ClobberMemory();
    }
}

// The model's plane spectra, made once after each training.
void BM_ModelTransform(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    for (auto _ : state) {
        VoTrackerTestAccess::TransformModel(rig.tracker);
        benchmark::ClobberMemory();
    }
}

// Filter product, inverse transform, peak, APCE and sub-cell peak. The
// product overwrites the kernel spectrum, so every run starts from a copy of
// it; the copy (about 4.6 kB) is part of the figure.
void BM_DetectFromKernel(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    VoTrackerTestAccess::GaussianCorrelationWithModel(rig.tracker);
    float *kernel = VoTrackerTestAccess::KernelFreq(rig.tracker);
    const std::vector<float> saved(kernel, kernel + 2 * VoTrackerTestAccess::kCells);
    float apce = 0.0F;
    TrackingPoint offset{};
    for (auto _ : state) {
        std::copy(saved.begin(), saved.end(), kernel);
        benchmark::DoNotOptimize(VoTrackerTestAccess::DetectFromKernel(rig.tracker, apce, offset));
    }
}

// The filter solve and the blend of window and filter into the model.
void BM_Learn(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    SelfCorrelate(rig.tracker);
    for (auto _ : state) {
        VoTrackerTestAccess::LearnFromKernel(rig.tracker);
        benchmark::ClobberMemory();
    }
}

void BM_Update(benchmark::State &state)
{
    TrackerRig rig;
    REQUIRE_TRACKER(rig);
    for (auto _ : state) {
        TKRect box = kTarget;
        benchmark::DoNotOptimize(rig.tracker.Update(Input(), box));
        VoTrackerTestAccess::Roi(rig.tracker) = TrackingRoi{860.0F, 440.0F, 96.0F, 96.0F};
        VoTrackerTestAccess::Scale(rig.tracker) = kPadding;
    }
}

BENCHMARK_CAPTURE(Extraction, smaller, 0.926F, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Extraction, same, 1.0F, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Extraction, larger, 1.08F, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Extraction, same_plain_form, 1.0F, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradientsAndHistogram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Normalise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reduce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelfCorrelation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelCorrelation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectFromKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Learn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

// Keeps the time of every run for the breakdown printed after the run.
class BreakdownReporter : public benchmark::ConsoleReporter {
public:
    BreakdownReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration ||
                                        (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))) {
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintBreakdown() const
    {
        auto time = [&](const char *name) {
            const auto found = mTimes.find(name);
            return found == mTimes.end() ? 0.0 : found->second;
        };
        struct Row {
            const char *stage;
            double perCall;
            int calls;
        };
        const Row rows[] = {
            {"extraction, window", time("Extraction/same"), 1},
            {"extraction, smaller window", time("Extraction/smaller"), 1},
            {"extraction, larger window", time("Extraction/larger"), 1},
            {"extraction, model update", time("Extraction/same"), 1},
            {"correlation with the model", time("BM_ModelCorrelation"), 3},
            {"transform of the learnt model", time("BM_ModelTransform"), 1},
            {"self-correlation for training", time("BM_SelfCorrelation"), 1},
            {"detection (product, inverse, peak)", time("BM_DetectFromKernel"), 3},
            {"training (solve, blend)", time("BM_Learn"), 1},
        };
        double total = 0.0;
        for (const Row &row : rows) {
            total += row.perCall * row.calls;
        }
        std::printf("\nPer-frame breakdown (form %s)\n", Tracking::DefaultFeatureKernels().name);
        std::printf("%-36s %10s %6s %12s %7s\n", "stage", "us/call", "calls", "us/frame", "share");
        for (const Row &row : rows) {
            const double perFrame = row.perCall * row.calls;
            std::printf("%-36s %10.1f %6d %12.1f %6.1f%%\n", row.stage, row.perCall, row.calls, perFrame,
                        total > 0.0 ? 100.0 * perFrame / total : 0.0);
        }
        std::printf("%-36s %10s %6s %12.1f\n", "sum of stages", "", "", total);
        std::printf("%-36s %10s %6s %12.1f\n", "measured Update", "", "", time("BM_Update"));
        std::printf("\nExtraction split: crop %.1f, gradients and histogram %.1f, normalisation %.1f, reduction %.1f,"
                    " window and planes %.1f us; plain form %.1f us\n",
                    time("BM_Crop"), time("BM_GradientsAndHistogram"), time("BM_Normalise"), time("BM_Reduce"),
                    std::max(0.0, time("Extraction/same") - time("BM_Crop") - time("BM_GradientsAndHistogram") -
                                      time("BM_Normalise") - time("BM_Reduce")),
                    time("Extraction/same_plain_form"));
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    BreakdownReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintBreakdown();
    return 0;
}
