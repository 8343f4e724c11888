// The keep configuration's judgement of touch tracking, frame by frame from
// the tracker's peak: report the box, hide it, or end tracking.
#ifndef STATES_TOD_KEEP_RULE_H
#define STATES_TOD_KEEP_RULE_H

#include <cstdint>

#include "config/keep_tracking_settings.h"

namespace Tracking {

// One low peak is common on a target that is still held (blur, a turn, a
// partial occlusion), so it only hides the box; a run of them ends tracking.
// "Low" is judged against the target's own recent level as well as an
// absolute floor: how high the peak runs on target depends on the target and
// on the search window.
class TodKeepRule {
public:
    enum class Verdict : int32_t { kReport, kHide, kEnd };

    void Start(const KeepTrackingSettings &settings);
    // offLook: another check found the box unlike the target; the frame is low whatever its peak.
    Verdict Observe(float peak, bool offLook = false);

    // The limit the last peak was compared with.
    float Limit() const { return mLimit; }
    int32_t LowRun() const { return mLowRun; }
    // Whether the run of low frames has reached the length that ends tracking.
    bool Ended() const { return mEndRun > 0 && mLowRun >= mEndRun; }

private:
    static constexpr int32_t kLevelFrames = 16;

    float mLowRatio = 0.5F;
    float mFloor = 0.15F;
    int32_t mEndRun = 10;
    bool mHideLow = true;

    float mRecent[kLevelFrames] = {};
    int32_t mRecentCount = 0;
    int32_t mRecentNext = 0;
    float mLimit = 0.0F;
    int32_t mLowRun = 0;
};

} // namespace Tracking

#endif // STATES_TOD_KEEP_RULE_H
