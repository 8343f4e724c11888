// Per-frame cost of the box smoother of detection tracking: one correction
// with the measured centre and motion followed by the three-step prediction,
// as the object-detection state calls it on every updated frame; and the
// rebuild on a (re)initialisation. Allocations are counted per call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/allocation_counter.h"
#include "utils/kalman_filter_tracker.h"

namespace {

// A centre on a slow circle-like path, so every correction has work to do.
TrackingPoint Centre(int64_t step)
{
    const float t = static_cast<float>(step % 360);
    return TrackingPoint{960.0F + 3.0F * t - 0.01F * t * t, 540.0F + 1.5F * t};
}

void BM_KalmanUpdateAndPredict(benchmark::State &state)
{
    Tracking::KalmanFilterTracker tracker;
    tracker.Init(Centre(0), TrackingPoint{1.0F, -0.5F});
    tracker.Predict();
    int64_t step = 1;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.Update(Centre(step), TrackingPoint{1.0F, -0.5F}));
        benchmark::DoNotOptimize(tracker.Predict());
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_KalmanInitAndPredict(benchmark::State &state)
{
    Tracking::KalmanFilterTracker tracker;
    int64_t step = 0;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        tracker.Init(Centre(step), TrackingPoint{0.0F, 0.0F});
        benchmark::DoNotOptimize(tracker.Predict());
        ++step;
    }
    const int64_t allocations = AllocationCount() - before;
    state.counters["allocs_per_init"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_KalmanUpdateAndPredict);
BENCHMARK(BM_KalmanInitAndPredict);

BENCHMARK_MAIN();
