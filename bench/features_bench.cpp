// Per-call cost of the feature extraction of the correlation-filter tracker on
// a full-HD NV21 frame, for the colour and the luma-only stream, and the
// number of heap allocations it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kcf/features/vo_tracker_feature.h"
#include "support/allocation_counter.h"
#include "support/nv21_frame.h"
#include "support/shaded_frame.h"
#include "tracker/tracker_common.h"

namespace {

using Tracking::FeatureInfo;
using Tracking::TrackerInput;
using Tracking::TrackingRoi;
using Tracking::VoTrackerFeature;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The grid shape goes both to Create and into the size of the output buffer, so the two must
// change together.
constexpr int kCells = 24;
constexpr int kChannels = 22;

void GetFeatures(benchmark::State &state, int32_t streamType)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the frame is then built once.
    static TestSupport::Nv21Frame frame = MakeShadedFrame();
    VoTrackerFeature feature;
    if (feature.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}) != 0) {
        state.SkipWithError("Create failed");
        return;
    }
    TrackerInput input;
    input.width = kWidth;
    input.height = kHeight;
    input.imageData = frame.Data();
    input.streamType = streamType;
    // Centred in the frame: 860 + 200 / 2 = 960 and 440 + 200 / 2 = 540.
    const TrackingRoi window{860.0F, 440.0F, 200.0F, 200.0F};
    // Holds 2 * 22 * 24 * 24 = 25344 floats, allocated before the count starts.
    std::vector<float> out(2 * kChannels * kCells * kCells);

    const int64_t before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(feature.GetFeatures(input, window, out.data()));
        benchmark::ClobberMemory();
    }
    // Read before touching state.counters, whose map insertion can itself allocate.
    const int64_t allocations = AllocationCount() - before;
    // kAvgIterations divides the total by the iterations: 50 allocations over 25 iterations report
    // 2.
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_GetFeatures3Channel(benchmark::State &state)
{
    GetFeatures(state, 0);
}

void BM_GetFeatures1Channel(benchmark::State &state)
{
    // This 24 is a stream type, unrelated to kCells.
    GetFeatures(state, 24);
}

BENCHMARK(BM_GetFeatures3Channel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetFeatures1Channel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
