// Box arithmetic of the correlation-filter tracker that stays defined for any
// value a host can send: float to int conversions saturate, integer sums are
// done in 64 bits.
#ifndef UTILS_VO_TRACKER_GEOMETRY_H
#define UTILS_VO_TRACKER_GEOMETRY_H

#include <cstdint>

namespace Tracking {

// Largest side or coordinate the tracker keeps in its box (2^24, where floats
// still hold every integer). Search windows up to a few times this size still
// fit an int32 in the feature extractor.
constexpr int32_t kMaxTrackedExtent = 1 << 24;

// Truncation toward zero like a plain cast, but NaN gives 0 and values outside
// the int32 range saturate instead of being undefined.
inline int32_t TruncToInt(float value)
{
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483648.0F) {
        return INT32_MAX;
    }
    if (value < -2147483648.0F) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

inline int32_t SaturateToInt(int64_t value)
{
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

} // namespace Tracking

#endif // UTILS_VO_TRACKER_GEOMETRY_H
