// One AiVoTracker::Update on a 768 x 768 NV21 frame, and its parts:
// pre-processing (rotation of the frame, colour conversion, the bilinear
// search crop), inference of the update model on the inference service, and
// post-processing (decoding the two maps into a box). Every case counts the
// heap allocations it makes per frame: the library's own stages must make
// none; inference is the service's (the host stand-in runs OpenCV's DNN).
//
// The tracker loads the default models from the build's device folder.
// OpenCV, which runs the host stand-in, is held to one thread, as on the
// device's single inference queue and so that a shared machine's other work
// does not decide the figure.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/ai_post_process.h"
#include "ai/ai_pre_process.h"
#include "ai/ai_tk_model_manager.h"
#include "ai/ai_vo_tracker.h"
#include "device_dir.h"
#include "support/allocation_counter.h"
#include "support/nv21_frame.h"
#include "support/vo_tracker_test_frames.h"
#include "utils/ai_tk_utils.h"

namespace {

using Tracking::AiTkUtils;
using Tracking::AiVoTracker;

constexpr int kSide = 768;
const TKRect kBox = {334, 344, 100, 80};

// A block-textured, coloured object on shaded ground.
const TestSupport::Nv21Frame &Frame()
{
    static const TestSupport::Nv21Frame frame(
        kSide, kSide,
        [](int x, int y) {
            const bool inside = x >= kBox.x && x < kBox.x + kBox.width && y >= kBox.y && y < kBox.y + kBox.height;
            return static_cast<uint8_t>(inside ? 40 + TrackerTestFrames::Hash(x / 10, y / 10, 0) % 180U
                                               : 90 + (x / 7 + y / 5) % 40);
        },
        [](int cx, int cy) { return static_cast<uint8_t>(128 + (cx + cy) % 30); },
        [](int cx, int cy) { return static_cast<uint8_t>(128 - (cx * 3 + cy) % 30); });
    return frame;
}

Tracking::TrackerInput Input(int angle)
{
    Tracking::TrackerInput input;
    input.width = kSide;
    input.height = kSide;
    input.imageData = const_cast<uint8_t *>(Frame().Data());
    input.rotateAngle = angle;
    return input;
}

// The shared tracker on the default models, initialised on the object.
AiVoTracker *Tracker(benchmark::State &state)
{
    static AiVoTracker *tracker = nullptr;
    if (tracker == nullptr) {
        Platform::SetDeviceDir(VOTRACKING_MODELS_DIR);
        tracker = AiVoTracker::GetInstance();
        if (tracker != nullptr) {
            TKRect box = kBox;
            tracker->Init(Input(0), box);
        }
    }
    if (tracker == nullptr) {
        state.SkipWithError("AiVoTracker could not be created (models missing?)");
    }
    return tracker;
}

void CountAllocations(benchmark::State &state, int64_t before)
{
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(AllocationCount() - before) /
                                                        static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
}

void RotateImage(benchmark::State &state)
{
    const int angle = static_cast<int>(state.range(0));
    std::vector<uint8_t> dst(Frame().Size());
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        AiTkUtils::RotateImage(Frame().Data(), dst.data(), angle, kSide, kSide);
        benchmark::DoNotOptimize(dst.data());
    }
    CountAllocations(state, before);
}
BENCHMARK(RotateImage)->Arg(0)->Arg(90)->Arg(180)->Arg(270)->Unit(benchmark::kMicrosecond);

void ColourConversion(benchmark::State &state)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(AiTkUtils::FrameSize(kSide, kSide, true)));
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        AiTkUtils::YUVnv21ToRGB(Frame().Data(), Frame().Data() + kSide * kSide, rgb.data(), kSide, kSide);
        benchmark::DoNotOptimize(rgb.data());
    }
    CountAllocations(state, before);
}
BENCHMARK(ColourConversion)->Unit(benchmark::kMicrosecond);

void SearchCrop(benchmark::State &state)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(AiTkUtils::FrameSize(kSide, kSide, true)));
    AiTkUtils::YUVnv21ToRGB(Frame().Data(), Frame().Data() + kSide * kSide, rgb.data(), kSide, kSide);
    std::vector<float> out(3 * Tracking::kAiSearchSide * Tracking::kAiSearchSide);
    Tracking::AiParamTrans trans = {};
    trans.target = {384.0F, 384.0F, 100.0F, 80.0F};
    Tracking::CropRoi crop = {};
    Tracking::AiPreProcess().CalcRoi(crop, trans);
    const AiTkUtils::SrcSize size = {kSide, kSide};
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        AiTkUtils::BilinearResize(rgb.data(), out.data(), size, crop, Tracking::kAiSearchSide);
        benchmark::DoNotOptimize(out.data());
    }
    CountAllocations(state, before);
}
BENCHMARK(SearchCrop)->Unit(benchmark::kMicrosecond);

// All of pre-processing: rotation, colour conversion and crop.
void PreProcess(benchmark::State &state)
{
    AiVoTracker *tracker = Tracker(state);
    if (tracker == nullptr) {
        return;
    }
    const Tracking::TrackerInput input = Input(static_cast<int>(state.range(0)));
    Tracking::AiParamTrans trans = tracker->ParamTrans();
    trans.isTemplate = false;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        tracker->PreProcess()->PreProcessCore(input, kBox, trans, tracker->SearchInput());
        benchmark::DoNotOptimize(tracker->SearchInput());
    }
    CountAllocations(state, before);
}
BENCHMARK(PreProcess)->Arg(0)->Arg(90)->Unit(benchmark::kMicrosecond);

void Inference(benchmark::State &state)
{
    AiVoTracker *tracker = Tracker(state);
    if (tracker == nullptr) {
        return;
    }
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        if (tracker->ModelManager()->RunModel(tracker->UpdateModelName(), tracker->SearchInput()) != 0) {
            state.SkipWithError("update model failed");
            return;
        }
    }
    CountAllocations(state, before);
}
BENCHMARK(Inference)->Unit(benchmark::kMicrosecond);

// Decoding works in place, so every frame decodes a fresh copy of the same
// raw maps (the copy of 1620 floats is timed with it).
void PostProcess(benchmark::State &state)
{
    AiVoTracker *tracker = Tracker(state);
    if (tracker == nullptr) {
        return;
    }
    TKRect box = kBox;
    tracker->Update(Input(0), box);
    tracker->ModelManager()->RunModel(tracker->UpdateModelName(), tracker->SearchInput());
    const float *classification = tracker->ModelManager()->GetOutputTensorBuffer(0);
    const float *regression = tracker->ModelManager()->GetOutputTensorBuffer(1);
    if (classification == nullptr || regression == nullptr) {
        state.SkipWithError("no model outputs");
        return;
    }
    std::vector<float> raw(regression, regression + Tracking::kAiRegressionNum);
    std::vector<float> work(raw.size());
    const Tracking::AiParamTrans trans0 = tracker->ParamTrans();
    Tracking::AiParamTrans trans = trans0;
    float score = 0.0F;
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        std::memcpy(work.data(), raw.data(), raw.size() * sizeof(float));
        trans = trans0;
        tracker->PostProcess()->PostProcessCore(classification, work.data(), box, score, trans);
        benchmark::DoNotOptimize(box);
    }
    CountAllocations(state, before);
}
BENCHMARK(PostProcess)->Unit(benchmark::kMicrosecond);

// The whole Update, inference included; the object stays in place, so every
// frame tracks it from its own box.
void Update(benchmark::State &state)
{
    AiVoTracker *tracker = Tracker(state);
    if (tracker == nullptr) {
        return;
    }
    const Tracking::TrackerInput input = Input(static_cast<int>(state.range(0)));
    const int64_t before = AllocationCount();
    for (auto _ : state) {
        TKRect box = kBox;
        benchmark::DoNotOptimize(tracker->Update(input, box));
    }
    CountAllocations(state, before);
}
BENCHMARK(Update)->Arg(0)->Arg(90)->Unit(benchmark::kMicrosecond);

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
    return 0;
}
