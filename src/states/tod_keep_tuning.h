// What the keep configuration asks of the tracker on each frame.
#ifndef STATES_TOD_KEEP_TUNING_H
#define STATES_TOD_KEEP_TUNING_H

#include "config/keep_tracking_settings.h"
#include "tracker/tracker_common.h"

namespace Tracking {

// The tracker input's keep fields from the settings; without settings (the
// keep configuration off) every one as the tracker has it by default.
// Elements at 0 stay 0: the tracker's own value.
inline void SetKeepTrackerInput(const KeepTrackingSettings *keep, TrackerInput &input)
{
    input.tuning = TrackerTuning{};
    input.colourMergePercent = 0;
    input.colourMergedConfidence = false;
    input.measureLook = 0;
    input.findBelow = 0.0F;
    input.findAbove = 0.0F;
    if (keep == nullptr) {
        return;
    }
    input.tuning.scaleWeight = static_cast<float>(keep->scaleWeightMilli) / 1000.0F;
    input.tuning.scaleStep = static_cast<float>(keep->scaleStepMilli) / 1000.0F;
    input.tuning.scaleLevels = keep->scaleLevels;
    input.tuning.learnRate = static_cast<float>(keep->learnRateMilli) / 1000.0F;
    input.tuning.kernelSigma = static_cast<float>(keep->kernelSigmaMilli) / 1000.0F;
    input.colourMergePercent = keep->colourMergePercent;
    input.colourMergedConfidence = keep->colourConfidence != 0;
    if (keep->lookMilli > 0) {
        input.measureLook = 1;
        if (keep->lookFindMilli > 0) {
            input.findBelow = static_cast<float>(keep->lookMilli) / 1000.0F;
            input.findAbove = static_cast<float>(keep->lookFindMilli) / 1000.0F;
        }
    }
}

} // namespace Tracking

#endif // STATES_TOD_KEEP_TUNING_H
