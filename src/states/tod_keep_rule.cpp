/*
 * Judges each tracker peak against a limit that follows the target's own strength. Start loads the
 * thresholds and empties the history; Observe then averages up to 16 earlier accepted peaks, and a
 * low frame never enters that average, so a fading target cannot drag its own limit down.
 */
#include "states/tod_keep_rule.h"

namespace Tracking {

void TodKeepRule::Start(const KeepTrackingSettings &settings)
{
    mLowRatio = static_cast<float>(settings.lowPercent) / 100.0F;
    mFloor = static_cast<float>(settings.lowFloorMilli) / 1000.0F;
    mEndRun = settings.lowRun;
    mHideLow = settings.hideLow != 0;
    mRecentCount = 0;
    mRecentNext = 0;
    mLimit = mFloor;
    mLowRun = 0;
}

TodKeepRule::Verdict TodKeepRule::Observe(float peak, bool offLook)
{
    mLimit = mFloor;
    if (mRecentCount > 0) {
        float sum = 0.0F;
        for (int32_t i = 0; i < mRecentCount; ++i) {
            sum += mRecent[i];
        }
        const float level = sum / static_cast<float>(mRecentCount);
        // With ratio 0.5 and floor 0.15, a level of 0.6 gives 0.3, while 0.2 gives 0.1 and the
        // floor stands.
        if (mLowRatio * level > mLimit) {
            mLimit = mLowRatio * level;
        }
    }
    // Written as "not above" so that a peak that is not a number counts as low.
    if (offLook || !(peak >= mLimit)) {
        ++mLowRun;
        if (Ended()) {
            return Verdict::kEnd;
        }
        return mHideLow ? Verdict::kHide : Verdict::kReport;
    }
    mLowRun = 0;
    if (mRecentCount < kLevelFrames) {
        ++mRecentCount;
    }
    mRecent[mRecentNext] = peak;
    mRecentNext = (mRecentNext + 1) % kLevelFrames;
    return Verdict::kReport;
}

} // namespace Tracking
