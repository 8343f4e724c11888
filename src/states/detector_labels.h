// Detector labels the states treat apart. Which object class stands behind a
// label is the host detector's business; each name says what the rules of the
// states do with it.
#ifndef STATES_DETECTOR_LABELS_H
#define STATES_DETECTOR_LABELS_H

#include <cstdint>

#include "config/vo_tracking_config.h"

namespace Tracking {

using AiDetectionLabel = int32_t;

// No class: what the modes without a detection report, ranked below every class.
constexpr AiDetectionLabel kNoLabel = 0;
// Ranked above every other class when detections compete.
constexpr AiDetectionLabel kTopRankLabel = 1;
// The classes ranked second, from first to last.
constexpr AiDetectionLabel kSecondRankFirstLabel = 2;
constexpr AiDetectionLabel kSecondRankLastLabel = 5;
// The classes the neural tracker may take over, from first to last.
constexpr AiDetectionLabel kAiTakeOverFirstLabel = 1;
constexpr AiDetectionLabel kAiTakeOverLastLabel = 4;
// The salient region the saliency state follows.
constexpr AiDetectionLabel kSalientLabel = 25;

// A few labels that one rule singles out.
struct DetectorLabelSet {
    AiDetectionLabel labels[4];
    int32_t count;

    constexpr bool Has(AiDetectionLabel label) const
    {
        for (int32_t i = 0; i < count; ++i) {
            if (labels[i] == label) {
                return true;
            }
        }
        return false;
    }
};

// While searching, a detection needs a side of 80 pixels.
constexpr AiDetectionLabel kMidSideSearchLabel = 3;
// While searching, a detection needs a side of 120 pixels.
constexpr DetectorLabelSet kLargeSideSearchLabels = {{7, 10}, 2};
// While searching, a detection may lie in a wider central region.
constexpr DetectorLabelSet kWideSearchLabels = {{16, 19}, 2};
// Tracking keeps 25 frames without a usable detection instead of 15.
constexpr DetectorLabelSet kLongKeepLabels = {{2, 3}, 2};
// A new target re-initialises the trackers on a smaller change of its box.
constexpr DetectorLabelSet kStrictReInitLabels = {{4, 16, 17, 19}, 4};
// A new target re-initialises the trackers on every frame that chooses it.
constexpr DetectorLabelSet kAlwaysReInitLabels = {{1, 2, 3, kMoonLabel}, 4};

} // namespace Tracking

#endif // STATES_DETECTOR_LABELS_H
