// Reaches the internals of VoTracker for the unit tests.
#ifndef TESTS_KCF_VO_TRACKER_TEST_ACCESS_H
#define TESTS_KCF_VO_TRACKER_TEST_ACCESS_H

#include <cstdint>
#include <cstring>

#include "kcf/tracker/vo_tracker.h"

namespace Tracking {

class VoTrackerTestAccess {
public:
    static constexpr int32_t kCells = 576;
    static constexpr int32_t kSetFloats = 22 * 2 * kCells;

    static TrackingRoi &Roi(VoTracker &t) { return t.mRoi; }
    static TrackingRoi &PaddedRoi(VoTracker &t) { return t.mPaddedRoi; }
    static float &Scale(VoTracker &t) { return t.mScale; }
    static float &WhRatio(VoTracker &t) { return t.mWhRatio; }
    static float &ScaleStep(VoTracker &t) { return t.mScaleStep; }
    static uint32_t &FrameCnt(VoTracker &t) { return t.mFrameCnt; }
    static float &Confidence(VoTracker &t) { return t.mConfidence; }
    static float &Apce(VoTracker &t) { return t.mAPCE; }
    static float &ConfidenceSum(VoTracker &t) { return t.mConfidenceSum; }
    static float &ApceSum(VoTracker &t) { return t.mApceSum; }
    static bool &LowQuality(VoTracker &t) { return t.mLowQuality; }
    static float &ModelNorm(VoTracker &t) { return t.mModelNorm; }
    static float &PatchNorm(VoTracker &t) { return t.mPatchNorm; }
    static float *LabelFreq(VoTracker &t) { return t.mLabelFreq; }
    static float *AlphaFreq(VoTracker &t) { return t.mAlphaFreq; }
    static float *KernelFreq(VoTracker &t) { return t.mKernelFreq; }
    // Callers may write the model through it, so its cached spectra go stale.
    static float *ModelFeatures(VoTracker &t)
    {
        t.mModelSpectraFresh = false;
        return t.mModelFeatures;
    }
    static float *PatchFeatures(VoTracker &t) { return t.mPatchFeatures; }
    static const float *Response(VoTracker &t) { return t.mResponse; }
    // Measures the box of the window placed at window on input's frame.
    static void MeasureLook(VoTracker &t, const TrackerInput &input, const TrackingRoi &window)
    {
        t.MeasureLook(input, window, false);
    }

    static void GaussianCorrelation(VoTracker &t, float *a, float *b, float normA, float normB)
    {
        t.GaussianCorrelation(a, b, normA, normB);
    }
    static void GaussianCorrelationWithModel(VoTracker &t)
    {
        t.GaussianCorrelation(t.mPatchFeatures, t.mModelFeatures, t.mPatchNorm, t.mModelNorm, t.ModelSpectra());
    }
    // The model's plane spectra made again, as after a training.
    static void TransformModel(VoTracker &t)
    {
        t.mModelSpectraFresh = false;
        t.ModelSpectra();
    }
    static float Detect(VoTracker &t, float &apce, TrackingPoint &offset)
    {
        return t.Detect(TrackerInput{}, apce, offset, false);
    }
    // The steps of Detect after the correlation: filter product, inverse transform, peak.
    static float DetectFromKernel(VoTracker &t, float &apce, TrackingPoint &offset)
    {
        return t.DetectAiv(apce, offset);
    }
    static void LearnFromKernel(VoTracker &t) { t.LearnFromKernel(t.mInterpFactor); }
    static void ObjectDetect(VoTracker &t, const TrackerInput &input, TrackingResult &result)
    {
        t.ObjectDetect(input, result);
    }
    static void MultiscaleDetect(VoTracker &t, const TrackerInput &input, TrackingResult &result, float &width,
                                 float &height)
    {
        t.MultiscaleDetect(input, result, width, height);
    }
    static void UpdateTrackingModel(VoTracker &t, const TKRect &box, const TrackerInput &input)
    {
        t.UpdateTrackingModel(box, input);
    }
    static void ClampToFrame(const VoTracker &t, TKRect &box, const TrackerInput &input) { t.ClampToFrame(box, input); }
    static void RestoreAspect(const VoTracker &t, TKRect &box) { t.RestoreAspect(box); }

    // Zero feature sets give a kernel of 1 everywhere, whose spectrum is 576 at
    // DC only, so a filter that is v at DC and 0 elsewhere makes Detect see a
    // flat response of v. Only the sets of the next Detect are cleared: a frame
    // without gradients keeps the patch set at zero.
    static void PlantFlatResponse(VoTracker &t, float v)
    {
        std::memset(t.mPatchFeatures, 0, sizeof(float) * kSetFloats);
        std::memset(t.mModelFeatures, 0, sizeof(float) * kSetFloats);
        t.mModelSpectraFresh = false;
        t.mPatchNorm = 0.0F;
        t.mModelNorm = 0.0F;
        std::memset(t.mAlphaFreq, 0, sizeof(float) * 2 * kCells);
        t.mAlphaFreq[0] = v;
    }
};

} // namespace Tracking

#endif // TESTS_KCF_VO_TRACKER_TEST_ACCESS_H
