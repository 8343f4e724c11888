// One SaliencyTracker::Update on a 768 x 768 NV21 frame, split into its parts:
//   Update                the whole call
//   RunAippModel          the service's pre-processing of both inputs and the inference
//   RunModelPrepared      the inference alone, on inputs already prepared
//   PostProcess           decoding the 16 x 16 grid into a box
//   LibraryPreparation    the library's own work before the run: the search
//                         block and the copies of the frame and the block
// The service's pre-processing is RunAippModel - RunModelPrepared. The split
// is printed after the run, from the fastest of the repetitions
// (--benchmark_repetitions) of each part. OpenCV, which runs the host
// stand-in, is held to one thread so that the parts add up on a shared
// machine. The models are read from the repository's models/ folder (VOTRACKING_MODELS_DIR).
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ai/saliency_tracker.h"
#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "support/allocation_counter.h"

namespace Tracking {

// The bench reaches the tracker's service handles to time the service alone.
struct SaliencyTrackerTestAccess {
    static AiModelManagerProxy *Proxy(SaliencyTracker &t) { return t.mProxy; }
    static ZEPH_ModelManager *Manager(SaliencyTracker &t) { return t.mModelManager; }
    static ZEPH_TensorBuffer **Inputs(SaliencyTracker &t) { return t.mInputImage; }
    static ZEPH_TensorAippPara **Paras(SaliencyTracker &t) { return t.mAippPara; }
    static ZEPH_TensorBuffer **Outputs(SaliencyTracker &t) { return t.mOutputTensor; }
    static const char *ModelName(SaliencyTracker &t) { return t.mModelName; }
    static void Prepare(SaliencyTracker &t, const TrackerInput &input)
    {
        t.SetAippCurr(static_cast<unsigned int>(input.width), static_cast<unsigned int>(input.height));
        t.CopyFrame("Update", SaliencyTracker::kCurrent, input);
        t.CopyAippPara("Update", SaliencyTracker::kCurrent, t.mAippCurr);
    }
};

} // namespace Tracking

namespace {

using Access = Tracking::SaliencyTrackerTestAccess;
using Tracking::SaliencyTracker;

constexpr int kSide = 768;
const TKRect kRegion = {340, 300, 96, 80};

// A colourful textured region on a dull background.
std::vector<uint8_t> MakeFrame()
{
    std::vector<uint8_t> nv21(kSide * kSide * 3 / 2);
    auto inside = [](int x, int y) {
        return x >= kRegion.x && x < kRegion.x + kRegion.width && y >= kRegion.y && y < kRegion.y + kRegion.height;
    };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            double v = inside(x, y) ? 128 + 70 * std::sin(x * 0.35 + std::sin(y * 0.2)) : 105 + 10 * std::sin(x * 0.01);
            nv21[static_cast<size_t>(y) * kSide + x] = static_cast<uint8_t>(v);
        }
    }
    for (int cy = 0; cy < kSide / 2; ++cy) {
        for (int cx = 0; cx < kSide / 2; ++cx) {
            bool in = inside(2 * cx, 2 * cy);
            size_t at = static_cast<size_t>(kSide) * kSide + static_cast<size_t>(cy) * kSide + 2 * cx;
            nv21[at] = static_cast<uint8_t>(in ? 128 + 60 * std::sin(cx * 0.4) : 126);
            nv21[at + 1] = static_cast<uint8_t>(in ? 128 + 60 * std::cos(cy * 0.4) : 130);
        }
    }
    return nv21;
}

struct Fixture {
    SaliencyTracker *tracker = nullptr;
    std::vector<uint8_t> frame;
    Tracking::TrackerInput input;
    TKRect box = kRegion;
    std::string error;

    Fixture()
    {
        Platform::SetDeviceDir(VOTRACKING_MODELS_DIR);
        tracker = SaliencyTracker::GetInstance();
        if (tracker == nullptr) {
            error = std::string("the saliency model could not be loaded from ") + VOTRACKING_MODELS_DIR;
            return;
        }
        frame = MakeFrame();
        input.width = kSide;
        input.height = kSide;
        input.imageData = frame.data();
        tracker->Init(input, box);
        tracker->Update(input, box); // leaves both parameter blocks and the outputs in place
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

std::map<std::string, double> g_meanMs;

// Times `call` (which returns false on failure) once per iteration, after an
// untimed `before` (none when it is Nothing), and records the mean for the split; also counts the heap
// allocations of the timed calls.
template <typename Before, typename Call>
void Timed(benchmark::State &state, const char *name, Before before, Call call)
{
    if (Shared().tracker == nullptr) {
        state.SkipWithError(Shared().error.c_str());
        return;
    }
    double seconds = 0.0;
    int64_t allocations = 0;
    for (auto _ : state) {
        if constexpr (!std::is_same_v<Before, void (*)()>) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        int64_t allocationsBefore = AllocationCount();
        auto start = std::chrono::steady_clock::now();
        bool ok = call();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += AllocationCount() - allocationsBefore;
        if (!ok) {
            state.SkipWithError((std::string(name) + " failed").c_str());
            return;
        }
    }
    const double ms = seconds * 1e3 / static_cast<double>(state.iterations());
    g_meanMs[name] = g_meanMs.count(name) != 0 ? std::min(g_meanMs[name], ms) : ms;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void Nothing() {}

void Update(benchmark::State &state)
{
    Fixture &f = Shared();
    TKRect box = kRegion;
    float confidence = 0.0F;
    // Re-initialised before each call, so every update searches around the region.
    Timed(
        state, "Update",
        [&] {
            box = kRegion;
            f.tracker->Init(f.input, box);
        },
        [&] {
            confidence = f.tracker->Update(f.input, box);
            return confidence > 0.0F;
        });
    state.counters["confidence"] = confidence;
}

void LibraryPreparation(benchmark::State &state)
{
    Fixture &f = Shared();
    Timed(state, "LibraryPreparation", Nothing, [&] {
        Access::Prepare(*f.tracker, f.input);
        return true;
    });
}

void RunAippModel(benchmark::State &state)
{
    Fixture &f = Shared();
    Timed(state, "RunAippModel", Nothing, [&] {
        return Access::Proxy(*f.tracker)
                   ->ZEPH_ModelManager_runAippModel(Access::Manager(*f.tracker), Access::Inputs(*f.tracker),
                                                    Access::Paras(*f.tracker), 2, Access::Outputs(*f.tracker), 2, 1000,
                                                    Access::ModelName(*f.tracker)) == 0;
    });
}

void RunModelPrepared(benchmark::State &state)
{
    Fixture &f = Shared();
    if (f.tracker == nullptr) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    AiModelManagerProxy *proxy = Access::Proxy(*f.tracker);
    ZEPH_ModelManager *manager = Access::Manager(*f.tracker);
    ZEPH_ModelTensorInfo *info = proxy->ZEPH_ModelManager_getModelTensorInfo(manager, Access::ModelName(*f.tracker));
    if (info == nullptr || info->inputCount != 2) {
        state.SkipWithError("no tensor information");
        return;
    }
    // Normalised-looking values: the time of the network does not depend on them.
    ZEPH_TensorBuffer *inputs[2] = {};
    for (int i = 0; i < 2; ++i) {
        const int32_t *s = info->inputShape + 4 * i;
        inputs[i] = proxy->ZEPH_TensorBuffer_create(s[0], s[1], s[2], s[3]);
        float *data = static_cast<float *>(proxy->ZEPH_TensorBuffer_getRawBuffer(inputs[i]));
        int32_t count = proxy->ZEPH_TensorBuffer_getBufferSize(inputs[i]) / static_cast<int32_t>(sizeof(float));
        for (int32_t k = 0; k < count; ++k) {
            data[k] = std::sin(k * 0.37F);
        }
    }
    Timed(state, "RunModelPrepared", Nothing, [&] {
        return proxy->ZEPH_ModelManager_runModel(manager, inputs, 2, Access::Outputs(*f.tracker), 2, 200,
                                                 Access::ModelName(*f.tracker)) == 0;
    });
    for (ZEPH_TensorBuffer *input : inputs) {
        proxy->ZEPH_TensorBuffer_destroy(input);
    }
    proxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
    // The outputs now hold the prepared run's: the real one again for PostProcess.
    f.tracker->Update(f.input, f.box);
}

void PostProcess(benchmark::State &state)
{
    Fixture &f = Shared();
    Timed(state, "PostProcess", Nothing, [&] {
        Tracking::SaliencyResult result = {};
        f.tracker->PostProcess(kSide, kSide, result);
        benchmark::DoNotOptimize(result);
        return true;
    });
}

BENCHMARK(Update)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryPreparation)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunAippModel)->Unit(benchmark::kMillisecond);
BENCHMARK(RunModelPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(PostProcess)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto has = [](const char *name) { return g_meanMs.count(name) != 0; };
    if (has("Update") && has("RunAippModel") && has("RunModelPrepared") && has("PostProcess") &&
        has("LibraryPreparation")) {
        double aipp = g_meanMs["RunAippModel"];
        double inference = g_meanMs["RunModelPrepared"];
        std::printf("\nSaliencyTracker::Update on %dx%d, mean per call (fastest repetition, one OpenCV thread):\n",
                    kSide, kSide);
        std::printf("  library: blocks and frame copy   %9.4f ms\n", g_meanMs["LibraryPreparation"]);
        std::printf("  service: pre-processing          %9.4f ms  (runAippModel %.3f - prepared run %.3f)\n",
                    aipp - inference, aipp, inference);
        std::printf("  service: inference               %9.4f ms\n", inference);
        std::printf("  library: post-processing         %9.4f ms\n", g_meanMs["PostProcess"]);
        std::printf("  whole Update                     %9.4f ms\n", g_meanMs["Update"]);
    }
    if (Shared().tracker != nullptr) {
        SaliencyTracker::DestroyInstance();
    }
    return 0;
}
