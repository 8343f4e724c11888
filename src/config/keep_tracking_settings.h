// The elements of the control file that tune the keep configuration of touch
// tracking ("keepTracking" 1). Each holds its chosen value until the file
// names it; none plays a part while "keepTracking" is 0.
#ifndef CONFIG_KEEP_TRACKING_SETTINGS_H
#define CONFIG_KEEP_TRACKING_SETTINGS_H

#include <cstdint>

namespace Tracking {

struct KeepTrackingSettings {
    // Search window side against today's padding rule, in percent.
    int32_t paddingPercent = 150;
    // ... but a window no wider than this percent of the frame's larger side
    // (never below today's padding); 0: no such bound.
    int32_t windowPercent = 50;
    // 1: the tracked square's side is sqrt(width x height) of the touch and the
    // touch's shape is restored around it; 0: the shorter side, as by default.
    int32_t squareArea = 1;
    // A frame is low when its peak is below this percent of the target's own
    // recent level (the mean peak of its last frames that were not low) ...
    int32_t lowPercent = 40;
    // ... or below this absolute peak, in thousandths.
    int32_t lowFloorMilli = 120;
    // This many low frames in a row end tracking; 0 never ends it.
    int32_t lowRun = 30;
    // 1: a low frame's box is not reported (trackingValid 0) while tracking holds.
    int32_t hideLow = 1;
    // 1: while a run of low frames lasts, a frame below the held-target
    // confidence is not learnt (the hold the host's keepCnt gives).
    int32_t freezeLow = 1;
    // A frame is low, too, when the colours in its box resemble the touched
    // box's less than this, in thousandths of the Bhattacharyya coefficient;
    // 0: no colour check.
    int32_t colourMilli = 300;
    // Weight in percent of the target's colour likelihood (its colours
    // against the search window's, learnt as the filter learns) merged with
    // the correlation response where the tracker places the target; 0: the
    // correlation alone.
    int32_t colourMergePercent = 60;
    // With the merge: 1, the confidence the rules above judge is the merged
    // response's peak; 0, the correlation response's own peak.
    int32_t colourConfidence = 1;
    // A frame is low, too, when the features of its box's middle correlate
    // with those learnt at the touch (kept frozen) less than this, in
    // thousandths; 0: no such check.
    int32_t lookMilli = 120;
    // A box below lookMilli has the touched look sought over its search
    // window, and the next frame searches where it is found when it correlates
    // at least this much there, in thousandths; 0: no such search.
    int32_t lookFindMilli = 0;
    // The correlation filter's tuning for the target, each 0 for the
    // tracker's own: the weight of a trial scale's peak against the current
    // one's, and the size ratio of neighbouring trial scales, in thousandths;
    int32_t scaleWeightMilli = 990;
    int32_t scaleStepMilli = 0;
    // up to this many trial steps from the current scale, the better side
    // going on while it gains (0: one each way, the first to beat the current
    // one taking over);
    int32_t scaleLevels = 0;
    // the share of a learnt frame in the model, and the kernel's width, in
    // thousandths.
    int32_t learnRateMilli = 0;
    int32_t kernelSigmaMilli = 400;
    // The search window's side is at least this many frame pixels (a wider
    // padding for a small target); 0: no such bound.
    int32_t minWindowPixels = 64;
};

} // namespace Tracking

#endif // CONFIG_KEEP_TRACKING_SETTINGS_H
