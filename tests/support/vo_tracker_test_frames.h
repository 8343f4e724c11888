// Synthetic scenes for the correlation-filter tracker tests: a static block
// texture as background and a high-contrast textured object drawn anywhere,
// grey chroma.
#ifndef TESTS_KCF_VO_TRACKER_TEST_FRAMES_H
#define TESTS_KCF_VO_TRACKER_TEST_FRAMES_H

#include <cstdint>

#include "support/nv21_frame.h"
#include "tracker/tracker_common.h"

namespace TrackerTestFrames {

using TestSupport::Nv21Frame;

// Deterministic hash of a grid position and a seed.
inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343U ^ static_cast<uint32_t>(y) * 0xD8163841U ^ seed * 0xCB1AB31FU;
    h ^= h >> 13;
    h *= 0x5BD1E995U;
    h ^= h >> 15;
    return h;
}

// Blocks of `block` pixels with luma in [base - amplitude, base + amplitude].
struct Background {
    uint32_t seed;
    int32_t block;
    int32_t base;
    int32_t amplitude;

    uint8_t Luma(int x, int y) const
    {
        const uint32_t h = Hash(x / block, y / block, seed);
        const int32_t v = base - amplitude + static_cast<int32_t>(h % static_cast<uint32_t>(2 * amplitude + 1));
        return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
};

// A smooth random texture fixed to the object, so it moves with the box:
// lattice values `block` texture pixels apart, interpolated bilinearly.
// textureScale above 1 shows the same texture magnified (the object seen
// closer); being smooth, it looks the same at any scale.
struct Object {
    TKRect box;
    uint32_t seed;
    float textureScale = 1.0F;
    int32_t block = 6;

    bool Covers(int x, int y) const
    {
        return x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
    }
    uint8_t Luma(int x, int y) const
    {
        const float u = (static_cast<float>(x - box.x) + 0.5F) / textureScale / static_cast<float>(block);
        const float v = (static_cast<float>(y - box.y) + 0.5F) / textureScale / static_cast<float>(block);
        const int32_t i = static_cast<int32_t>(u);
        const int32_t j = static_cast<int32_t>(v);
        const float fu = u - static_cast<float>(i);
        const float fv = v - static_cast<float>(j);
        auto lattice = [this](int32_t a, int32_t b) { return static_cast<float>(16 + Hash(a, b, seed) % 220U); };
        const float top = lattice(i, j) * (1.0F - fu) + lattice(i + 1, j) * fu;
        const float bottom = lattice(i, j + 1) * (1.0F - fu) + lattice(i + 1, j + 1) * fu;
        return static_cast<uint8_t>(top * (1.0F - fv) + bottom * fv + 0.5F);
    }
};

inline Nv21Frame Scene(int width, int height, const Background &background)
{
    auto grey = [](int, int) { return static_cast<uint8_t>(128); };
    return Nv21Frame(
        width, height, [&background](int x, int y) { return background.Luma(x, y); }, grey, grey);
}

inline Nv21Frame Scene(int width, int height, const Background &background, const Object &object)
{
    auto grey = [](int, int) { return static_cast<uint8_t>(128); };
    return Nv21Frame(
        width, height, [&](int x, int y) { return object.Covers(x, y) ? object.Luma(x, y) : background.Luma(x, y); },
        grey, grey);
}

// No gradient anywhere: every window of it has all-zero features.
inline Nv21Frame Black(int width, int height)
{
    return Nv21Frame::Uniform(width, height, 0, 128, 128);
}

inline Tracking::TrackerInput Input(Nv21Frame &frame, float padding, int32_t keepCnt = 0)
{
    Tracking::TrackerInput input;
    input.width = frame.Width();
    input.height = frame.Height();
    input.imageData = frame.Data();
    input.padding = padding;
    input.keepCnt = keepCnt;
    return input;
}

} // namespace TrackerTestFrames

#endif // TESTS_KCF_VO_TRACKER_TEST_FRAMES_H
