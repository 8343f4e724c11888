// Kernelised correlation filter tracker on FHOG features.
#ifndef KCF_VO_TRACKER_H
#define KCF_VO_TRACKER_H

#include <cstdint>
#include <vector>

#include "kcf/correlation/gaussian_kernel.h"
#include "kcf/features/colour_likelihood.h"
#include "kcf/features/vo_tracker_feature.h"
#include "tracker/tracker_common.h"
#include "utils/failure_run.h"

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
    // The same operations with the window preparation and the kernel
    // correlation done by the host's accelerator in input.aivContext.
    float InitAiv(TrackerInput input, TKRect &box) override;
    float InitThenUpdateAiv(TrackerInput input, TKRect &box) override;
    float UpdateAiv(TrackerInput input, TKRect &box) override;
    // Moves the window's centre to the box's, keeping the model, the
    // window's size and the scale; a box without size is ignored.
    void Recentre(const TKRect &box) override;

    void FreeMemory();

    // The cosine of the box's windowed features and those learnt at Init,
    // never updated since: 1 for the same window.
    float LookSimilarity() const override { return mLookSimilarity; }

private:
    friend class VoTrackerTestAccess;

    // Training.
    void InitTrain(TrackerInput input);
    void UpdateTrain(TrackerInput input);
    // With bSpectra, b is given by its plane spectra (see ModelSpectra).
    void GaussianCorrelation(float *a, float *b, float normA, float normB, const float *bSpectra = nullptr);
    // The model's plane spectra, transformed again only after the model changed.
    const float *ModelSpectra();
    GaussianKernelGrid KernelGrid() const { return GaussianKernelGrid{mSizeX, mSizeY, mChannels, mFftSize, mSigma}; }
    // mAlphaFreq from mLabelFreq and the self-correlation in mKernelFreq.
    void SolveFilter();
    // Blends the window in mPatchFeatures, whose self-correlation is in
    // mKernelFreq, into the model and the filter, at the share eta.
    void LearnFromKernel(float eta);
    // The share this frame is learnt at.
    float LearnRate(const TrackerInput &input) const;
    // One bin of label / (kernel + lambda); false, with re and im untouched,
    // when the bin is too close to singular to divide.
    bool SolveBin(int32_t bin, float &re, float &im) const;

    // Detection.
    void ObjectDetect(TrackerInput input, TrackingResult &result);
    void MultiscaleDetect(TrackerInput input, TrackingResult &result, float &width, float &height);
    // withColour: merged with the colour response when the input asks for it.
    float Detect(const TrackerInput &input, float &apce, TrackingPoint &offset, bool withColour);
    // The correlation response of the kernel in mKernelFreq into mResponse.
    void KernelResponse();
    struct Peak {
        float value;
        int32_t row;
        int32_t col;
    };
    // The map's first maximum, its sub-cell offset from the centre and, when
    // apce is not null, the map's peak-to-correlation energy.
    Peak ResponsePeak(const float *map, float *apce, TrackingPoint &offset) const;
    // Whether the frame was learnt.
    bool UpdateTrackingModel(const TKRect &box, TrackerInput input);

    // Sizes of the smaller and the larger trial window (0.926 is not 1 / 1.08).
    static constexpr float kTrialFactors[2] = {0.926F, 1.08F};

    // Shared steps of Update and InitThenUpdate, plain and accelerated.
    struct PlaceMode {
        bool alwaysMove;  // InitThenUpdate moves the box whatever the confidence
        bool accelerated; // learn through the accelerator
    };
    bool Ready() const { return mFeature != nullptr && mWork != nullptr; }
    float InitWith(TrackerInput input, TKRect &box, bool accelerated);
    // The window of mRoi, or of around, grown by padding, into mPaddedRoi.
    void SetPaddedRoi(float padding);
    void SetPaddedRoi(float padding, const TrackingRoi &around);
    bool WantsScaleSearch(const TrackingResult &detection, const TrackerInput &input) const;
    void ScaleSearch(const TrackerInput &input, TrackingResult &result, float &width, float &height, bool accelerated);
    // Up to scaleLevels trial steps, outward from the better of the first two.
    void LevelledScaleSearch(const TrackerInput &input, TrackingResult &result, float &width, float &height);
    // Detection in the window at padding times factor, on the processor.
    void TrialPeak(const TrackerInput &input, float factor, TrackingResult &trial);
    void UpdateStatistics(const TrackingResult &result);
    void PlaceAndLearn(const TrackerInput &input, const TrackingRoi &start, const TrackingResult &detection, float w,
                       float h, const PlaceMode &mode, TKRect &box);
    bool ShouldLearn(const TKRect &box, const TrackerInput &input) const;
    void ClampToFrame(TKRect &box, const TrackerInput &input) const;

    // Colour likelihood (the plain path only; the accelerated one ignores it).
    bool ColourWanted(const TrackerInput &input) const;
    // ... and a colour model of this target to merge.
    bool ColourMerges(const TrackerInput &input) const { return ColourWanted(input) && mColour->Learnt(); }
    // The part of the feature patch of mPaddedRoi that lies in the frame.
    PatchRect ColourValidRect(const TrackerInput &input) const;
    // Learns the colours of the feature patch of mPaddedRoi, whose middle is the target.
    void LearnColour(const TrackerInput &input, float rate);
    // Places the target at the peak of the correlation response in
    // mResponse merged with the colour response of the feature patch, and
    // returns the confidence the input asks for: the merged peak or the
    // correlation's own. apce is the correlation's.
    float MergedPeak(const TrackerInput &input, float &apce, TrackingPoint &offset);
    void RestoreAspect(TKRect &box) const;
    // The adaptive model drifts onto what it follows; the frozen reference
    // tells a box that still shows the touched target from one on background.
    void KeepLookReference(const TrackerInput &input);
    void MeasureLook(const TrackerInput &input, const TrackingRoi &window, bool patchAtWindow);
    // The correlation of the reference with the window's cells (dx, dy) off
    // the reference's, each plane centred on its own mean.
    float LookCorrelation(int32_t dx, int32_t dy) const;
    // Moves the window to the place of the window in mPatchFeatures (placed
    // at window) that is most like the reference, if it is like enough.
    void FindLook(const TrackerInput &input, const TrackingRoi &window);

    // Accelerator path.
    void InitAivParam(TrackerInput &input);
    void InitTrainAiv(TrackerInput input);
    void UpdateTrackingModelAiv(const TKRect &box, TrackerInput input);
    void UpdateTrainAiv(TrackerInput input);
    void MultiscaleDetectAiv(TrackerInput input, TrackingResult &result, float &width, float &height);
    float DetectAiv(float &apce, TrackingPoint &offset);
    // Whether a request can be made with this input's context and blocks;
    // logs why not, once per run of the same refusal.
    bool AivUsable(const TrackerInput &input, const char *operation);
    // Whether the input's context or blocks (address or size) differ from
    // those of the list.
    bool AivBlocksChanged(const TrackerInput &input) const;
    // Builds the list on the first request of a tracker life and again
    // whenever the host hands in other blocks.
    void PrepareAivParam(TrackerInput &input);
    void WriteAivCrop(const TrackerInput &input, int32_t trial);
    void CopyModelToAiv();
    void CopyFrameToAiv(const TrackerInput &input);
    // One request; false, logged once per run of the same fault, when the
    // accelerator did not serve it and the caller is to do the work on the
    // processor. trials and spaced choose the geometry the failure quotes.
    bool RequestAiv(const TrackerInput &input, int32_t updateFlag, int32_t trials, bool spaced);
    void LogAivCrops(int32_t trials, bool spaced) const;
    AivParam *AivEntry(int32_t role);
    void WriteAivBlock(int32_t role, const void *data, int32_t bytes);
    void ReadAivKernel(int32_t role);
    // Real parts of the window features into set (imaginary parts 0); their sum of squares.
    float ReadAivFeatures(float *set);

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
    // Whoever writes mModelFeatures clears mModelSpectraFresh.
    float *mModelSpectra = nullptr;
    bool mModelSpectraFresh = false;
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
    static constexpr float kKernelSigma = 0.6F;
    // As the caller's tuning chose it at the target's Init.
    float mSigma = kKernelSigma;
    float mScaleStep = 1.08F;
    float mScaleWeight = 0.96F;
    float *mSpecA = nullptr;
    float *mSpecB = nullptr;
    float *mWork = nullptr;
    float *mCorrSum = nullptr;
    float *mResponse = nullptr;
    ColourLikelihood *mColour = nullptr;
    float *mColourResponse = nullptr;
    float *mMergedResponse = nullptr;
    // The correlation response's own maximum in the last Detect, whatever
    // the confidence it returned.
    float mCorrelationPeak = 0.0F;
    float mAPCE = 0.0F;
    float mHistoryAverageConfidence = 0.0F;
    float mHistoryAverageAPCE = 0.0F;
    float mApceSum = 0.0F;
    float mConfidenceSum = 0.0F;
    bool mLowQuality = false;
    TrackingResult mResult = {{0.0F, 0.0F}, 0.0F, 0.0F};
    // The target's cells of the window learnt at Init, plane by plane, each
    // centred on its mean; mLookNorm is their sum of squares.
    float *mLookFeatures = nullptr;
    float mLookNorm = 0.0F;
    // The reference's cells: rows and columns [mLookFirst, mLookLast) of the window.
    int32_t mLookFirst = 0;
    int32_t mLookLast = 0;
    bool mLookKept = false;
    float mLookSimilarity = 1.0F;

    // Accelerator members. A ratio is sent as an 8-byte value whose upper half is 0.
    struct AivRatioSlot {
        float ratio = 0.0F;
        uint32_t unused = 0U;
    };
    static constexpr int32_t kAivParamCount = 19;
    static constexpr int32_t kAivCropValues = 12;
    // Roles of the list entries the tracker reads back.
    static constexpr int32_t kAivKernel = 14;
    static constexpr int32_t kAivKernelSmaller = 15;
    static constexpr int32_t kAivFeatures = 17;
    std::vector<AivParam> mAivParams = std::vector<AivParam>(kAivParamCount, AivParam{nullptr, 0, 0, 0, 0});
    FailureRun mAivRefusals; // calls the context or blocks could not serve, in a row, for the log
    AivRatioSlot mRatio1;
    AivRatioSlot mRatio2;
    AivRatioSlot mRatio3;
    int32_t mUpdateFlag = 0;
    int32_t mIsGray = 0;
    // The context the list was built for, null until one is built in this
    // tracker life; compared, never called through.
    const TKAivContext *mAivListContext = nullptr;
    // A request the host's context broke (threw, changed the list's length)
    // may have left any entry changed: the next one builds the list anew.
    bool mAivListStale = false;
    FailureRun mAivFailures; // failed requests in a row, for the log
    // The crop descriptors of the last request: staged here, copied into the
    // host blocks and quoted by the failure messages.
    int32_t mAivCrops[3][kAivCropValues] = {};
};

} // namespace Tracking

#endif // KCF_VO_TRACKER_H
