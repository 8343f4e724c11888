// Padding of the tracker's search window around a new target.
#ifndef STATES_TARGET_PADDING_H
#define STATES_TARGET_PADDING_H

#include <algorithm>
#include <cstdint>

#include "vo_tracking.h"

namespace Tracking {

// The larger the target against the frame, the less room around it.
inline float TargetPadding(const TKRect &target, int32_t frameWidth, int32_t frameHeight)
{
    const float targetSide = static_cast<float>(std::max(target.width, target.height));
    const float frameSide = static_cast<float>(std::max(frameWidth, frameHeight));
    if (targetSide > 0.5F * frameSide) {
        return 1.6F;
    }
    if (targetSide > 0.3F * frameSide) {
        return 2.0F;
    }
    return 2.5F;
}

} // namespace Tracking

#endif // STATES_TARGET_PADDING_H
