#include "utils/ai_tk_utils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// Square tiles keep the column reads of a quarter turn inside the cache.
constexpr int kTile = 32;

// Quarter turn of a plane of 'unit'-byte elements, srcW x srcH elements with a
// row stride of srcW * unit bytes, into a dstW x dstH plane. Clockwise: dst
// (r, c) is src (srcH - 1 - c, r); otherwise dst (r, c) is src (c, srcW - 1 - r).
template <int unit, bool clockwise> void QuarterTurn(const uint8_t *src, uint8_t *dst, int srcW, int srcH)
{
    const int dstW = srcH;
    const int dstH = srcW;
    for (int r0 = 0; r0 < dstH; r0 += kTile) {
        const int r1 = std::min(r0 + kTile, dstH);
        for (int c0 = 0; c0 < dstW; c0 += kTile) {
            const int c1 = std::min(c0 + kTile, dstW);
            for (int r = r0; r < r1; ++r) {
                uint8_t *out = dst + (static_cast<size_t>(r) * dstW + c0) * unit;
                for (int c = c0; c < c1; ++c) {
                    const int sr = clockwise ? srcH - 1 - c : c;
                    const int sc = clockwise ? r : srcW - 1 - r;
                    const uint8_t *in = src + (static_cast<size_t>(sr) * srcW + sc) * unit;
                    for (int b = 0; b < unit; ++b) {
                        *out++ = in[b];
                    }
                }
            }
        }
    }
}

inline uint8_t Saturate(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

float AiTkUtils::ProtectFloatDivision(float divisor)
{
    if (std::fabs(divisor) <= FLT_EPSILON) {
        VO_LOGE("%s(%d), division error!", "ProtectFloatDivision", __LINE__);
        return 1.0F;
    }
    return divisor;
}

double AiTkUtils::ProtectDoubleDivision(double divisor)
{
    if (std::fabs(divisor) <= DBL_EPSILON) {
        VO_LOGE("%s(%d), division error!", "ProtectDoubleDivision", __LINE__);
        return 1.0;
    }
    return divisor;
}

int AiTkUtils::FrameSize(int width, int height, bool threeBytesPerPixel)
{
    return threeBytesPerPixel ? 3 * width * height : 3 * width * height / 2;
}

TKRect AiTkUtils::RotateRoi(const TKRect &rect, uint32_t &width, uint32_t &height, uint32_t angle)
{
    const int32_t w = static_cast<int32_t>(width);
    const int32_t h = static_cast<int32_t>(height);
    switch (angle) {
        case 90:
            std::swap(width, height);
            return TKRect{h - rect.y - rect.height - 1, rect.x, rect.height, rect.width};
        case 180:
            return TKRect{w - rect.x - rect.width - 1, h - rect.y - rect.height - 1, rect.width, rect.height};
        case 270:
            std::swap(width, height);
            return TKRect{rect.y, w - rect.x - rect.width - 1, rect.height, rect.width};
        default:
            return rect;
    }
}

void AiTkUtils::CoordRotate(TKRect &rect, int angle, int width, int height)
{
    const TKRect in = rect;
    switch (angle) {
        case 0:
            return;
        case 90:
            rect = TKRect{in.y, width - in.x - in.width - 1, in.height, in.width};
            return;
        case 180:
            rect = TKRect{width - in.x - in.width - 1, height - in.y - in.height - 1, in.width, in.height};
            return;
        default:
            rect = TKRect{height - in.y - in.height - 1, in.x, in.height, in.width};
            return;
    }
}

void AiTkUtils::CalcTargetRoi(const TKRect &rect, TrackingRoi &roi)
{
    roi.x = static_cast<float>(rect.x) + 0.5F * static_cast<float>(rect.width);
    roi.y = static_cast<float>(rect.y) + 0.5F * static_cast<float>(rect.height);
    roi.width = static_cast<float>(rect.width);
    roi.height = static_cast<float>(rect.height);
}

void AiTkUtils::RotateImage(const uint8_t *src, uint8_t *dst, int angle, int width, int height)
{
    const size_t lumaSize = static_cast<size_t>(width) * height;
    const uint8_t *srcChroma = src + lumaSize;
    uint8_t *dstChroma = dst + lumaSize;
    switch (angle) {
        case 0: {
            const size_t bytes = static_cast<size_t>(FrameSize(width, height, false));
            if (memcpy_s(dst, bytes, src, bytes) != 0) {
                VO_LOGE("%s(%d), memcopy  error", "RotateImage", __LINE__);
            }
            return;
        }
        case 90:
        case 270: {
            if (angle == 90) {
                QuarterTurn<1, true>(src, dst, width, height);
                QuarterTurn<2, true>(srcChroma, dstChroma, width / 2, height / 2);
            } else {
                QuarterTurn<1, false>(src, dst, width, height);
                QuarterTurn<2, false>(srcChroma, dstChroma, width / 2, height / 2);
            }
            return;
        }
        case 180: {
            for (size_t i = 0; i < lumaSize; ++i) {
                dst[i] = src[lumaSize - 1 - i];
            }
            const size_t pairs = lumaSize / 4;
            for (size_t i = 0; i < pairs; ++i) {
                dstChroma[2 * i] = srcChroma[2 * (pairs - 1 - i)];
                dstChroma[2 * i + 1] = srcChroma[2 * (pairs - 1 - i) + 1];
            }
            return;
        }
        default:
            VO_LOGI("Error rotate angle: %d", angle);
            return;
    }
}

void AiTkUtils::YUVnv21ToRGB(const uint8_t *luma, const uint8_t *chroma, uint8_t *rgb, int width, int height)
{
    const size_t stride = static_cast<size_t>(width);
    for (int row = 0; row + 1 < height; row += 2) {
        const uint8_t *y0 = luma + row * stride;
        const uint8_t *y1 = y0 + stride;
        const uint8_t *vu = chroma + (row / 2) * stride;
        uint8_t *out0 = rgb + row * stride * 3;
        uint8_t *out1 = out0 + stride * 3;
        for (int col = 0; col + 1 < width; col += 2) {
            const int32_t d = vu[col] - 127;
            const int32_t e = vu[col + 1] - 127;
            const int32_t rd = 90 * d;
            const int32_t gde = -22 * e - 46 * d;
            const int32_t be = 114 * e;
            const uint8_t *ys[4] = {y0 + col, y0 + col + 1, y1 + col, y1 + col + 1};
            uint8_t *outs[4] = {out0 + col * 3, out0 + col * 3 + 3, out1 + col * 3, out1 + col * 3 + 3};
            for (int p = 0; p < 4; ++p) {
                const int32_t l = 64 * *ys[p] + 32;
                outs[p][0] = Saturate((l + rd) >> 6);
                outs[p][1] = Saturate((l + gde) >> 6);
                outs[p][2] = Saturate((l + be) >> 6);
            }
        }
    }
}

void AiTkUtils::BilinearResize(const uint8_t *rgb, float *dst, const SrcSize &srcSize, const CropRoi &crop, int size)
{
    if (size == 0) {
        VO_LOGE("%s(%d), division error!", "ProtectIntDivision", __LINE__);
        return;
    }
    const double stepX = static_cast<double>(crop.right - crop.left + 1) / size;
    const double stepY = static_cast<double>(crop.bottom - crop.top + 1) / size;
    const size_t plane = static_cast<size_t>(size) * size;
    const size_t rowBytes = static_cast<size_t>(srcSize.width) * 3;
    for (int i = 0; i < size; ++i) {
        const double sy = stepY * i + crop.top;
        const double fy0 = std::floor(sy);
        if (fy0 < 0.0 || fy0 >= srcSize.height - 1) {
            continue;
        }
        const int y0 = static_cast<int>(fy0);
        const double fy = sy - fy0;
        const uint8_t *top = rgb + y0 * rowBytes;
        const uint8_t *bottom = top + rowBytes;
        for (int j = 0; j < size; ++j) {
            const double sx = stepX * j + crop.left;
            const double fx0 = std::floor(sx);
            if (fx0 < 0.0 || fx0 >= srcSize.width - 1) {
                continue;
            }
            const int x0 = static_cast<int>(fx0);
            const double fx = sx - fx0;
            const double w00 = (1.0 - fy) * (1.0 - fx);
            const double w10 = fy * (1.0 - fx);
            const double w01 = (1.0 - fy) * fx;
            const double w11 = fy * fx;
            const uint8_t *a = top + x0 * 3;
            const uint8_t *b = bottom + x0 * 3;
            const size_t index = static_cast<size_t>(i) * size + j;
            for (int p = 0; p < 3; ++p) {
                const double value = w00 * a[p] + w10 * b[p] + w01 * a[p + 3] + w11 * b[p + 3];
                dst[p * plane + index] = static_cast<float>(value);
            }
        }
    }
}

} // namespace Tracking
