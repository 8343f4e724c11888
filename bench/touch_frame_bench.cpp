// One whole frame of touch tracking through ProcessVoTrackingAlgo on a
// 1920 x 1080 NV21 frame: the cost a camera host pays per preview frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "device_dir.h"
#include "support/allocation_counter.h"
#include "support/control_file.h"
#include "vo_tracking.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSide = 200;
constexpr int kFrameCount = 32;

// Builds frame i and hands back the object's top left corner. The angle grows by 0.2 per frame, so
// frame 31 stands at 6.2, just short of a full turn (about 6.28), and the wrap back to frame 0 is
// a small step too.
std::vector<uint8_t> MakeFrame(int i, int &objectX, int &objectY)
{
    // Only luma is drawn below; the fill of 128 leaves the chroma neutral grey.
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 3 / 2, 128);
    objectX = 800 + static_cast<int>(std::lround(40.0 * std::sin(i * 0.2)));
    objectY = 400 + static_cast<int>(std::lround(20.0 * std::cos(i * 0.2)));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int u = x - objectX;
            int v = y - objectY;
            bool inside = u >= 0 && u < kSide && v >= 0 && v < kSide;
            // Cells of 16 pixels alternate between 40 and 210, plus 0 to 16, so the largest value
            // is 226.
            int value = inside ? (((u / 16 + v / 16) % 2) ? 210 : 40) + (u * v) % 17
                               : 100 + static_cast<int>(20 * std::sin(x * 0.01 + y * 0.02));
            frame[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(value);
        }
    }
    return frame;
}

void BM_ProcessTouchFrame(benchmark::State &state)
{
    const std::string dir = "/tmp/votracking-bench-etc";
    WriteControlFile(dir, ControlFileText({{"algoEnable", "1"}, {"touchTracking", "1"}}));
    Platform::SetDeviceDir(dir.c_str());
    std::vector<std::vector<uint8_t>> frames;
    int x0 = 0;
    int y0 = 0;
    // Frames are built before the timed loop, and the box of frame 0 is kept for the touch.
    for (int i = 0; i < kFrameCount; ++i) {
        int x = 0;
        int y = 0;
        frames.push_back(MakeFrame(i, x, y));
        if (i == 0) {
            x0 = x;
            y0 = y;
        }
    }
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
    in.touchRect = {x0, y0, kSide, kSide};
    in.imageData = frames[0].data();
    TKParamOut out{};
    // The touch starts on frame 0 outside the timing, so the loop begins with frame 1.
    ProcessVoTrackingAlgo(&in, &out);
    int i = 1;
    int touchFrames = 0;
    const int64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        in.imageData = frames[static_cast<size_t>(i % kFrameCount)].data();
        ProcessVoTrackingAlgo(&in, &out);
        touchFrames += out.trackingType == 4 ? 1 : 0;
        ++i;
    }
    // i starts at 1 and rises once per timed frame: after 100 frames it is 101, hence the division
    // by i - 1.
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(i - 1);
    state.counters["touch_frames_ratio"] = static_cast<double>(touchFrames) / static_cast<double>(i - 1);
    DestroyVoTrackingAlgo();
    Platform::SetDeviceDir(nullptr);
}
BENCHMARK(BM_ProcessTouchFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
