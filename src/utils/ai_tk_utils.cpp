#include "utils/ai_tk_utils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "safe_c.h"
#include "utils/failure_run.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// Square tiles keep the column reads of a quarter turn inside the cache.
constexpr int kTile = 32;

// Quarter turn of a plane of 'unit'-byte elements, srcW x srcH elements with a
// row stride of srcW * unit bytes, into a dstW x dstH plane. Clockwise: dst
// (r, c) is src (srcH - 1 - c, r); otherwise dst (r, c) is src (c, srcW - 1 - r).
// Only dst rows [rowBegin, rowEnd) are written.
template <int unit, bool clockwise>
void QuarterTurn(const uint8_t *src, uint8_t *dst, int srcW, int srcH, int rowBegin, int rowEnd)
{
    const int dstW = srcH;
    const int dstH = srcW;
    const int rowStop = std::min(rowEnd, dstH);
    for (int r0 = std::max(rowBegin, 0); r0 < rowStop; r0 += kTile) {
        const int r1 = std::min(r0 + kTile, rowStop);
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

// Pixels per chunk of the row-wise loops (stack buffers of this many entries).
constexpr int kChunk = 256;
// Rounding to nearest of the 6-bit fixed-point colour conversion.
constexpr int32_t kRound = 32;

// Left (top) edge of a span mirrored in a side of this length: side - start -
// length - 1, in 64 bits and saturated, so the extreme boxes a host may send
// never overflow.
int32_t Mirror(int32_t side, int32_t start, int32_t length)
{
    const int64_t value = int64_t{side} - start - length - 1;
    return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
}

// (value >> 6) saturated to 0 .. 255.
inline uint8_t Saturate16(int16_t value)
{
    const int16_t shifted = static_cast<int16_t>(value >> 6);
    return static_cast<uint8_t>(shifted < 0 ? 0 : (shifted > 255 ? 255 : shifted));
}

} // namespace

namespace {

// A model whose outputs make a guard fail does so for hundreds of values on
// every frame: a run of frames in which a guard fails is logged on its first
// failure and counted when a frame passes without one.
struct GuardLog {
    const char *guard;
    FrameFailureRun run;
};

GuardLog g_floatGuard = {"ProtectFloatDivision", {}};
GuardLog g_doubleGuard = {"ProtectDoubleDivision", {}};

void GuardFailed(GuardLog &log, int line)
{
    if (log.run.Failed(0)) {
        VO_LOGE("%s(%d), division error!", log.guard, line);
    }
}

void EndGuardFrame(GuardLog &log)
{
    const int64_t failures = log.run.EndFrame();
    if (failures > 0) {
        VO_LOGW("%s: %lld divisions guarded in the last run of frames", log.guard, static_cast<long long>(failures));
    }
}

} // namespace

float AiTkUtils::ProtectFloatDivision(float divisor)
{
    if (std::fabs(divisor) <= FLT_EPSILON) {
        GuardFailed(g_floatGuard, __LINE__);
        return 1.0F;
    }
    return divisor;
}

double AiTkUtils::ProtectDoubleDivision(double divisor)
{
    if (std::fabs(divisor) <= DBL_EPSILON) {
        GuardFailed(g_doubleGuard, __LINE__);
        return 1.0;
    }
    return divisor;
}

void AiTkUtils::EndFrame()
{
    EndGuardFrame(g_floatGuard);
    EndGuardFrame(g_doubleGuard);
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
            return TKRect{Mirror(h, rect.y, rect.height), rect.x, rect.height, rect.width};
        case 180:
            return TKRect{Mirror(w, rect.x, rect.width), Mirror(h, rect.y, rect.height), rect.width, rect.height};
        case 270:
            std::swap(width, height);
            return TKRect{rect.y, Mirror(w, rect.x, rect.width), rect.height, rect.width};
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
            rect = TKRect{in.y, Mirror(width, in.x, in.width), in.height, in.width};
            return;
        case 180:
            rect = TKRect{Mirror(width, in.x, in.width), Mirror(height, in.y, in.height), in.width, in.height};
            return;
        default:
            rect = TKRect{Mirror(height, in.y, in.height), in.x, in.height, in.width};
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

void AiTkUtils::RotateImageRows(const uint8_t *src, uint8_t *dst, int angle, int width, int height, int rowBegin,
                                int rowEnd)
{
    if (angle != 90 && angle != 270) {
        RotateImage(src, dst, angle, width, height);
        return;
    }
    const size_t lumaSize = static_cast<size_t>(width) * height;
    const uint8_t *srcChroma = src + lumaSize;
    uint8_t *dstChroma = dst + lumaSize;
    // Chroma row r serves luma rows 2 r and 2 r + 1.
    const int chromaBegin = std::max(rowBegin, 0) / 2;
    const int chromaEnd = rowEnd / 2 + rowEnd % 2;
    if (angle == 90) {
        QuarterTurn<1, true>(src, dst, width, height, rowBegin, rowEnd);
        QuarterTurn<2, true>(srcChroma, dstChroma, width / 2, height / 2, chromaBegin, chromaEnd);
    } else {
        QuarterTurn<1, false>(src, dst, width, height, rowBegin, rowEnd);
        QuarterTurn<2, false>(srcChroma, dstChroma, width / 2, height / 2, chromaBegin, chromaEnd);
    }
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
        case 270:
            RotateImageRows(src, dst, angle, width, height, 0, width);
            return;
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
    YUVnv21ToRGB(luma, chroma, rgb, width, height, PixelRegion{0, height, 0, width});
}

void AiTkUtils::YUVnv21ToRGB(const uint8_t *luma, const uint8_t *chroma, uint8_t *rgb, int width, int height,
                             const PixelRegion &region)
{
    // Rows are converted in chunks: the chroma terms of a chunk are spread to
    // one entry per pixel and shared by the two rows of the pair, so the
    // per-pixel loops are plain element-wise 16-bit arithmetic the compiler
    // vectorises. Every intermediate fits in 16 bits (|value| < 32768).
    int16_t redTerm[kChunk];
    int16_t greenTerm[kChunk];
    int16_t blueTerm[kChunk];
    uint8_t red[kChunk];
    uint8_t green[kChunk];
    uint8_t blue[kChunk];
    const size_t stride = static_cast<size_t>(width);
    // Pixels are converted in whole 2 x 2 chroma blocks, so the region grows
    // to even bounds; every pixel's value depends on its own block alone.
    const int rowBegin = std::max(region.rowBegin, 0) & ~1;
    const int rowEnd = std::min(region.rowEnd, height);
    const int colBegin = std::max(region.colBegin, 0) & ~1;
    const int colEnd = std::min(region.colEnd + 1, width) & ~1;
    for (int row = rowBegin; row + 1 < height && row < rowEnd; row += 2) {
        const uint8_t *vu = chroma + (row / 2) * stride;
        for (int c0 = colBegin; c0 < colEnd; c0 += kChunk) {
            const int n = std::min(kChunk, colEnd - c0);
            for (int i = 0; i < n; i += 2) {
                const int32_t d = vu[c0 + i] - 127;
                const int32_t e = vu[c0 + i + 1] - 127;
                redTerm[i] = redTerm[i + 1] = static_cast<int16_t>(90 * d + kRound);
                greenTerm[i] = greenTerm[i + 1] = static_cast<int16_t>(-22 * e - 46 * d + kRound);
                blueTerm[i] = blueTerm[i + 1] = static_cast<int16_t>(114 * e + kRound);
            }
            for (int k = 0; k < 2; ++k) {
                const uint8_t *y = luma + (row + k) * stride + c0;
                for (int i = 0; i < n; ++i) {
                    const int16_t l = static_cast<int16_t>(y[i] << 6);
                    red[i] = Saturate16(static_cast<int16_t>(l + redTerm[i]));
                    green[i] = Saturate16(static_cast<int16_t>(l + greenTerm[i]));
                    blue[i] = Saturate16(static_cast<int16_t>(l + blueTerm[i]));
                }
                uint8_t *out = rgb + ((row + k) * stride + c0) * 3;
                for (int i = 0; i < n; ++i) {
                    out[3 * i] = red[i];
                    out[3 * i + 1] = green[i];
                    out[3 * i + 2] = blue[i];
                }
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
    const double stepX = (static_cast<double>(crop.right) - crop.left + 1) / size;
    const double stepY = (static_cast<double>(crop.bottom) - crop.top + 1) / size;
    const size_t plane = static_cast<size_t>(size) * size;
    const size_t rowBytes = static_cast<size_t>(srcSize.width) * 3;
    // The columns' sample points, worked out once for all rows, a chunk at a time.
    int32_t column[kChunk];
    int32_t offset[kChunk];
    double fraction[kChunk];
    for (int j0 = 0; j0 < size; j0 += kChunk) {
        const int n = std::min(kChunk, size - j0);
        int valid = 0;
        for (int j = j0; j < j0 + n; ++j) {
            const double sx = stepX * j + crop.left;
            const double x0 = std::floor(sx);
            if (x0 < 0.0 || x0 >= srcSize.width - 1) {
                continue;
            }
            column[valid] = j;
            offset[valid] = static_cast<int32_t>(x0) * 3;
            fraction[valid] = sx - x0;
            ++valid;
        }
        for (int i = 0; i < size; ++i) {
            const double sy = stepY * i + crop.top;
            const double y0 = std::floor(sy);
            if (y0 < 0.0 || y0 >= srcSize.height - 1) {
                continue;
            }
            const double fy = sy - y0;
            const uint8_t *top = rgb + static_cast<size_t>(y0) * rowBytes;
            const uint8_t *bottom = top + rowBytes;
            float *r = dst + static_cast<size_t>(i) * size;
            float *g = r + plane;
            float *b = g + plane;
            for (int k = 0; k < valid; ++k) {
                const double fx = fraction[k];
                const double w00 = (1.0 - fy) * (1.0 - fx);
                const double w10 = fy * (1.0 - fx);
                const double w01 = (1.0 - fy) * fx;
                const double w11 = fy * fx;
                const uint8_t *p = top + offset[k];
                const uint8_t *q = bottom + offset[k];
                const int j = column[k];
                r[j] = static_cast<float>(w00 * p[0] + w10 * q[0] + w01 * p[3] + w11 * q[3]);
                g[j] = static_cast<float>(w00 * p[1] + w10 * q[1] + w01 * p[4] + w11 * q[4]);
                b[j] = static_cast<float>(w00 * p[2] + w10 * q[2] + w01 * p[5] + w11 * q[5]);
            }
        }
    }
}

} // namespace Tracking
