// Box measures shared by the object-detection state's rules, in 64 bits so
// that any box a host sends is measured without overflow.
#ifndef STATES_OD_TRACKING_STATE_GEOMETRY_H
#define STATES_OD_TRACKING_STATE_GEOMETRY_H

#include <algorithm>
#include <cstdint>

#include "vo_tracking.h"

namespace Tracking {

inline int64_t BoxArea(const TKRect &rect)
{
    return int64_t{rect.width} * rect.height;
}

// Larger area over smaller: how much a box changed against another.
inline float AreaChangeRatio(const TKRect &a, const TKRect &b)
{
    const int64_t areaA = BoxArea(a);
    const int64_t areaB = BoxArea(b);
    return static_cast<float>(std::max(areaA, areaB)) / static_cast<float>(std::min(areaA, areaB));
}

} // namespace Tracking

#endif // STATES_OD_TRACKING_STATE_GEOMETRY_H
