// Padding of the tracker's search window around a new target.
#ifndef STATES_TARGET_PADDING_H
#define STATES_TARGET_PADDING_H

#include <algorithm>
#include <cstdint>

#include "config/keep_tracking_settings.h"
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

// The keep configuration's padding: a wider window than the rule above, for
// fast motion and short occlusions, bounded against the frame, where a window
// much larger than the frame's side holds mostly edge, never below the rule.
inline float KeepPadding(float rulePadding, const TKRect &square, int32_t frameWidth, int32_t frameHeight,
                         const KeepTrackingSettings &keep)
{
    float padding = rulePadding * static_cast<float>(keep.paddingPercent) / 100.0F;
    if (keep.windowPercent > 0 && square.width > 0) {
        const float frameSide = static_cast<float>(std::max(frameWidth, frameHeight));
        const float bound =
            static_cast<float>(keep.windowPercent) / 100.0F * frameSide / static_cast<float>(square.width);
        padding = std::min(padding, std::max(bound, rulePadding));
    }
    // A small target's window holds too little around it to follow a fast
    // move; the window bound above yields to this one.
    if (keep.minWindowPixels > 0 && square.width > 0) {
        padding = std::max(padding, static_cast<float>(keep.minWindowPixels) / static_cast<float>(square.width));
    }
    return padding;
}

} // namespace Tracking

#endif // STATES_TARGET_PADDING_H
