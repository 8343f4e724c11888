// A small camera host built against the installed package: it touches a
// textured square on a still frame, tracks it through the six functions past
// the 31 frames after which an unconfirmed touch ends, and reports the box. Exits non-zero when the package does not
// behave as a host expects.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "vo_tracking.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Touch tracking ends on the 31st frame in a row whose szRoiConfidence is
// 0.18 or less: a host without a confirmation of its own sets it to 1.0.
constexpr int kFrames = 40;
constexpr TKRect kTouch = {130, 90, 48, 48};

int Fail(const char *what)
{
    std::fprintf(stderr, "host_program: %s\n", what);
    DestroyVoTrackingAlgo();
    return 1;
}

} // namespace

int main()
{
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 3 / 2, 128);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Blocks of 4 x 4 pixels with hashed levels: texture without repeats.
            uint32_t h = static_cast<uint32_t>(x / 4) * 73856093U ^ static_cast<uint32_t>(y / 4) * 19349663U;
            h ^= h >> 13;
            h *= 0x5BD1E995U;
            h ^= h >> 15;
            frame[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(40 + h % 176U);
        }
    }

    if (CreateVoTrackingAlgo() != 0 || StartVoTrackingAlgo() != 0) {
        return Fail("the algorithm could not be created");
    }
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.imageData = frame.data();
    in.zoomRatio = 1.0F;
    in.touchId = 1;
    in.touchTrackingOn = 1;
    in.szRoiConfidence = 1.0F;
    in.touchRect = kTouch;
    TKParamOut out{};
    for (int i = 0; i < kFrames; ++i) {
        if (ProcessVoTrackingAlgo(&in, &out) != 0) {
            return Fail("a frame was refused");
        }
        if (out.trackingType != TK_TRACKING_TOUCH || out.trackCnt != i + 1) {
            return Fail("the touched square is not tracked (is the control file in place?)");
        }
    }
    const int dx = out.rect.x - kTouch.x;
    const int dy = out.rect.y - kTouch.y;
    if (std::abs(dx) > 4 || std::abs(dy) > 4) {
        std::fprintf(stderr, "host_program: box [%d, %d, %d, %d]\n", out.rect.x, out.rect.y, out.rect.width,
                     out.rect.height);
        return Fail("the still square drifted");
    }
    std::printf("host_program: tracked %d frames, box [%d, %d, %d, %d], confidence %.3f\n", kFrames, out.rect.x,
                out.rect.y, out.rect.width, out.rect.height, static_cast<double>(out.confidence));
    StopVoTrackingAlgo();
    ClearUpVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    return 0;
}
