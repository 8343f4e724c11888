// The correlation filter's tuning the keep configuration hands the tracker.
#ifndef STATES_TOD_KEEP_TUNING_H
#define STATES_TOD_KEEP_TUNING_H

#include "config/keep_tracking_settings.h"
#include "tracker/tracker_common.h"

namespace Tracking {

// Elements at 0 stay 0: the tracker's own value.
inline TrackerTuning KeepTrackerTuning(const KeepTrackingSettings &keep)
{
    TrackerTuning tuning;
    tuning.scaleWeight = static_cast<float>(keep.scaleWeightMilli) / 1000.0F;
    tuning.scaleStep = static_cast<float>(keep.scaleStepMilli) / 1000.0F;
    tuning.scaleLevels = keep.scaleLevels;
    tuning.learnRate = static_cast<float>(keep.learnRateMilli) / 1000.0F;
    tuning.kernelSigma = static_cast<float>(keep.kernelSigmaMilli) / 1000.0F;
    return tuning;
}

} // namespace Tracking

#endif // STATES_TOD_KEEP_TUNING_H
