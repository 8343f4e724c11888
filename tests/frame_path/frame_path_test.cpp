// What the per-frame path promises a camera host, through the six functions
// over long runs of each kind of frame: the library allocates nothing on a
// frame (the inference service and the accelerator, the host's own, are
// counted apart), and the process's memory does not grow with the frames.
// The frames are made before the run, so the test itself allocates nothing
// while it counts.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "device_dir.h"
#include "support/allocation_counter.h"
#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "vo_tracking.h"
#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
#include "soft_aiv_context.h"
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSide = 96; // detections of label 1 need a side of 90
// Distinct frames, played forwards then backwards so that the motion never jumps.
constexpr int kDistinctFrames = 24;

int PingPong(int frame)
{
    const int period = 2 * (kDistinctFrames - 1);
    const int k = frame % period;
    return k < kDistinctFrames ? k : period - k;
}

TKRect ObjectBox(int frame)
{
    const int k = PingPong(frame);
    return TKRect{220 + 4 * k, 120 + 2 * k, kSide, kSide};
}

uint8_t Clamp(double value)
{
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

// How the object looks: a hashed texture (a new one on every distinct frame
// when changing, which weakens the correlation filter so that the neural
// tracker takes over on detection frames), or the colourful, high-contrast
// region the saliency model finds.
enum class Look { kSteady, kChanging, kSalient };

TestSupport::Nv21Frame Scene(int frame, int side, Look look)
{
    TKRect box = ObjectBox(frame);
    box.width = side;
    box.height = side;
    const uint32_t seed = look == Look::kChanging ? static_cast<uint32_t>(PingPong(frame)) * 2654435761U : 0U;
    auto inside = [box](int x, int y) {
        return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
    };
    auto luma = [&](int x, int y) {
        if (!inside(x, y)) {
            return Clamp(105.0 + 12.0 * std::sin(x * 0.015) + 12.0 * std::cos(y * 0.02));
        }
        const int u = x - box.x;
        const int v = y - box.y;
        if (look == Look::kSalient) {
            return Clamp(128.0 + 70.0 * std::sin(u * 0.35 + 1.1 * std::sin(v * 0.21)) +
                         40.0 * std::cos(v * 0.29 + u * 0.07));
        }
        const uint32_t h = (static_cast<uint32_t>(u / 3) * 73856093U) ^ (static_cast<uint32_t>(v / 3) * 19349663U);
        return static_cast<uint8_t>(40 + ((h ^ seed) >> 7) % 180);
    };
    auto v = [&](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128.0 + 60.0 * std::sin((2 * cx - box.x) * 0.2)) : uint8_t{126};
    };
    auto u = [&](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128.0 + 60.0 * std::cos((2 * cy - box.y) * 0.2)) : uint8_t{130};
    };
    return TestSupport::Nv21Frame(kWidth, kHeight, luma, v, u);
}

#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
// The host's accelerator, each request marked as a service call.
class MarkedAccelerator : public TKAivContext {
public:
    explicit MarkedAccelerator(std::shared_ptr<SoftAiv::SoftAivContext> inner) : mInner(std::move(inner)) {}
    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        ServiceCall call;
        return mInner->AivProcess(requestCode, params);
    }
    int64_t Requests() const { return mInner->Requests(); }
    SoftAiv::SoftAivContext &Inner() { return *mInner; }

private:
    std::shared_ptr<SoftAiv::SoftAivContext> mInner;
};
#endif

struct FrameKind {
    const char *name;
    ControlItems control;
    int expectedType; // out.trackingType on every frame after the warm-up
    int side;         // of the object
    Look look;
    bool neuralTakesOver; // the neural tracker must have run some frames
    bool accelerated;     // the host hands in the software accelerator
    int detectionEvery;   // 0: no detections
    int detectionLabel;
    int touchEvery; // 0: no touches; else a new touch every touchEvery frames
};

std::string KindName(const ::testing::TestParamInfo<FrameKind> &info)
{
    return info.param.name;
}

void PrintTo(const FrameKind &kind, std::ostream *os)
{
    *os << kind.name;
}

class FramePathTest : public ::testing::TestWithParam<FrameKind> {
protected:
    void SetUp() override
    {
        const FrameKind &kind = GetParam();
        Platform::SetDeviceDir(VOTRACKING_FRAME_PATH_DEVICE_DIR);
        WriteControlFile(VOTRACKING_FRAME_PATH_DEVICE_DIR, ControlFileText(kind.control));
        for (int i = 0; i < kDistinctFrames; ++i) {
            frames.push_back(Scene(i, kind.side, kind.look));
        }
        in.width = kWidth;
        in.height = kHeight;
        in.zoomRatio = 1.0F;
        in.szRoiConfidence = 1.0F;
#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
        if (kind.accelerated) {
            std::shared_ptr<SoftAiv::SoftAivContext> soft = SoftAiv::SoftAivContext::Create(kWidth, kHeight);
            ASSERT_NE(soft, nullptr);
            accelerator = std::make_shared<MarkedAccelerator>(soft);
            soft->CopyBuffersTo(in.aivBuffers);
            in.aivContext = accelerator;
            in.useAiv = 1;
        }
#endif
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_FRAME_PATH_DEVICE_DIR);
        Platform::SetDeviceDir(nullptr);
    }

    // Runs frames [first, last) and checks, without allocating, that each
    // went the kind's way; false with `why` set otherwise.
    bool Run(int first, int last, bool check)
    {
        const FrameKind &kind = GetParam();
        for (int i = first; i < last; ++i) {
            TKRect box = ObjectBox(i);
            box.width = kind.side;
            box.height = kind.side;
            in.imageData = frames[static_cast<size_t>(PingPong(i))].Data();
            const bool detection = kind.detectionEvery > 0 && i % kind.detectionEvery == 0;
            in.odInfoValid = detection ? 1 : 0;
            in.objectNum = kind.detectionEvery > 0 ? 1 : 0;
            in.objects[0] = TKObject{box, 0.9F, kind.detectionLabel};
            if (kind.touchEvery > 0) {
                in.touchTrackingOn = 1;
                in.touchId = 1 + i / kind.touchEvery;
                in.touchRect = box;
            }
            TKParamOut out{};
            if (ProcessVoTrackingAlgo(&in, &out) != 0) {
                std::snprintf(why, sizeof why, "frame %d was refused", i);
                return false;
            }
            neuralFrames += out.modelRunState == 2 ? 1 : 0;
            if (check && out.trackingType != kind.expectedType) {
                std::snprintf(why, sizeof why, "frame %d went tracking type %d, not %d", i, out.trackingType,
                              kind.expectedType);
                return false;
            }
        }
        return true;
    }

    int64_t AcceleratorRequests() const
    {
#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
        return accelerator ? accelerator->Requests() : 0;
#else
        return 0;
#endif
    }

    std::vector<TestSupport::Nv21Frame> frames;
    TKParamIn in{};
    int neuralFrames = 0;
    char why[128] = "";
#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
    std::shared_ptr<MarkedAccelerator> accelerator;
#endif
};

// The first frames create the trackers and their buffers; from then on
// every frame, detections, touches and the neural tracker's turns included,
// must be served from what is there.
constexpr int kWarmUp = 60;
constexpr int kCounted = 400;

using FrameAllocationTest = FramePathTest;

TEST_P(FrameAllocationTest, AllocatesNothingPerFrame)
{
    ASSERT_TRUE(Run(0, kWarmUp, false)) << why;
    neuralFrames = 0;
    const int64_t requestsBefore = AcceleratorRequests();
    const int64_t allBefore = AllocationCount();
    const int64_t serviceBefore = ServiceAllocationCount();
    const bool ran = Run(kWarmUp, kWarmUp + kCounted, true);
    const int64_t service = ServiceAllocationCount() - serviceBefore;
    const int64_t own = AllocationCount() - allBefore - service;
    ASSERT_TRUE(ran) << why;
    RecordProperty("service_allocations", std::to_string(service));
    EXPECT_EQ(own, 0) << "the library allocated " << own << " times over " << kCounted
                      << " frames (the services, apart: " << service << ")";
    if (GetParam().neuralTakesOver) {
        EXPECT_GT(neuralFrames, 0) << "the neural tracker never ran, so its path went uncounted";
    }
    if (GetParam().accelerated) {
        EXPECT_GE(AcceleratorRequests() - requestsBefore, kCounted) << "frames went past the accelerator";
    }
}

// Heap in use and resident memory, in bytes.
int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int64_t Resident()
{
    long pages = 0;
    long resident = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return -1;
    }
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : -1;
}

// Long enough that a leak of a few hundred bytes a frame stands out of the
// allocator's own ups and downs.
constexpr int kLongRun = 3000;
constexpr int64_t kHeapSlack = 64 * 1024;
constexpr int64_t kResidentSlack = 1024 * 1024;

// The long runs are of the frames that reach the inference service.
using FrameMemoryTest = FramePathTest;

TEST_P(FrameMemoryTest, StaysFlatOverThousandsOfFrames)
{
    ASSERT_TRUE(Run(0, 2 * kWarmUp, false)) << why;
    const int64_t heapBefore = HeapInUse();
    const int64_t residentBefore = Resident();
    ASSERT_GT(residentBefore, 0);
    ASSERT_TRUE(Run(2 * kWarmUp, 2 * kWarmUp + kLongRun, true)) << why;
    const int64_t heapGrowth = HeapInUse() - heapBefore;
    const int64_t residentGrowth = Resident() - residentBefore;
    RecordProperty("heap_growth", std::to_string(heapGrowth));
    RecordProperty("resident_growth", std::to_string(residentGrowth));
    EXPECT_LE(heapGrowth, kHeapSlack) << "the heap in use grew by " << heapGrowth << " bytes over " << kLongRun
                                      << " frames";
    EXPECT_LE(residentGrowth, kResidentSlack)
        << "resident memory grew by " << residentGrowth << " bytes over " << kLongRun << " frames";
}

const FrameKind kTouch = {
    "Touch", {{"algoEnable", "1"}, {"touchTracking", "1"}}, 4, kSide, Look::kSteady, false, false, 0, 0, 150};
// The keep configuration with the colour likelihood merged.
const FrameKind kKeepColour = {"KeepColour",
                               {{"algoEnable", "1"},
                                {"touchTracking", "1"},
                                {"keepTracking", "1"},
                                {"keepColourMergePercent", "35"},
                                {"keepColourConfidence", "1"}},
                               4,
                               kSide,
                               Look::kSteady,
                               false,
                               false,
                               0,
                               0,
                               150};
// The keep configuration with every check it can make on a frame.
const FrameKind kKeepTouch = {"KeepTouch",
                              {{"algoEnable", "1"},
                               {"touchTracking", "1"},
                               {"keepTracking", "1"},
                               {"keepLookMilli", "120"},
                               {"keepLookFindMilli", "200"}},
                              4,
                              kSide,
                              Look::kSteady,
                              false,
                              false,
                              0,
                              0,
                              150};
// The keep configuration with every tuning of the correlation filter on.
const FrameKind kKeepTuned = {"KeepTuned",
                              {{"algoEnable", "1"},
                               {"touchTracking", "1"},
                               {"keepTracking", "1"},
                               {"keepScaleWeightMilli", "990"},
                               {"keepScaleStepMilli", "1050"},
                               {"keepScaleLevels", "3"},
                               {"keepLearnRateMilli", "20"},
                               {"keepKernelSigmaMilli", "400"},
                               {"keepMinWindowPixels", "64"}},
                              4,
                              kSide,
                              Look::kSteady,
                              false,
                              false,
                              0,
                              0,
                              150};
const FrameKind kDetection = {
    "Detection", {{"algoEnable", "1"}, {"aiTracking", "1"}}, 2, kSide, Look::kChanging, true, false, 10, 1, 0};
const FrameKind kSaliency = {
    "Saliency", {{"algoEnable", "1"}, {"saliencyTracking", "1"}}, 5, 64, Look::kSalient, false, false, 40, 25, 0};
#ifdef VOTRACKING_FRAME_PATH_ACCELERATOR
const FrameKind kAccelerator = {"Accelerator", {{"algoEnable", "1"}}, 2, kSide, Look::kSteady, false, true, 5, 1, 0};
INSTANTIATE_TEST_SUITE_P(Frames, FrameAllocationTest,
                         ::testing::Values(kTouch, kKeepColour, kKeepTouch, kKeepTuned, kDetection, kAccelerator,
                                           kSaliency),
                         KindName);
#else
INSTANTIATE_TEST_SUITE_P(Frames, FrameAllocationTest,
                         ::testing::Values(kTouch, kKeepColour, kKeepTouch, kKeepTuned, kDetection, kSaliency),
                         KindName);
#endif
INSTANTIATE_TEST_SUITE_P(Frames, FrameMemoryTest, ::testing::Values(kDetection, kSaliency), KindName);

} // namespace
