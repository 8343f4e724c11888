/*
 * Draws a repeatable test frame from arithmetic patterns and seeded noise.
 */
#include "support/shaded_frame.h"

#include <algorithm>
#include <cstdint>
#include <random>

TestSupport::Nv21Frame MakeShadedFrame()
{
    // The fixed seed repeats the same noise on every call.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(-6, 6);
    return TestSupport::Nv21Frame(
        1920, 1080,
        [&](int x, int y) {
            const int blob = ((x / 37 + y / 29) % 3) * 40;
            // Spans 34 (40 - 6) to 245 (40 + 119 + 80 + 6).
            const int value = 40 + (x * 3 + y * 2) % 120 + blob + noise(rng);
            return static_cast<uint8_t>(std::clamp(value, 0, 255));
        },
        [](int cx, int cy) { return static_cast<uint8_t>(96 + (cx * 5 + cy) % 64); },
        [](int cx, int cy) { return static_cast<uint8_t>(100 + (cx + cy * 3) % 56); });
}
