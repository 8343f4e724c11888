// Kernelised correlation filter tracker on FHOG features.
#ifndef KCF_VO_TRACKER_H
#define KCF_VO_TRACKER_H

#include <cstdint>

#include "kcf/tracker_common.h"
#include "kcf/vo_tracker_feature.h"

namespace Tracking {

// Gaussian-kernel correlation filter on 22 windowed FHOG channels of a 24 x 24
// cell grid. The target is tracked as a square; the aspect ratio of the box
// given to Init is restored only on output. Every buffer is allocated in
// Create, so tracking a frame allocates nothing.
//
// Maps are interleaved (re, im) float pairs, row-major 24 x 24; a feature set
// is 22 such maps one after the other.
class VoTracker : public TrackerBase {
public:
    VoTracker() = default;
    ~VoTracker() override;
    VoTracker(const VoTracker &) = delete;
    VoTracker &operator=(const VoTracker &) = delete;

    // Process-wide instance shared by the states, reference counted.
    static VoTracker *GetInstance();
    static void DestroyInstance();
    static int InstanceRefCount();

    int Create() override;
    void Destroy() override;
    float Init(TrackerInput input, TKRect &box) override;
    float InitThenUpdate(TrackerInput input, TKRect &box) override;
    float Update(TrackerInput input, TKRect &box) override;

    void FreeMemory();

private:
    friend class VoTrackerTestAccess;

    // Training.
    void InitTrain(TrackerInput input);
    void UpdateTrain(TrackerInput input);
    void GaussianCorrelation(float *a, float *b, float normA, float normB);
    void PackPlanes(const float *set, int32_t first);
    // One bin of label / (kernel + lambda); false, with re and im untouched,
    // when the bin is too close to singular to divide.
    bool SolveBin(int32_t bin, float &re, float &im) const;

    // Detection.
    void ObjectDetect(TrackerInput input, TrackingResult &result);
    void MultiscaleDetect(TrackerInput input, TrackingResult &result, float &width, float &height);
    float Detect(float &apce, TrackingPoint &offset);
    void UpdateTrackingModel(const TKRect &box, TrackerInput input);

    // Shared steps of Update and InitThenUpdate.
    bool Ready() const { return mFeature != nullptr && mWork != nullptr; }
    void SetPaddedRoi(float padding);
    void UpdateStatistics(const TrackingResult &result);
    void ClampToFrame(TKRect &box, const TrackerInput &input) const;
    void RestoreAspect(TKRect &box) const;

    VoTrackerFeature *mFeature = nullptr;
    float mConfidence = 0.0F;
    TrackingRoi mRoi = {0.0F, 0.0F, 0.0F, 0.0F};
    TrackingRoi mPaddedRoi = {0.0F, 0.0F, 0.0F, 0.0F};
    uint32_t mFrameCnt = 0;
    float *mLabelFreq = nullptr;
    float *mAlphaFreq = nullptr;
    float *mKernelFreq = nullptr;
    float *mModelFeatures = nullptr;
    float *mPatchFeatures = nullptr;
    float mModelNorm = 0.0F;
    float mPatchNorm = 0.0F;
    int32_t mTemplateSize = 96;
    int32_t mCellSize = 4;
    int32_t mSizeX = 0;
    int32_t mSizeY = 0;
    int32_t mChannels = 0;
    int32_t mFftSize = 24;
    float mScale = 1.0F;
    float mWhRatio = 1.0F;
    float mInterpFactor = 0.012F;
    float mOutputSigmaFactor = 0.1F;
    float mLambda = 0.0001F;
    float mSigma = 0.6F;
    float mScaleStep = 1.08F;
    float mScaleWeight = 0.96F;
    float *mSpecA = nullptr;
    float *mSpecB = nullptr;
    float *mWork = nullptr;
    float *mCorrSum = nullptr;
    float *mResponse = nullptr;
    float mAPCE = 0.0F;
    float mHistoryAverageConfidence = 0.0F;
    float mHistoryAverageAPCE = 0.0F;
    float mApceSum = 0.0F;
    float mConfidenceSum = 0.0F;
    bool mLowQuality = false;
    TrackingResult mResult = {{0.0F, 0.0F}, 0.0F, 0.0F};
    // The accelerator path adds its request list and flags after this point.
};

} // namespace Tracking

#endif // KCF_VO_TRACKER_H
