// Conversions of the tracker's box arithmetic that must stay defined for any
// value a host can provoke.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "utils/vo_tracker_geometry.h"

namespace {

// TruncToInt drops the fraction toward zero, so -0.5 gives 0, clamps whatever lies outside int32
// to the nearer limit and turns NaN into 0. A plain cast from float is undefined for NaN and for
// values out of range.
TEST(VoTrackerGeometryTest, FloatToIntTruncatesAndSaturates)
{
    struct {
        float value;
        int32_t expected;
    } const cases[] = {
        {2.9F, 2},
        {-2.9F, -2},
        {-0.5F, 0},
        {2147483520.0F, 2147483520}, // largest float below 2^31
        {2147483648.0F, INT32_MAX},
        {-2147483648.0F, INT32_MIN},
        {-2147483904.0F, INT32_MIN},
        {3.0e9F, INT32_MAX},
        {-3.0e9F, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Tracking::TruncToInt(c.value), c.expected);
    }
}

TEST(VoTrackerGeometryTest, WideIntegersSaturateToInt32)
{
    // The sum is made in 64 bits, because INT32_MAX + 1 in int would overflow before SaturateToInt
    // received it.
    EXPECT_EQ(Tracking::SaturateToInt(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(Tracking::SaturateToInt(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(Tracking::SaturateToInt(-7), -7);
}

} // namespace
