// FHOG features of a resampled window: 18 signed orientation bins per cell,
// block normalisation with truncation, and reduction to 22 values per cell.
#ifndef KCF_FHOG_H
#define KCF_FHOG_H

#include <cstdint>

#include "tracker/tracker_common.h"

namespace Tracking {

// Per-window scratch arrays, owned by the feature extractor. The histogram
// needs only the magnitudes and bins: GetFhogFeaturesAcc keeps the gradients
// when given both gradient arrays and skips them when both are null.
// Proc1Channel and Proc3Channel read them.
struct HogBuffer {
    int16_t *gradX;       // 3 values per pixel (1 for one channel)
    int16_t *gradY;       // 3 values per pixel (1 for one channel)
    float *magnitude;     // 1 per pixel
    int32_t *orientation; // bin 0..17, 1 per pixel
};

void GetFhogFeaturesAcc(TrackerFrame frame, int cellSize, float *hogMap, HogBuffer buffer);
void Proc1Channel(TrackerFrame frame, HogBuffer buffer);
void Proc3Channel(TrackerFrame frame, HogBuffer buffer);
void SetParamValues(int cellSize, float *cosTable, float *sinTable, float *weight, int *nearest);
void NormalizeAndTruncateAcc2(int templateSize, const float *hogMap, float *partOfNorm, float *normMap);
void PCAFeatureMaps(int templateSize, const float *normMap, float *reducedMap);

} // namespace Tracking

#endif // KCF_FHOG_H
