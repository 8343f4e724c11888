// The keep configuration's appearance check: the colours inside the tracked
// box against those of the touched box. The correlation filter learns as it
// goes, so when it slides onto the background its peak can stay where it
// was; the touched colours do not change with it.
#ifndef STATES_TOD_KEEP_COLOUR_H
#define STATES_TOD_KEEP_COLOUR_H

#include <cstdint>

#include "vo_tracking.h"

namespace Tracking {

class TodKeepColour {
public:
    // Learns the touched box of an NV21 frame.
    void Learn(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box);
    // Bhattacharyya coefficient of the box's colours and the learnt ones, 0
    // (nothing alike, or a box off the frame) to 1 (the same distribution).
    float Similarity(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box);

    static constexpr int32_t kLumaBins = 4;
    static constexpr int32_t kChromaBins = 6;
    static constexpr int32_t kBins = kLumaBins * kChromaBins * kChromaBins;

private:
    // The box's normalised histogram into bins; false when no sample of it lies in the frame.
    static bool Histogram(const uint8_t *nv21, int32_t width, int32_t height, const TKRect &box, float *bins);

    float mTouched[kBins] = {};
    float mCurrent[kBins] = {};
    bool mLearnt = false;
};

} // namespace Tracking

#endif // STATES_TOD_KEEP_COLOUR_H
