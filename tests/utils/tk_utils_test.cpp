/*
 * Pins down the rectangle, point, count and colour helpers with tables of inputs and exact
 * results. Much of the weight is on the edges: int32 limits, empty or negative sizes, and values
 * that must be clamped.
 */
#include "utils/tk_utils.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TkUtilsTest, RectIou)
{
    struct Case {
        TKRect a;
        TKRect b;
        float expected;
    };
    // Worked overlaps: shifted by 5, the squares share 5 * 10 = 50 of a union of 100 + 100 - 50 =
    // 150; the inner 5 x 5 square gives 25 / 100. Two empty boxes must give 0, not 0 / 0.
    const Case cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}, 1.0F},
        {{0, 0, 10, 10}, {20, 20, 10, 10}, 0.0F},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, 0.0F}, // touching edges
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0F},      // zero union
        {{0, 0, 10, 10}, {5, 0, 10, 10}, 50.0F / 150.0F},
        {{0, 0, 10, 10}, {2, 2, 5, 5}, 0.25F},
        {{INT_MAX - 10, 0, 10, 10}, {INT_MAX - 10, 0, 10, 10}, 1.0F},
        {{0, 0, 100000, 100000}, {0, 0, 100000, 50000}, 0.5F}, // areas beyond int32
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(TkUtils::GetRectIou(c.a, c.b), c.expected)
            << c.a.x << "," << c.a.y << "," << c.a.width << "," << c.a.height << " vs " << c.b.x << "," << c.b.y;
    }
}

TEST(TkUtilsTest, SquaredDistance)
{
    EXPECT_EQ(TkUtils::GetDistance({0, 0}, {3, 4}), 25);
    EXPECT_EQ(TkUtils::GetDistance({-3, 4}, {0, 0}), 25);
    // The difference is 2^32 - 1, whose square does not fit even in int64, so the result must
    // saturate.
    EXPECT_EQ(TkUtils::GetDistance({INT_MIN, 0}, {INT_MAX, 0}), INT_MAX);
}

TEST(TkUtilsTest, RectCenterTruncatesTowardZero)
{
    EXPECT_EQ(TkUtils::RectCenter({10, 20, 5, 7}).x, 12);
    EXPECT_EQ(TkUtils::RectCenter({10, 20, 5, 7}).y, 23);
    // -3 / 2 is -1 here, where rounding down would give -2. The next case would pass INT_MAX and
    // has to stop there.
    EXPECT_EQ(TkUtils::RectCenter({0, 0, -3, -3}).x, -1);
    EXPECT_EQ(TkUtils::RectCenter({INT_MAX, 0, INT_MAX, 0}).x, INT_MAX);
}

TEST(TkUtilsTest, ValidObjectCountStaysWithinTheRecord)
{
    // Negative counts become 0 and those above 10 become 10, so a loop over the objects can use
    // the result as its bound.
    const int counts[][2] = {{-5, 0}, {0, 0}, {3, 3}, {10, 10}, {11, 10}, {INT_MAX, 10}, {INT_MIN, 0}};
    for (const auto &c : counts) {
        TKParamIn in{};
        in.objectNum = c[0];
        EXPECT_EQ(TkUtils::ValidObjectCount(in), c[1]) << c[0];
    }
}

TEST(TkUtilsTest, WriteYuv2FramePlanes)
{
    struct Case {
        TkUtils::YUV yuv;
        unsigned char r, g, b;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 0},
        {{219, 0, 0}, 254, 254, 254},
        {{0, 0, 127}, 202, 0, 0}, // green negative, clamped to 0
        {{0, 127, 0}, 0, 0, 255}, // blue above the range, clamped
        {{255, 127, 127}, 255, 143, 255},
        {{-16, -128, -128}, 0, 135, 0},
    };
    for (const Case &c : cases) {
        // Three planes of 4 bytes, one after another: index 1 of each lands at 1 for r, 4 + 1 = 5
        // for g and 8 + 1 = 9 for b.
        unsigned char planes[3 * 4] = {};
        TkUtils::WriteYuv2Frame(c.yuv, planes, 4, 1);
        EXPECT_EQ(planes[1], c.r) << c.yuv.y << "," << c.yuv.u << "," << c.yuv.v;
        EXPECT_EQ(planes[5], c.g) << c.yuv.y << "," << c.yuv.u << "," << c.yuv.v;
        EXPECT_EQ(planes[9], c.b) << c.yuv.y << "," << c.yuv.u << "," << c.yuv.v;
        EXPECT_EQ(planes[0] | planes[2] | planes[4] | planes[6] | planes[8] | planes[10], 0) << "only index 1 written";
    }
}

} // namespace
