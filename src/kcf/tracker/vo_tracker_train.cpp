// VoTracker learning: the regression label, the Gaussian kernel correlation
// and the filter coefficients, first on Init and then per accepted frame.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "kcf/correlation/correlation_kernels.h"
#include "kcf/correlation/gaussian_kernel.h"
#include "kcf/fft/fft.h"
#include "kcf/tracker/vo_tracker.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_log.h"

namespace Tracking {
namespace {
constexpr int kForward = -1;

// The box a host may hand to Init: a real size, and small enough that every
// later sum and conversion of the tracker stays inside int32.
bool IsTrackableBox(const TKRect &box)
{
    return box.width >= 1 && box.height >= 1 && box.width <= kMaxTrackedExtent && box.height <= kMaxTrackedExtent &&
           box.x >= -kMaxTrackedExtent && box.x <= kMaxTrackedExtent && box.y >= -kMaxTrackedExtent &&
           box.y <= kMaxTrackedExtent;
}
} // namespace

float VoTracker::Init(TrackerInput input, TKRect &box)
{
    return InitWith(input, box, false);
}

float VoTracker::InitWith(TrackerInput input, TKRect &box, bool accelerated)
{
    if (!Ready()) {
        return 0.0F;
    }
    // An empty box would make the aspect ratio infinite and the window empty;
    // keep the current model rather than learn nothing.
    if (!IsTrackableBox(box)) {
        VO_LOGE("VoTracker::Init, invalid box[%d, %d, %d, %d]", box.x, box.y, box.width, box.height);
        return 0.0F;
    }

    // The quality history is the new target's own: sums carried over from an
    // earlier run, divided by this run's short count, would mark every frame
    // as low quality and stop the model from ever learning.
    mFrameCnt = 1;
    mApceSum = 0.0F;
    mConfidenceSum = 0.0F;
    mWhRatio = static_cast<float>(box.width) / static_cast<float>(box.height);
    mSigma = TunedOr(input.tuning.kernelSigma, kKernelSigma);

    const int32_t side = std::min(box.width, box.height);
    const int32_t centreX = box.x + box.width / 2;
    const int32_t centreY = box.y + box.height / 2;
    const float s = static_cast<float>(side);
    mRoi = TrackingRoi{static_cast<float>(centreX) - 0.5F * s, static_cast<float>(centreY) - 0.5F * s, s, s};

    if (mTemplateSize < 2) {
        mScale = 1.0F;
    } else {
        mScale = std::trunc(input.padding * s) / static_cast<float>(mTemplateSize);
    }

    // The label's width follows the padding, which the caller may change per
    // target; a degenerate padding keeps the previous label.
    if (std::fabs(input.padding) >= kFloatEpsilon) {
        const float sigma = std::sqrt(static_cast<float>(mSizeX * mSizeY)) / input.padding * mOutputSigmaFactor;
        if (std::fabs(sigma) >= kFloatEpsilon) {
            const float factor = -0.5F / (sigma * sigma);
            float *label = mPatchFeatures;
            for (int32_t i = 0; i < mSizeY; ++i) {
                const int32_t di = i - mSizeY / 2;
                for (int32_t j = 0; j < mSizeX; ++j) {
                    const int32_t dj = j - mSizeX / 2;
                    const int32_t cell = i * mSizeX + j;
                    label[2 * cell] = expf(factor * static_cast<float>(di * di + dj * dj));
                    label[2 * cell + 1] = 0.0F;
                }
            }
            FFTApply2d(label, label + 1, mLabelFreq, mLabelFreq + 1, mFftSize, kForward);
        }
    }

    // A new target never inherits the previous one's colours.
    mColour->Forget();
    if (accelerated) {
        InitTrainAiv(input);
    } else {
        InitTrain(input);
        if (ColourWanted(input)) {
            LearnColour(input, 1.0F);
        }
    }
    KeepLookReference(input);
    mConfidence = 1.0F;
    return 1.0F;
}

void VoTracker::SetPaddedRoi(float padding)
{
    SetPaddedRoi(padding, mRoi);
}

void VoTracker::SetPaddedRoi(float padding, const TrackingRoi &around)
{
    const float w = around.width;
    const float h = around.height;
    mPaddedRoi = TrackingRoi{around.x + w / 2.0F - padding * w / 2.0F, around.y + h / 2.0F - padding * h / 2.0F,
                             padding * w, padding * h};
}

void VoTracker::InitTrain(TrackerInput input)
{
    SetPaddedRoi(input.padding);
    mModelNorm = mFeature->GetFeatures(input, mPaddedRoi, mModelFeatures);
    mModelSpectraFresh = false;
    GaussianCorrelation(mModelFeatures, mModelFeatures, mModelNorm, mModelNorm);
    SolveFilter();
}

void VoTracker::SolveFilter()
{
    const int32_t cells = mSizeX * mSizeY;
    for (int32_t i = 0; i < cells; ++i) {
        SolveBin(i, mAlphaFreq[2 * i], mAlphaFreq[2 * i + 1]);
    }
}

bool VoTracker::SolveBin(int32_t bin, float &re, float &im) const
{
    const float kr = mKernelFreq[2 * bin] + mLambda;
    const float ki = mKernelFreq[2 * bin + 1];
    const float yr = mLabelFreq[2 * bin];
    const float yi = mLabelFreq[2 * bin + 1];
    const float den = kr * kr + ki * ki;
    if (std::fabs(den) < kFloatEpsilon) {
        return false;
    }
    re = (kr * yr + ki * yi) / den;
    im = (kr * yi - yr * ki) / den;
    return true;
}

void VoTracker::GaussianCorrelation(float *a, float *b, float normA, float normB, const float *bSpectra)
{
    // Only read the clock when the timing line will be written.
    const bool timed = Platform::LogEnabled(Platform::LogLevel::Debug);
    std::chrono::steady_clock::time_point start;
    if (timed) {
        start = std::chrono::steady_clock::now();
    }

    const GaussianKernelScratch scratch{mSpecA, mSpecB, mWork, mCorrSum};
    if (bSpectra != nullptr) {
        GaussianKernelSpectrumOfSpectra(a, bSpectra, normA, normB, KernelGrid(), scratch, mKernelFreq);
    } else {
        GaussianKernelSpectrum(a, b, normA, normB, KernelGrid(), scratch, mKernelFreq);
    }

    if (timed) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const long long us =
            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1000;
        VO_LOGD("gaussianCorrelation:Time_Cost(%lld)us.\n", us);
    }
}

const float *VoTracker::ModelSpectra()
{
    if (!mModelSpectraFresh) {
        GaussianKernelPlaneSpectra(mModelFeatures, KernelGrid(), mWork, mModelSpectra);
        mModelSpectraFresh = true;
    }
    return mModelSpectra;
}

void VoTracker::UpdateTrain(TrackerInput input)
{
    SetPaddedRoi(input.padding);
    mPatchNorm = mFeature->GetFeatures(input, mPaddedRoi, mPatchFeatures);
    GaussianCorrelation(mPatchFeatures, mPatchFeatures, mPatchNorm, mPatchNorm);
    LearnFromKernel(LearnRate(input));
}

float VoTracker::LearnRate(const TrackerInput &input) const
{
    return TunedOr(input.tuning.learnRate, mInterpFactor);
}

void VoTracker::LearnFromKernel(float eta)
{
    const int32_t cells = mSizeX * mSizeY;
    for (int32_t i = 0; i < cells; ++i) {
        // A near-singular bin keeps its current coefficient.
        if (!SolveBin(i, mWork[2 * i], mWork[2 * i + 1])) {
            mWork[2 * i] = mAlphaFreq[2 * i];
            mWork[2 * i + 1] = mAlphaFreq[2 * i + 1];
        }
    }

    const float keep = 1.0F - eta;
    mModelNorm =
        DefaultCorrelationKernels().blendPlanes(mModelFeatures, mPatchFeatures, 2 * cells * mChannels, keep, eta);
    mModelSpectraFresh = false;

    for (int32_t i = 0; i < 2 * cells; ++i) {
        mAlphaFreq[i] = keep * mAlphaFreq[i] + eta * mWork[i];
    }
}

} // namespace Tracking
