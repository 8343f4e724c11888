/* A small camera host in C built against the installed package: it touches a
 * textured square on a still frame, tracks it through the six functions past
 * the 31 frames after which an unconfirmed touch ends, and reports the box. Exits non-zero when the package does not
 * behave as a host expects. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vo_tracking.h"

/* Touch tracking ends on the 31st frame in a row whose szRoiConfidence is
 * 0.18 or less: a host without a confirmation of its own sets it to 1.0. */
enum { kWidth = 320, kHeight = 240, kFrames = 40 };

static int Fail(const char *what)
{
    fprintf(stderr, "host_program_c: %s\n", what);
    DestroyVoTrackingAlgo();
    return 1;
}

/* Blocks of 4 x 4 pixels with hashed levels: texture without repeats. */
static uint8_t Luma(int x, int y)
{
    uint32_t h = (uint32_t)(x / 4) * 73856093U ^ (uint32_t)(y / 4) * 19349663U;
    h ^= h >> 13;
    h *= 0x5BD1E995U;
    h ^= h >> 15;
    return (uint8_t)(40 + h % 176U);
}

int main(void)
{
    static uint8_t frame[kWidth * kHeight * 3 / 2];
    static TKParamIn in = {.width = kWidth,
                           .height = kHeight,
                           .imageData = frame,
                           .zoomRatio = 1.0F,
                           .touchId = 1,
                           .touchTrackingOn = 1,
                           .szRoiConfidence = 1.0F,
                           .touchRect = {130, 90, 48, 48}};
    static TKParamOut out;
    const TKRect touch = in.touchRect;
    int x, y, i;

    memset(frame, 128, sizeof(frame));
    for (y = 0; y < kHeight; ++y) {
        for (x = 0; x < kWidth; ++x) {
            frame[y * kWidth + x] = Luma(x, y);
        }
    }
    if (CreateVoTrackingAlgo() != 0 || StartVoTrackingAlgo() != 0) {
        return Fail("the algorithm could not be created");
    }
    for (i = 0; i < kFrames; ++i) {
        if (ProcessVoTrackingAlgo(&in, &out) != 0) {
            return Fail("a frame was refused");
        }
        if (out.trackingType != TK_TRACKING_TOUCH || out.trackCnt != i + 1) {
            return Fail("the touched square is not tracked (is the control file in place?)");
        }
    }
    if (abs(out.rect.x - touch.x) > 4 || abs(out.rect.y - touch.y) > 4) {
        fprintf(stderr, "host_program_c: box [%d, %d, %d, %d]\n", out.rect.x, out.rect.y, out.rect.width,
                out.rect.height);
        return Fail("the still square drifted");
    }
    printf("host_program_c: tracked %d frames, box [%d, %d, %d, %d], confidence %.3f\n", kFrames, out.rect.x,
           out.rect.y, out.rect.width, out.rect.height, (double)out.confidence);
    StopVoTrackingAlgo();
    ClearUpVoTrackingAlgo();
    DestroyVoTrackingAlgo();
    return 0;
}
