// One run of each default model on the inference stand-in, as the trackers
// call it: the Siamese init and update models through runModel, and the
// saliency model through runAippModel, whose pre-processing of the two NV21
// inputs is also timed alone. Every run counts the heap allocations it makes
// (operator new and malloc alike: OpenCV's matrices come from the latter)
// and their bytes: the service is meant to reuse its blobs across frames.
// OpenCV runs on one thread unless --threads N says otherwise; --models DIR
// times the models of another folder.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdlib>

#include <cstring>
#include <string>
#include <vector>

#include "inference/ai_model_manager_proxy.h"
#include "inference/standin/standin_aipp.h"
#include "support/allocation_counter.h"

namespace {

// --models DIR replaces the repository's models folder, to time a host's own.
std::string &ModelsDir()
{
    static std::string dir = VOTRACKING_MODELS_DIR;
    return dir;
}

std::string ModelPath(const char *file)
{
    return ModelsDir() + "/" + file;
}

// One model on a manager of its own, with a buffer per tensor.
class Bench {
public:
    Bench(const char *name, const char *file) : mName(name), mPath(ModelPath(file))
    {
        static const char kEmpty[] = "";
        mManager = mProxy->ZEPH_ModelManager_create(nullptr);
        ZEPH_ModelDescription description;
        std::memset(&description, 0, sizeof(description));
        description.name = mName;
        description.path = mPath.c_str();
        description.reserved0 = description.reserved1 = description.reserved2 = kEmpty;
        description.param0 = 1;
        description.param1 = 3;
        description.param2 = 1;
        if (mProxy->ZEPH_ModelManager_loadFromModelDescriptions(mManager, &description, 1) != 0) {
            return;
        }
        ZEPH_ModelTensorInfo *info = mProxy->ZEPH_ModelManager_getModelTensorInfo(mManager, mName);
        for (int i = 0; i < info->inputCount; ++i) {
            const int32_t *s = info->inputShape + 4 * i;
            mInputs.push_back(mProxy->ZEPH_TensorBuffer_create(s[0], s[1], s[2], s[3]));
            FillInput(mInputs.back());
        }
        for (int i = 0; i < info->outputCount; ++i) {
            const int32_t *s = info->outputShape + 4 * i;
            mOutputs.push_back(mProxy->ZEPH_TensorBuffer_create(s[0], s[1], s[2], s[3]));
        }
        mProxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
        mLoaded = true;
    }
    ~Bench()
    {
        for (ZEPH_TensorBuffer *buffer : mInputs) {
            mProxy->ZEPH_TensorBuffer_destroy(buffer);
        }
        for (ZEPH_TensorBuffer *buffer : mOutputs) {
            mProxy->ZEPH_TensorBuffer_destroy(buffer);
        }
        mProxy->ZEPH_ModelManager_unloadModel(mManager);
        mProxy->ZEPH_ModelManager_destroy(mManager);
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    bool Loaded() const { return mLoaded; }
    int Run()
    {
        return mProxy->ZEPH_ModelManager_runModel(mManager, mInputs.data(), static_cast<int>(mInputs.size()),
                                                  mOutputs.data(), static_cast<int>(mOutputs.size()), 200, mName);
    }

    // Image inputs and their blocks for the saliency model: a 640 x 480 frame,
    // a 60 x 40 box with its template and search regions.
    int RunAipp()
    {
        if (mImages[0] == nullptr) {
            PrepareAipp();
        }
        return mProxy->ZEPH_ModelManager_runAippModel(mManager, mImages, mParas, 2, mOutputs.data(),
                                                      static_cast<int>(mOutputs.size()), 1000, mName);
    }
    const uint8_t *Block(int i)
    {
        return static_cast<const uint8_t *>(mProxy->ZEPH_TensorAipp_getRawBuffer(mParas[i]));
    }
    const uint8_t *Image(int i)
    {
        return static_cast<const uint8_t *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mImages[i]));
    }
    void PrepareAipp()
    {
        for (int i = 0; i < 2; ++i) {
            mImages[i] = mProxy->ZEPH_ImageBuffer_create(1, 768, 768, 0);
            mParas[i] = mProxy->ZEPH_TensorAipp_create(1);
            auto *frame = static_cast<uint8_t *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mImages[i]));
            for (int p = 0; p < 640 * 480 * 3 / 2; ++p) {
                frame[p] = static_cast<uint8_t>((p * 2654435761U) >> 24);
            }
            // current: crop 300 x 200 at (160, 120) to 256; template: 84 x 56 at (268, 212) to 128
            const int32_t region[2][5] = {{160, 120, 300, 200, 256}, {268, 212, 84, 56, 128}};
            const int32_t *r = region[i];
            auto *block = static_cast<uint8_t *>(mProxy->ZEPH_TensorAipp_getRawBuffer(mParas[i]));
            const int32_t source[2] = {640, 480};
            const int16_t matrix[9] = {298, 0, 409, 298, -100, -208, 298, 516, 0};
            const uint8_t offsets[3] = {16, 128, 128};
            const int32_t fields[12] = {r[0], r[1], r[2], r[3], r[2], r[3], r[4], r[4], 0, 0, 0, 0};
            const int16_t means[4] = {123, 117, 104, 0};
            const uint16_t factors[4] = {0x2462, 0x247B, 0x2476, 0x2000};
            std::memcpy(block + 8, source, sizeof(source));
            std::memcpy(block + 16, matrix, sizeof(matrix));
            std::memcpy(block + 43, offsets, sizeof(offsets));
            block[64] = block[65] = block[66] = 1;
            std::memcpy(block + 72, fields, sizeof(fields));
            std::memcpy(block + 120, means, sizeof(means));
            std::memcpy(block + 136, factors, sizeof(factors));
        }
    }

private:
    void FillInput(ZEPH_TensorBuffer *buffer)
    {
        auto *data = static_cast<float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(buffer));
        int32_t count = mProxy->ZEPH_TensorBuffer_getBufferSize(buffer) / 4;
        for (int32_t i = 0; i < count; ++i) {
            data[i] = static_cast<float>((i * 2654435761U) >> 24);
        }
    }

    AiModelManagerProxy *mProxy = AiModelManagerProxy::GetInstance();
    const char *mName;
    std::string mPath;
    ZEPH_ModelManager *mManager = nullptr;
    std::vector<ZEPH_TensorBuffer *> mInputs;
    std::vector<ZEPH_TensorBuffer *> mOutputs;
    ZEPH_TensorBuffer *mImages[2] = {};
    ZEPH_TensorAippPara *mParas[2] = {};
    bool mLoaded = false;
};

// Allocations and bytes per iteration of the timed loop that started at
// the counts given.
class AllocationsPerRun {
public:
    AllocationsPerRun() : mCount(AllocationCount()), mBytes(AllocatedBytes()) {}
    void Report(benchmark::State &state) const
    {
        auto runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
        state.counters["allocs/run"] = static_cast<double>(AllocationCount() - mCount) / runs;
        state.counters["kB/run"] = static_cast<double>(AllocatedBytes() - mBytes) / 1024.0 / runs;
    }

private:
    int64_t mCount;
    int64_t mBytes;
};

// The Siamese models through runModel.
void BM_SiameseModel(benchmark::State &state, const char *name, const char *file)
{
    Bench bench(name, file);
    if (!bench.Loaded()) {
        state.SkipWithError("cannot load the model");
        return;
    }
    bench.Run(); // the first run may set up what later runs reuse
    AllocationsPerRun allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.Run());
    }
    allocations.Report(state);
}
BENCHMARK_CAPTURE(BM_SiameseModel, init, "InitModel", "SiamDW_127.om")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SiameseModel, update, "UpdateModel", "SiamDW_198.om")->Unit(benchmark::kMillisecond);

void BM_SaliencyAippModel(benchmark::State &state)
{
    Bench bench("FearModel", "fear_aipp.omc");
    if (!bench.Loaded()) {
        state.SkipWithError("cannot load fear_aipp.omc");
        return;
    }
    bench.RunAipp();
    AllocationsPerRun allocations;
    for (auto _ : state) {
        if (bench.RunAipp() != 0) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    allocations.Report(state);
}
BENCHMARK(BM_SaliencyAippModel)->Unit(benchmark::kMillisecond);

// The pre-processing alone: both inputs of one saliency run.
void BM_SaliencyPreProcessing(benchmark::State &state)
{
    Bench bench("FearModel", "fear_aipp.omc");
    bench.PrepareAipp();
    std::vector<float> search(3 * 256 * 256);
    std::vector<float> templ(3 * 128 * 128);
    AllocationsPerRun allocations;
    for (auto _ : state) {
        bool ok =
            VoInferenceStandinPrepareAipp(bench.Block(0), bench.Image(0), 768, 768, 256, 256, search.data(), nullptr,
                                          0) &&
            VoInferenceStandinPrepareAipp(bench.Block(1), bench.Image(1), 768, 768, 128, 128, templ.data(), nullptr, 0);
        if (!ok) {
            state.SkipWithError("a block was refused");
            return;
        }
        benchmark::DoNotOptimize(search.data());
    }
    allocations.Report(state);
}
BENCHMARK(BM_SaliencyPreProcessing)->Unit(benchmark::kMillisecond);

// --threads N (OpenCV's thread count, default 1) and --models DIR, taken out
// before the benchmark library reads the rest.
int TakeOptions(int &argc, char **argv)
{
    int threads = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--threads" && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (option == "--models" && i + 1 < argc) {
            ModelsDir() = argv[++i];
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return threads;
}

} // namespace

int main(int argc, char **argv)
{
    int threads = TakeOptions(argc, argv);
    cv::setNumThreads(threads);
    benchmark::AddCustomContext("opencv_threads", std::to_string(threads));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
