#include "utils/tk_utils.h"

#include <algorithm>
#include <cstdint>

namespace TkUtils {

float GetRectIou(TKRect a, TKRect b)
{
    // 64-bit intermediates: the same result as 32-bit arithmetic for every box
    // that fits, and no overflow for the extreme boxes a host may send.
    int64_t left = std::max<int64_t>(a.x, b.x);
    int64_t top = std::max<int64_t>(a.y, b.y);
    int64_t right = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    int64_t iw = std::max<int64_t>(right - left, 0);
    int64_t ih = std::max<int64_t>(bottom - top, 0);
    int64_t inter = iw * ih;
    int64_t unionArea = int64_t{a.width} * a.height + int64_t{b.width} * b.height - inter;
    if (unionArea == 0) {
        return 0.0F;
    }
    return static_cast<float>(inter) / static_cast<float>(unionArea);
}

int GetDistance(TKPoint a, TKPoint b)
{
    int64_t dx = int64_t{a.x} - b.x;
    int64_t dy = int64_t{a.y} - b.y;
    // Points far apart saturate instead of overflowing.
    constexpr int64_t kLimit = 46340; // largest value whose square fits in int32
    if (dx > kLimit || dx < -kLimit || dy > kLimit || dy < -kLimit) {
        return INT32_MAX;
    }
    int64_t squared = dx * dx + dy * dy;
    return squared > INT32_MAX ? INT32_MAX : static_cast<int>(squared);
}

} // namespace TkUtils
