// The host tests' scene for detection tracking on the accelerator: a square
// object of hashed 3 x 3 texture and a colour of its own, moving on a dull
// checked ground. Header-only and dependent on the public header alone, so
// host tests can use it.
#ifndef TESTS_SUPPORT_TEXTURED_SCENE_H
#define TESTS_SUPPORT_TEXTURED_SCENE_H

#include <cstdint>

#include "support/nv21_frame.h"
#include "vo_tracking.h"

namespace TestSupport {

// Frame i's object: a square of the given side that drifts right and down.
inline TKRect DriftingSquare(int i, int side)
{
    return TKRect{60 + 2 * i, 50 + i, side, side};
}

inline uint8_t HashedTexture(int x, int y)
{
    const uint32_t h = (static_cast<uint32_t>(x / 3) * 73856093U) ^ (static_cast<uint32_t>(y / 3) * 19349663U);
    return static_cast<uint8_t>(40 + (h >> 7) % 180);
}

inline Nv21Frame TexturedObjectScene(int width, int height, const TKRect &object)
{
    auto inside = [object](int x, int y) {
        return x >= object.x && x < object.x + object.width && y >= object.y && y < object.y + object.height;
    };
    auto luma = [&](int x, int y) {
        return inside(x, y) ? HashedTexture(x - object.x, y - object.y)
                            : static_cast<uint8_t>(90 + (x / 16 + y / 16) % 3);
    };
    auto v = [&](int cx, int cy) { return static_cast<uint8_t>(inside(2 * cx, 2 * cy) ? 160 : 128); };
    auto u = [&](int cx, int cy) { return static_cast<uint8_t>(inside(2 * cx, 2 * cy) ? 100 : 128); };
    return Nv21Frame(width, height, luma, v, u);
}

} // namespace TestSupport

#endif // TESTS_SUPPORT_TEXTURED_SCENE_H
