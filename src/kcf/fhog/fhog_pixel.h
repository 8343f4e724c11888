// Per-pixel steps of the FHOG gradient stage, shared by every form of the
// row kernels: the plain loops use them throughout, the vector forms on the
// pixels left over after their last whole vector.
#ifndef KCF_FHOG_PIXEL_H
#define KCF_FHOG_PIXEL_H

#include <cmath>
#include <cstdint>

#include "kcf/fhog/fhog.h"

namespace Tracking {
namespace fhog_pixel {

constexpr int32_t kBins = 18;
// 256 * tan(20, 40, 60, 80 degrees), rounded. Comparing 256 * gx against
// t * gy places (gx, gy) between the bin borders at 10, 30, 50, 70 degrees
// and their mirror images.
constexpr int32_t kTanThresholds[4] = {93, 215, 443, 1452};

inline int32_t OrientationBin(int32_t gx, int32_t gy)
{
    const int32_t a = 256 * gx;
    int32_t count = gx < 0 ? 1 : 0;
    for (int32_t t : kTanThresholds) {
        count += (a < t * gy) ? 1 : 0;
        count += (a < -t * gy) ? 1 : 0;
    }
    const int32_t bin = gy < 0 ? kBins - count : count;
    return bin == kBins ? 0 : bin;
}

// Gradients of pixel idx of one plane.
inline void Gradient(const uint8_t *plane, int width, int idx, int16_t &gx, int16_t &gy)
{
    gx = static_cast<int16_t>(plane[idx + 1] - plane[idx - 1]);
    gy = static_cast<int16_t>(plane[idx + width] - plane[idx - width]);
}

// Magnitude and bin of a one-channel pixel from its gradients.
inline void MagnitudeOrientation1Of(int32_t gx, int32_t gy, float &magnitude, int32_t &bin)
{
    magnitude = std::sqrt(static_cast<float>(gx * gx + gy * gy));
    bin = OrientationBin(gx, gy);
}

inline void MagnitudeOrientation1(const HogBuffer &buffer, int idx)
{
    MagnitudeOrientation1Of(buffer.gradX[idx], buffer.gradY[idx], buffer.magnitude[idx], buffer.orientation[idx]);
}

// The same on the strongest of three channels' gradients gxs[ch], gys[ch];
// a tie keeps the lower channel.
inline void MagnitudeOrientation3Of(const int16_t *gxs, const int16_t *gys, float &magnitude, int32_t &bin)
{
    int best = 0;
    int32_t bestEnergy = gxs[0] * gxs[0] + gys[0] * gys[0];
    for (int ch = 1; ch < 3; ++ch) {
        const int32_t energy = gxs[ch] * gxs[ch] + gys[ch] * gys[ch];
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = ch;
        }
    }
    magnitude = std::sqrt(static_cast<float>(bestEnergy));
    bin = OrientationBin(gxs[best], gys[best]);
}

inline void MagnitudeOrientation3(const HogBuffer &buffer, int idx)
{
    MagnitudeOrientation3Of(buffer.gradX + idx * 3, buffer.gradY + idx * 3, buffer.magnitude[idx],
                            buffer.orientation[idx]);
}

// Pixels [xBegin, xEnd) of row y, gradients then magnitude and bin. The
// gradients are kept only when the buffer has room for them.
inline void PlainRow1(const TrackerFrame &frame, const HogBuffer &buffer, int y, int xBegin, int xEnd)
{
    const int width = frame.width;
    const bool keep = buffer.gradX != nullptr;
    for (int x = xBegin; x < xEnd; ++x) {
        const int idx = y * width + x;
        int16_t gx;
        int16_t gy;
        Gradient(frame.data, width, idx, gx, gy);
        if (keep) {
            buffer.gradX[idx] = gx;
            buffer.gradY[idx] = gy;
        }
        MagnitudeOrientation1Of(gx, gy, buffer.magnitude[idx], buffer.orientation[idx]);
    }
}

inline void PlainRow3(const TrackerFrame &frame, const HogBuffer &buffer, int y, int xBegin, int xEnd)
{
    const int width = frame.width;
    const int planeSize = width * frame.height;
    const bool keep = buffer.gradX != nullptr;
    for (int x = xBegin; x < xEnd; ++x) {
        const int idx = y * width + x;
        int16_t gx[3];
        int16_t gy[3];
        for (int ch = 0; ch < 3; ++ch) {
            Gradient(frame.data + ch * planeSize, width, idx, gx[ch], gy[ch]);
            if (keep) {
                buffer.gradX[idx * 3 + ch] = gx[ch];
                buffer.gradY[idx * 3 + ch] = gy[ch];
            }
        }
        MagnitudeOrientation3Of(gx, gy, buffer.magnitude[idx], buffer.orientation[idx]);
    }
}

} // namespace fhog_pixel
} // namespace Tracking

#endif // KCF_FHOG_PIXEL_H
