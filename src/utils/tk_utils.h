// Geometry helpers and the YUV to planar RGB pixel writer.
#ifndef UTILS_TK_UTILS_H
#define UTILS_TK_UTILS_H

#include <cstdint>

#include "vo_tracking.h"

namespace TkUtils {

// A colour sample with its offsets already removed (luma - 16, chroma - 128).
struct YUV {
    int32_t y;
    int32_t u;
    int32_t v;
};

float GetRectIou(TKRect a, TKRect b);

// Squared Euclidean distance; callers compare squared distances.
int GetDistance(TKPoint a, TKPoint b);

// Writes one pixel into three consecutive planes of planeSize bytes (R, G, B),
// BT.601 limited range in fixed point with 10 fractional bits. Inline: the
// window crop calls it for every template pixel.
inline void WriteYuv2Frame(YUV yuv, unsigned char *dst, int planeSize, int index)
{
    auto toByte = [](int32_t value) {
        return static_cast<unsigned char>((value < 0 ? 0 : (value > 262143 ? 262143 : value)) >> 10);
    };
    int32_t base = 1192 * yuv.y;
    dst[index] = toByte(base + 1634 * yuv.v);
    dst[index + planeSize] = toByte(base - 833 * yuv.v - 400 * yuv.u);
    dst[index + 2 * planeSize] = toByte(base + 2066 * yuv.u);
}

// Centre of a box with integer halves truncating toward zero; a host box so
// large that the centre leaves the int32 range saturates instead of overflowing.
inline TKPoint RectCenter(const TKRect &rect)
{
    auto saturate = [](int64_t value) {
        return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
    };
    return TKPoint{saturate(int64_t{rect.x} + rect.width / 2), saturate(int64_t{rect.y} + rect.height / 2)};
}

// Whether a box of positive size covers at least one pixel of a width x height frame.
inline bool OverlapsFrame(const TKRect &rect, int32_t width, int32_t height)
{
    return rect.width > 0 && rect.height > 0 && rect.x < width && rect.y < height && int64_t{rect.x} + rect.width > 0 &&
           int64_t{rect.y} + rect.height > 0;
}

// Number of detector entries a state may read: objectNum bounded to the
// capacity of the record, so a host count out of range never reads past it.
inline int ValidObjectCount(const TKParamIn &in)
{
    return in.objectNum < 0 ? 0 : (in.objectNum > TK_MAX_OBJECT_NUM ? TK_MAX_OBJECT_NUM : in.objectNum);
}

} // namespace TkUtils

#endif // UTILS_TK_UTILS_H
