/*
 * Checks a colour model that learns from one box of an NV21 frame and then scores other boxes
 * between 0, unlike, and 1, alike. The tests hand one synthetic frame to both Learn and
 * Similarity, so only the box can change a score. Until a touch has given usable pixels, the score
 * expected is exactly 0.
 */
#include "states/tod_keep_colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Tracking {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

// A grey NV21 frame with a saturated red square (V high, U low) at 100,80 of side 60.
std::vector<uint8_t> RedSquareFrame()
{
    std::vector<uint8_t> frame(kWidth * kHeight * 3 / 2, 128);
    for (int32_t y = 80; y < 140; ++y) {
        for (int32_t x = 100; x < 160; ++x) {
            frame[y * kWidth + x] = 80;
            // One V,U pair serves a 2 x 2 block of pixels, so each pair here is written four
            // times. Pixel 100,80 maps to 76800 + 40 * 320 + 100 = 89700.
            uint8_t *vu = &frame[kWidth * kHeight + (y / 2) * kWidth + (x / 2) * 2];
            vu[0] = 220;
            vu[1] = 90;
        }
    }
    return frame;
}

TEST(TodKeepColourTest, SimilarityOfBoxesAgainstTheTouchedOne)
{
    const std::vector<uint8_t> frame = RedSquareFrame();
    struct Case {
        const char *what;
        TKRect box;
        float low;
        float high;
    };
    // In the half box only columns 130 to 159 are red, 30 of 60, and its band excludes a plain
    // share of 0.5.
    const Case cases[] = {
        {"the touched box", {100, 80, 60, 60}, 0.999F, 1.001F},
        {"moved a little, still on the square", {104, 84, 56, 56}, 0.999F, 1.001F},
        {"on the grey ground", {200, 150, 60, 60}, -0.001F, 0.001F},
        {"half on the square", {130, 80, 60, 60}, 0.6F, 0.8F},
        {"off the frame", {-200, -200, 60, 60}, -0.001F, 0.001F},
        {"empty", {100, 80, 0, 60}, -0.001F, 0.001F},
    };
    TodKeepColour colour;
    colour.Learn(frame.data(), kWidth, kHeight, TKRect{100, 80, 60, 60});
    for (const Case &c : cases) {
        const float similarity = colour.Similarity(frame.data(), kWidth, kHeight, c.box);
        EXPECT_GE(similarity, c.low) << c.what;
        EXPECT_LE(similarity, c.high) << c.what;
    }
}

TEST(TodKeepColourTest, NothingLearntIsLikeNothing)
{
    const std::vector<uint8_t> frame = RedSquareFrame();
    TodKeepColour colour;
    EXPECT_EQ(colour.Similarity(frame.data(), kWidth, kHeight, TKRect{100, 80, 60, 60}), 0.0F);
    colour.Learn(frame.data(), kWidth, kHeight, TKRect{-500, 0, 60, 60}); // a touch wholly off the frame
    EXPECT_EQ(colour.Similarity(frame.data(), kWidth, kHeight, TKRect{100, 80, 60, 60}), 0.0F);
}

} // namespace
} // namespace Tracking
