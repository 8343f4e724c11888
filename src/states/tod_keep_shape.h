// The keep configuration's square of a touch: the side is sqrt(width x height)
// rather than the shorter side, so a tall or narrow target keeps most of
// itself in the tracked square instead of a strip across its middle.
#ifndef STATES_TOD_KEEP_SHAPE_H
#define STATES_TOD_KEEP_SHAPE_H

#include <cmath>
#include <cstdint>

#include "utils/tk_utils.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_tracking.h"

namespace Tracking {

// The square of the touch's area around its centre; the touch must have a
// positive width and height.
inline TKRect KeepSquare(const TKRect &touch)
{
    const double area = static_cast<double>(touch.width) * static_cast<double>(touch.height);
    const int32_t side = SaturateToInt(static_cast<int64_t>(std::lround(std::sqrt(area))));
    const TKPoint centre = TkUtils::RectCenter(touch);
    return TKRect{SaturateToInt(int64_t{centre.x} - side / 2), SaturateToInt(int64_t{centre.y} - side / 2), side, side};
}

// sqrt(width / height) of the touch: the square's side times it is the width,
// divided by it the height.
inline float KeepShapeFactor(const TKRect &touch)
{
    return std::sqrt(static_cast<float>(touch.width) / static_cast<float>(touch.height));
}

// The tracked square back in the touch's shape around the same centre.
inline TKRect KeepRestoreShape(const TKRect &square, float shape)
{
    const int32_t width = TruncToInt(static_cast<float>(square.width) * shape);
    const int32_t height = TruncToInt(static_cast<float>(square.height) / shape);
    return TKRect{SaturateToInt(int64_t{square.x} + square.width / 2 - width / 2),
                  SaturateToInt(int64_t{square.y} + square.height / 2 - height / 2), width, height};
}

} // namespace Tracking

#endif // STATES_TOD_KEEP_SHAPE_H
