// VoTracker per-frame tracking: response peak and quality, scale search, box
// update and the gate in front of the model update.
#include <algorithm>
#include <cmath>

#include "kcf/fft/fft.h"
#include "kcf/tracker/vo_tracker.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_log.h"

namespace Tracking {
namespace {
constexpr int kInverse = 1;
// Below this peak the scale search is skipped and the box is not moved.
constexpr float kMinPeak = 0.12F;
constexpr float kLowConfidenceRatio = 0.7F;
constexpr float kLowApceRatio = 0.45F;
// A held target (keepCnt > 0) below this confidence is not learnt.
constexpr float kHeldLearnConfidence = 0.35F;
// Share of a learnt frame's colours in the colour model.
constexpr float kColourLearnRate = 0.04F;

// Offset of the parabola through (-1, a), (0, peak), (1, b) from its centre.
float SubCellCorrection(float peak, float a, float b)
{
    const float denominator = 2.0F * peak - b - a;
    if (std::fabs(denominator) <= kFloatEpsilon) {
        return 0.0F;
    }
    return static_cast<float>(0.5 * (static_cast<double>(b) - static_cast<double>(a)) /
                              static_cast<double>(denominator));
}

// Growth stops where the box could no longer be held in int32 sums; the
// window never shrinks below one pixel, where the box handed out would be empty.
bool TrialFits(float factor, float width, float height)
{
    if (factor > 1.0F) {
        const float limit = static_cast<float>(kMaxTrackedExtent);
        return width * factor <= limit && height * factor <= limit;
    }
    return width * factor >= 1.0F && height * factor >= 1.0F;
}
} // namespace

void VoTracker::ObjectDetect(TrackerInput input, TrackingResult &result)
{
    SetPaddedRoi(input.padding);
    mPatchNorm = mFeature->GetFeatures(input, mPaddedRoi, mPatchFeatures);
    result.peak = Detect(input, result.apce, result.offset, true);
}

float VoTracker::Detect(const TrackerInput &input, float &apce, TrackingPoint &offset, bool withColour)
{
    GaussianCorrelation(mPatchFeatures, mModelFeatures, mPatchNorm, mModelNorm, ModelSpectra());
    if (withColour && ColourMerges(input)) {
        KernelResponse();
        return MergedPeak(input, apce, offset);
    }
    return DetectAiv(apce, offset);
}

float VoTracker::DetectAiv(float &apce, TrackingPoint &offset)
{
    KernelResponse();
    return ResponsePeak(mResponse, &apce, offset).value;
}

void VoTracker::KernelResponse()
{
    const int32_t cells = mSizeX * mSizeY;
    for (int32_t i = 0; i < cells; ++i) {
        const float ar = mAlphaFreq[2 * i];
        const float ai = mAlphaFreq[2 * i + 1];
        const float kr = mKernelFreq[2 * i];
        const float ki = mKernelFreq[2 * i + 1];
        mKernelFreq[2 * i] = ar * kr - ai * ki;
        mKernelFreq[2 * i + 1] = ar * ki + ai * kr;
    }
    FFTApply2d(mKernelFreq + 1, mKernelFreq, mWork + 1, mWork, mFftSize, kInverse);
    const float n = static_cast<float>(cells);
    for (int32_t cell = 0; cell < cells; ++cell) {
        mResponse[cell] = mWork[2 * cell] / n;
    }
}

VoTracker::Peak VoTracker::ResponsePeak(const float *map, float *apce, TrackingPoint &offset) const
{
    const int32_t cells = mSizeX * mSizeY;
    // First maximum wins; a map without a positive value reports 0 at (0, 0).
    Peak peak{0.0F, 0, 0};
    float minimum = 1.0F;
    for (int32_t i = 0; i < mSizeY; ++i) {
        for (int32_t j = 0; j < mSizeX; ++j) {
            const float value = map[i * mSizeX + j];
            if (value > peak.value) {
                peak = Peak{value, i, j};
            }
            if (value < minimum) {
                minimum = value;
            }
        }
    }

    if (apce != nullptr) {
        const float n = static_cast<float>(cells);
        float energy = 0.0F;
        for (int32_t i = 0; i < cells; ++i) {
            const float centred = map[i] - minimum;
            energy += centred * centred;
        }
        const float mean = energy / n;
        *apce = mean > kFloatEpsilon ? (peak.value - minimum) * (peak.value - minimum) / mean : 0.0F;
    }

    float px = static_cast<float>(peak.col);
    if (peak.col > 0 && peak.col < mSizeX - 1) {
        const float *row = map + peak.row * mSizeX;
        px = static_cast<float>(peak.col) + SubCellCorrection(peak.value, row[peak.col - 1], row[peak.col + 1]);
    }
    float py = static_cast<float>(peak.row);
    if (peak.row > 0 && peak.row < mSizeY - 1) {
        const float above = map[(peak.row - 1) * mSizeX + peak.col];
        const float below = map[(peak.row + 1) * mSizeX + peak.col];
        py = static_cast<float>(peak.row) + SubCellCorrection(peak.value, above, below);
    }
    offset.x = px - static_cast<float>(mSizeX) * 0.5F;
    offset.y = py - static_cast<float>(mSizeY) * 0.5F;
    return peak;
}

void VoTracker::MultiscaleDetect(TrackerInput input, TrackingResult &result, float &width, float &height)
{
    ScaleSearch(input, result, width, height, false);
}

bool VoTracker::WantsScaleSearch(const TrackingResult &detection, const TrackerInput &input) const
{
    const float step = TunedOr(input.tuning.scaleStep, mScaleStep);
    return detection.peak > kMinPeak && std::fabs(step - 1.0F) > kFloatEpsilon;
}

void VoTracker::TrialPeak(const TrackerInput &input, float factor, TrackingResult &trial)
{
    SetPaddedRoi(input.padding * factor);
    mPatchNorm = mFeature->GetFeatures(input, mPaddedRoi, mPatchFeatures);
    trial.peak = Detect(input, trial.apce, trial.offset, false);
}

void VoTracker::LevelledScaleSearch(const TrackerInput &input, TrackingResult &result, float &width, float &height)
{
    const float step = TunedOr(input.tuning.scaleStep, mScaleStep);
    const float weight = TunedOr(input.tuning.scaleWeight, mScaleWeight);
    // One step each way; then on from the better side while each further
    // step beats the best so far, at the weight once more per step. A frame
    // whose size holds costs two trials, as the plain search.
    float best = result.peak;
    float bestFactor = 1.0F;
    float direction = 1.0F;
    for (const float factor : {1.0F / step, step}) {
        if (!TrialFits(factor, width, height)) {
            continue;
        }
        TrackingResult trial = {{0.0F, 0.0F}, 0.0F, 0.0F};
        TrialPeak(input, factor, trial);
        if (trial.peak * weight > best) {
            best = trial.peak * weight;
            bestFactor = factor;
            direction = factor;
            result = trial;
        }
    }
    float stepWeight = weight;
    for (int32_t level = 2; level <= input.tuning.scaleLevels && bestFactor != 1.0F; ++level) {
        const float factor = bestFactor * direction;
        stepWeight *= weight;
        if (!TrialFits(factor, width, height)) {
            break;
        }
        TrackingResult trial = {{0.0F, 0.0F}, 0.0F, 0.0F};
        TrialPeak(input, factor, trial);
        if (!(trial.peak * stepWeight > best)) {
            break;
        }
        best = trial.peak * stepWeight;
        bestFactor = factor;
        result = trial;
    }
    width *= bestFactor;
    height *= bestFactor;
    mScale *= bestFactor;
}

void VoTracker::ScaleSearch(const TrackerInput &input, TrackingResult &result, float &width, float &height,
                            bool accelerated)
{
    // The trials are compared on the correlation alone: the colour box's
    // mean is higher the smaller the box, which would shrink the target.
    // Only the trial chosen is merged with its colours.
    const bool merged = !accelerated && ColourMerges(input);
    // The accelerator measures only the two fixed trial windows; the levelled
    // search compares trials on the correlation alone, so the colour merge
    // keeps the two-trial search.
    if (!accelerated && input.tuning.scaleLevels > 0 && !merged) {
        LevelledScaleSearch(input, result, width, height);
        return;
    }
    float factors[2] = {kTrialFactors[0], kTrialFactors[1]};
    if (!accelerated && input.tuning.scaleStep > 0.0F) {
        factors[0] = 1.0F / input.tuning.scaleStep;
        factors[1] = input.tuning.scaleStep;
    }
    const float weight = TunedOr(input.tuning.scaleWeight, mScaleWeight);
    const float basePeak = merged ? mCorrelationPeak : result.peak;
    // The smaller window first; the first trial to beat the current scale takes over.
    for (int32_t trialIndex = 0; trialIndex < 2; ++trialIndex) {
        const float factor = factors[trialIndex];
        if (!TrialFits(factor, width, height)) {
            continue;
        }
        TrackingResult trial = {{0.0F, 0.0F}, 0.0F, 0.0F};
        if (accelerated) {
            // The accelerator measured every trial window in the frame's one request.
            ReadAivKernel(kAivKernelSmaller + trialIndex);
            trial.peak = DetectAiv(trial.apce, trial.offset);
        } else {
            TrialPeak(input, factor, trial);
        }
        if (trial.peak * weight > basePeak) {
            if (merged) {
                trial.peak = MergedPeak(input, trial.apce, trial.offset);
            }
            result = trial;
            width *= factor;
            height *= factor;
            mScale *= factor;
            return;
        }
    }
}

void VoTracker::UpdateStatistics(const TrackingResult &result)
{
    if (mFrameCnt == 1) {
        mApceSum = 0.0F;
        mConfidenceSum = 0.0F;
    }
    mAPCE = result.apce;
    mConfidence = result.peak;
    mApceSum += mAPCE;
    mConfidenceSum += mConfidence;
    // Only an InitThenUpdate on a tracker never initialised sees a count of 0.
    const float count = mFrameCnt == 0 ? 1.0F : static_cast<float>(mFrameCnt);
    mHistoryAverageAPCE = mApceSum / count;
    mHistoryAverageConfidence = mConfidenceSum / count;
    mLowQuality =
        mAPCE < kLowApceRatio * mHistoryAverageAPCE && mConfidence < kLowConfidenceRatio * mHistoryAverageConfidence;
    VO_LOGD("mFrameCnt = %d, mConfidence =%f, mHistoryAverageConfidence = %f, mAPCE=%f, mHistoryAverageAPCE = %f",
            static_cast<int>(mFrameCnt), mConfidence, mHistoryAverageConfidence, mAPCE, mHistoryAverageAPCE);
}

void VoTracker::ClampToFrame(TKRect &box, const TrackerInput &input) const
{
    // The box keeps at least one pixel row and column inside the frame.
    int64_t x = box.x;
    int64_t y = box.y;
    const int64_t w = box.width;
    const int64_t h = box.height;
    if (x + w <= 0) {
        x = 1 - w;
    }
    if (y + h <= 0) {
        y = 1 - h;
    }
    if (x >= int64_t{input.width} - 1) {
        x = int64_t{input.width} - 2;
    }
    if (y >= int64_t{input.height} - 1) {
        y = int64_t{input.height} - 2;
    }
    box.x = SaturateToInt(x);
    box.y = SaturateToInt(y);
}

void VoTracker::RestoreAspect(TKRect &box) const
{
    int32_t width = box.width;
    int32_t height = box.height;
    if (mWhRatio > 1.0F) {
        width = TruncToInt(mWhRatio * static_cast<float>(box.height));
    } else {
        height = TruncToInt(static_cast<float>(box.width) / mWhRatio);
    }
    box.x = SaturateToInt(int64_t{box.x} + box.width / 2 - width / 2);
    box.y = SaturateToInt(int64_t{box.y} + box.height / 2 - height / 2);
    box.width = width;
    box.height = height;
}

bool VoTracker::ShouldLearn(const TKRect &box, const TrackerInput &input) const
{
    const int64_t halfW = box.width / 2;
    const int64_t halfH = box.height / 2;
    const bool atBorder =
        box.x < 1 || box.x + halfW >= input.width - halfW || box.y < 1 || box.y + halfH >= input.height - halfH;
    return !(mLowQuality || (mConfidence < kHeldLearnConfidence && input.keepCnt > 0) || atBorder);
}

bool VoTracker::UpdateTrackingModel(const TKRect &box, TrackerInput input)
{
    if (ShouldLearn(box, input)) {
        UpdateTrain(input);
        if (ColourWanted(input)) {
            LearnColour(input, kColourLearnRate);
        }
        return true;
    }
    return false;
}

void VoTracker::PlaceAndLearn(const TrackerInput &input, const TrackingRoi &start, const TrackingResult &detection,
                              float w, float h, const PlaceMode &mode, TKRect &box)
{
    UpdateStatistics(detection);

    // The window keeps its exact place and size; only the box handed out is
    // cut to whole pixels. A window rounded down on every scale step would
    // fall behind mScale, which keeps the exact product of the factors, so
    // the offset would be converted at a growing multiple of the window's
    // real pixels per cell; and a side of 12 pixels or less could never grow
    // (12 x 1.08 truncates to 12).
    const float cell = static_cast<float>(mCellSize);
    TrackingRoi window = {(start.x + 0.5F * start.width) - 0.5F * w + mScale * detection.offset.x * cell,
                          (start.y + 0.5F * start.height) - 0.5F * h + mScale * detection.offset.y * cell, w, h};
    box.width = TruncToInt(w);
    box.height = TruncToInt(h);
    box.x = TruncToInt(window.x);
    box.y = TruncToInt(window.y);
    const TKRect unclamped = box;
    ClampToFrame(box, input);
    // Held at the frame's edge, the window stands where the box stands.
    if (box.x != unclamped.x) {
        window.x = static_cast<float>(box.x);
    }
    if (box.y != unclamped.y) {
        window.y = static_cast<float>(box.y);
    }

    const bool moved = mode.alwaysMove || mConfidence > kMinPeak;
    if (moved) {
        mRoi = window;
    }
    if (mode.accelerated) {
        UpdateTrackingModelAiv(box, input);
    } else {
        // Learning took the features of the window where it now stands.
        const bool learnt = UpdateTrackingModel(box, input);
        MeasureLook(input, window, learnt && moved);
    }
    RestoreAspect(box);
}

void VoTracker::Recentre(const TKRect &box)
{
    const int64_t centreX = int64_t{box.x} + box.width / 2;
    const int64_t centreY = int64_t{box.y} + box.height / 2;
    if (box.width < 1 || box.height < 1 || centreX < -kMaxTrackedExtent || centreX > kMaxTrackedExtent ||
        centreY < -kMaxTrackedExtent || centreY > kMaxTrackedExtent) {
        VO_LOGW("VoTracker::Recentre, box[%d, %d, %d, %d] ignored", box.x, box.y, box.width, box.height);
        return;
    }
    mRoi.x = static_cast<float>(centreX) - 0.5F * mRoi.width;
    mRoi.y = static_cast<float>(centreY) - 0.5F * mRoi.height;
    VO_LOGD("VoTracker::Recentre, window now at [%f, %f, %f, %f]", mRoi.x, mRoi.y, mRoi.width, mRoi.height);
}

float VoTracker::Update(TrackerInput input, TKRect &box)
{
    if (!Ready()) {
        return 0.0F;
    }
    mFrameCnt += 1;
    const TrackingRoi start = mRoi;
    float w = start.width;
    float h = start.height;

    TrackingResult detection = {{0.0F, 0.0F}, 0.0F, 0.0F};
    ObjectDetect(input, detection);
    if (WantsScaleSearch(detection, input)) {
        MultiscaleDetect(input, detection, w, h);
    }
    PlaceAndLearn(input, start, detection, w, h, PlaceMode{false, false}, box);
    VO_LOGI("fin Update, result[%d, %d, %d, %d], confidence = %f", box.x, box.y, box.width, box.height, mConfidence);
    return mConfidence;
}

float VoTracker::InitThenUpdate(TrackerInput input, TKRect &box)
{
    if (!Ready()) {
        return 0.0F;
    }
    const TrackingRoi start = mRoi;
    mResult = TrackingResult{{0.0F, 0.0F}, 0.0F, 0.0F};
    ObjectDetect(input, mResult);
    PlaceAndLearn(input, start, mResult, start.width, start.height, PlaceMode{true, false}, box);
    VO_LOGD("roi[%d %d %d %d], whRatio=%f", box.x, box.y, box.width, box.height, mWhRatio);
    return mConfidence;
}

} // namespace Tracking
