// Builds per-frame records the way a host fills them. Header-only and
// dependent on the public header alone, so host tests can use it too.
#ifndef TESTS_SUPPORT_HOST_RECORDS_H
#define TESTS_SUPPORT_HOST_RECORDS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vo_tracking.h"

// A grey NV21 frame and an input record pointing at it.
struct HostFrame {
    HostFrame(int width, int height) : pixels(static_cast<size_t>(width) * height * 3 / 2, 128)
    {
        in.width = width;
        in.height = height;
        in.imageData = pixels.data();
        in.zoomRatio = 1.0F;
        in.touchTrackingOn = 1;
        in.szRoiConfidence = 1.0F;
    }
    HostFrame(const HostFrame &) = delete;
    HostFrame &operator=(const HostFrame &) = delete;

    std::vector<uint8_t> pixels;
    TKParamIn in{};
};

// Fills the frame's luma with a texture that has detail everywhere, so a box
// touched anywhere on a still scene tracks with a high confidence.
inline void FillTexture(HostFrame &frame)
{
    for (int y = 0; y < frame.in.height; ++y) {
        for (int x = 0; x < frame.in.width; ++x) {
            frame.pixels[static_cast<size_t>(y) * frame.in.width + x] = static_cast<uint8_t>(
                128.0 + 60.0 * std::sin(x * 0.31) * std::cos(y * 0.23) + 30.0 * std::sin((x + 2 * y) * 0.07));
        }
    }
}

// An output record whose every byte holds a marker, to see which fields a frame wrote.
inline TKParamOut MarkedOutput(uint8_t marker = 0xA5)
{
    TKParamOut out;
    std::memset(static_cast<void *>(&out), marker, sizeof(out));
    return out;
}

inline bool SameBytes(const TKParamOut &a, const TKParamOut &b)
{
    return std::memcmp(&a, &b, sizeof(TKParamOut)) == 0;
}

#endif // TESTS_SUPPORT_HOST_RECORDS_H
