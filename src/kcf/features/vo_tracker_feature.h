// Turns a search window of an NV21 frame into 22 windowed FHOG channels laid
// out as complex planes for the FFT.
#ifndef KCF_VO_TRACKER_FEATURE_H
#define KCF_VO_TRACKER_FEATURE_H

#include <cstdint>

#include "kcf/features/feature_kernels.h"
#include "tracker/tracker_common.h"

namespace Tracking {

struct FeatureInfo {
    int32_t sizeX;
    int32_t sizeY;
    int32_t channels;
};

class VoTrackerFeature {
public:
    VoTrackerFeature() = default;
    ~VoTrackerFeature();
    VoTrackerFeature(const VoTrackerFeature &) = delete;
    VoTrackerFeature &operator=(const VoTrackerFeature &) = delete;

    int Create(int templateSize, int cellSize, FeatureInfo featureInfo);
    int CreateHanningWin(int sizeX, int sizeY);
    void Destroy();

    // Fills out with 22 complex planes of sizeX x sizeY; returns their sum of squares.
    float GetFeatures(const TrackerInput &input, const TrackingRoi &window, float *out);
    // GetFeatures from crop records made earlier by CropResizeYuv2rgbAccAiv,
    // with another cosine window of sizeX x sizeY when cosineWindow is not null.
    float GetFeaturesOfCrop(const TrackerInput &input, const CropRoi &src, const CropRoi &dst, float ratio,
                            const float *cosineWindow, float *out);
    void CropResizeYuv2rgbAcc(const TrackerInput &input, const TrackingRoi &window, TrackerFrame &frame);
    void ProcChannelData(const TrackerInput &input, const CropRoi &src, const CropRoi &dst, float ratio,
                         TrackerFrame &frame);
    // Crop geometry for the accelerator: 12 int32 and the resampling ratio; no pixels are read.
    void CropResizeYuv2rgbAccAiv(const TrackerInput &input, const TrackingRoi &window, TrackerFrame &frame,
                                 int32_t *descriptor, float &ratio);

    // The form of the pixel kernels to run, the build's default until changed.
    void UseKernels(const FeatureKernels &kernels) { mKernels = &kernels; }

    int TemplateWidth() const { return mTemplateWidth; }
    int TemplateHeight() const { return mTemplateHeight; }
    const float *HanningWin() const { return mHanningWin; }
    const uint8_t *Patch() const { return mPatch; }
    // Whether the patch of this input's frames holds three colour planes.
    bool PatchHasColour(const TrackerInput &input) const { return PatchFrame(input).channels == 3; }

private:
    TrackerFrame PatchFrame(const TrackerInput &input) const;
    static void ClearFrame(TrackerFrame &frame);
    float WindowedFeatures(const TrackerFrame &frame, const float *cosineWindow, float *out);

    int32_t mTemplateWidth = 0;
    int32_t mTemplateHeight = 0;
    int32_t mCellSize = 0;
    FeatureInfo mFeatureInfo = {0, 0, 0};
    int32_t mTemplateSize = 0;
    float *mHogMap = nullptr;
    float *mHanningWin = nullptr;
    uint8_t *mPatch = nullptr;
    float *mNormMap = nullptr;
    float *mPartOfNorm = nullptr;
    float *mMagnitude = nullptr;
    int32_t *mOrientation = nullptr;
    const FeatureKernels *mKernels = &DefaultFeatureKernels();
};

} // namespace Tracking

#endif // KCF_VO_TRACKER_FEATURE_H
