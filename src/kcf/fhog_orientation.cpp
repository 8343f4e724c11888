// Gradient magnitude and orientation bin per pixel, without trigonometry.
#include <cmath>

#include "kcf/fhog.h"

namespace Tracking {
namespace {

// 256 * tan(20, 40, 60, 80 degrees), rounded. Comparing 256 * gx against
// t * gy places (gx, gy) between the bin borders at 10, 30, 50, 70 degrees
// and their mirror images.
constexpr int32_t kTanThresholds[4] = {93, 215, 443, 1452};
constexpr int32_t kBins = 18;

// Counts the bin borders passed on the way from 0 to 180 degrees, then mirrors the count for
// negative gy. With (10, 10), 2560 is below only 4430 and 14520, so the bin is 2. A zero gradient
// gets bin 0. Any int16 gradient keeps the products within int32.
inline int32_t OrientationBin(int32_t gx, int32_t gy)
{
    const int32_t a = 256 * gx;
    // The sign of gx stands for the border at 90 degrees, which the thresholds do not cover.
    int32_t count = gx < 0 ? 1 : 0;
    for (int32_t t : kTanThresholds) {
        count += (a < t * gy) ? 1 : 0;
        count += (a < -t * gy) ? 1 : 0;
    }
    // (10, -10) also counts 2 and so lands in bin 16.
    const int32_t bin = gy < 0 ? kBins - count : count;
    // A count of 0 with negative gy, as for (10, -1), gives 18, which wraps to bin 0 so the index
    // stays within 0..17.
    return bin == kBins ? 0 : bin;
}

inline bool BuffersPresent(const TrackerFrame &frame, const HogBuffer &buffer)
{
    return frame.height >= 3 && buffer.gradX != nullptr && buffer.gradY != nullptr && buffer.magnitude != nullptr &&
           buffer.orientation != nullptr;
}

} // namespace

void Proc1Channel(TrackerFrame frame, HogBuffer buffer)
{
    if (!BuffersPresent(frame, buffer)) {
        return;
    }
    for (int y = 1; y < frame.height - 1; ++y) {
        for (int x = 1; x < frame.width - 1; ++x) {
            const int idx = y * frame.width + x;
            const int32_t gx = buffer.gradX[idx];
            const int32_t gy = buffer.gradY[idx];
            buffer.magnitude[idx] = std::sqrt(static_cast<float>(gx * gx + gy * gy));
            buffer.orientation[idx] = OrientationBin(gx, gy);
        }
    }
}

void Proc3Channel(TrackerFrame frame, HogBuffer buffer)
{
    if (!BuffersPresent(frame, buffer)) {
        return;
    }
    for (int y = 1; y < frame.height - 1; ++y) {
        for (int x = 1; x < frame.width - 1; ++x) {
            const int idx = y * frame.width + x;
            const int16_t *gxs = buffer.gradX + idx * 3;
            const int16_t *gys = buffer.gradY + idx * 3;
            // The strongest channel wins; a tie keeps the lower channel.
            int best = 0;
            // Squared magnitudes are compared as integers, so ties are exact and only the winner
            // needs a square root.
            int32_t bestEnergy = gxs[0] * gxs[0] + gys[0] * gys[0];
            for (int ch = 1; ch < 3; ++ch) {
                const int32_t energy = gxs[ch] * gxs[ch] + gys[ch] * gys[ch];
                if (energy > bestEnergy) {
                    bestEnergy = energy;
                    best = ch;
                }
            }
            buffer.magnitude[idx] = std::sqrt(static_cast<float>(bestEnergy));
            buffer.orientation[idx] = OrientationBin(gxs[best], gys[best]);
        }
    }
}

} // namespace Tracking
