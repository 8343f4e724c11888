// Turns an NV21 frame and a box into the Siamese network's planar float
// input, and carries the crop's geometry on to the post-processing.
#ifndef AI_AI_PRE_PROCESS_H
#define AI_AI_PRE_PROCESS_H

#include <cstdint>

#include "tracker/tracker_common.h"
#include "vo_tracking.h"

namespace Tracking {

// Largest frame side the tracker takes; its buffers hold one such frame.
constexpr int32_t kAiMaxFrameSide = 768;
constexpr int32_t kAiTemplateSide = 127;
constexpr int32_t kAiSearchSide = 198;

struct AiParamTrans {
    bool isTemplate;
    // Frame size after rotation.
    int32_t width;
    int32_t height;
    int32_t rotateAngle;
    // 127 over the template context size; written for search crops only.
    float scale;
    // Centre and size in the rotated frame.
    TrackingRoi target;
};

class AiPreProcess {
public:
    AiPreProcess() = default;
    ~AiPreProcess();
    AiPreProcess(const AiPreProcess &) = delete;
    AiPreProcess &operator=(const AiPreProcess &) = delete;

    int Create();
    void Destroy();
    // Rotates the frame and the box, converts the frame to RGB and samples the
    // square crop around the box into out (127 or 198 a side). Samples that
    // fall outside the frame keep what out held.
    void PreProcessCore(const TrackerInput &input, const TKRect &box, AiParamTrans &trans, float *out);
    // Inclusive square crop around trans.target; sets trans.scale for a search crop.
    void CalcRoi(CropRoi &crop, AiParamTrans &trans) const;

private:
    uint8_t *mRotatedYuv = nullptr;
    uint8_t *mRgb = nullptr;
};

} // namespace Tracking

#endif // AI_AI_PRE_PROCESS_H
