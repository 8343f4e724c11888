/*
 * Turns the network's raw maps into one box by scoring 405 candidate cells and keeping the best.
 * Create must succeed first: it allocates the working arrays and fills the anchors and the window
 * that later frames only read. For each frame PostProcessCore runs Decode, CalcScore, CalcOffset
 * and GetTrackingResult in that order, each relying on what earlier steps left in regression, the
 * member arrays or the mBest fields. Regression works in crop pixels and trans.target in
 * rotated-frame pixels, so trans.scale is applied on the way in and divided out on the way back.
 */
#include "ai/ai_post_process.h"

#include <cmath>

#include "utils/ai_tk_utils.h"
#include "utils/zeroed_buffer.h"

namespace Tracking {
namespace {

constexpr int32_t kStride = 8;
// Anchor area is (kStride * kAnchorCells)^2 before truncation to the stride.
constexpr float kAnchorArea = 64.0F;
constexpr float kPenaltyK = 0.055F;
// The two influences add up to 1, so the ranking score stays between 0 and 1.
constexpr float kWindowInfluence = 0.42F;
constexpr float kScoreInfluence = 0.58000004F;
// Upper limit on the share of a new size taken per frame, since score and penalty are at most 1.
constexpr float kLearningRate = 0.295F;
constexpr float kMinSide = 10.0F;
// The 9-point Hann window as the tracker has always used it, bit for bit.
constexpr float kHanning[kAiScoreSide] = {0.0F,       0.14644662F, 0.5F,       0.8535534F, 1.0F,
                                          0.8535533F, 0.5F,        0.1464465F, 0.0F};

// Raised to the lower bound first, then cut to the upper.
float Clamp(float value, float lower, float upper)
{
    value = value < lower ? lower : value;
    return value > upper ? upper : value;
}

float Div(float numerator, float denominator)
{
    return numerator / AiTkUtils::ProtectFloatDivision(denominator);
}

// A change factor made at least 1: the factor or its reciprocal.
float AtLeastOne(float change)
{
    // A change of 0.5 becomes 2, so halving and doubling are penalised alike.
    const float reciprocal = Div(1.0F, change);
    return reciprocal > change ? reciprocal : change;
}

int32_t RoundHalfAway(float value)
{
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

AiPostProcess::AiPostProcess() : mRatios{0.33F, 0.5F, 1.0F, 2.0F, 3.0F} {}

AiPostProcess::~AiPostProcess()
{
    Destroy();
}

int AiPostProcess::Create()
{
    // mGridY comes last because PostProcessCore tests it alone: once it is set, the others are set
    // too. A new array belongs before it, with its size at the same position below.
    float **const arrays[] = {&mScaleChange, &mRatioChange, &mPenalty,    &mClsScore, &mPScore, &mWindow,
                              &mAnchors,     &mAnchorBase,  &mAnchorList, &mGridX,    &mGridY};
    const int32_t sizes[] = {kAiCellNum,       kAiCellNum,    kAiCellNum,       kAiCellNum,
                             kAiCellNum,       kAiCellNum,    kAiRegressionNum, 4 * kAiAnchorNum,
                             kAiRegressionNum, kAiScoreCells, kAiScoreCells};
    static_assert(sizeof(arrays) / sizeof(arrays[0]) == sizeof(sizes) / sizeof(sizes[0]), "one size per array");
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        if (*arrays[i] == nullptr) {
            *arrays[i] = NewZeroedBuffer<float>(sizes[i]);
        }
        if (*arrays[i] == nullptr) {
            return -1;
        }
    }
    // The anchors and the window depend on nothing a frame brings.
    GetAnchorResult();
    FillWindow();
    return 0;
}

void AiPostProcess::Destroy()
{
    DeleteBuffer(mScaleChange);
    DeleteBuffer(mRatioChange);
    DeleteBuffer(mPenalty);
    DeleteBuffer(mClsScore);
    DeleteBuffer(mPScore);
    DeleteBuffer(mWindow);
    DeleteBuffer(mAnchors);
    DeleteBuffer(mAnchorBase);
    DeleteBuffer(mAnchorList);
    DeleteBuffer(mGridX);
    DeleteBuffer(mGridY);
}

void AiPostProcess::PostProcessCore(const float *classification, float *regression, TKRect &box, float &score,
                                    AiParamTrans &trans)
{
    if (mGridY == nullptr) {
        // Not created (or destroyed): nothing to decode with.
        score = 0.0F;
        return;
    }
    // CalcScore compares the target with decoded sizes in crop pixels, so the target's size is
    // scaled for that step; its centre is not read there.
    trans.target.width *= trans.scale;
    trans.target.height *= trans.scale;

    Decode(regression);
    CalcScore(classification, regression, trans.target);
    CalcOffset(regression, trans.scale);

    trans.target.width = Div(trans.target.width, trans.scale);
    trans.target.height = Div(trans.target.height, trans.scale);

    GetTrackingResult(trans, box, score);
    AiTkUtils::CoordRotate(box, trans.rotateAngle, trans.width, trans.height);
}

void AiPostProcess::GetAnchorResult()
{
    for (int32_t a = 0; a < kAiAnchorNum; ++a) {
        const float ratio = mRatios[a];
        // Both cell counts are truncated before the stride is applied: ratio 0.33 gives 13 by 4
        // cells, an anchor of 104 x 32, and ratio 1 gives 64 x 64.
        const float ws = std::trunc(std::sqrt(kAnchorArea / ratio));
        const float hs = std::trunc(ratio * ws);
        mAnchorBase[4 * a + 0] = 0.0F;
        mAnchorBase[4 * a + 1] = 0.0F;
        mAnchorBase[4 * a + 2] = ws * kStride;
        mAnchorBase[4 * a + 3] = hs * kStride;
    }
    // Cell centres relative to the crop centre.
    const int32_t offset = (kAiScoreSide / 2) * kStride;
    for (int32_t r = 0; r < kAiScoreSide; ++r) {
        for (int32_t k = 0; k < kAiScoreSide; ++k) {
            mGridX[r * kAiScoreSide + k] = static_cast<float>(kStride * k - offset);
            mGridY[r * kAiScoreSide + k] = static_cast<float>(kStride * r - offset);
        }
    }
    for (int32_t a = 0; a < kAiAnchorNum; ++a) {
        for (int32_t cell = 0; cell < kAiScoreCells; ++cell) {
            float *anchor = mAnchorList + (a * kAiScoreCells + cell) * 4;
            anchor[0] = mGridX[cell];
            anchor[1] = mGridY[cell];
            anchor[2] = mAnchorBase[4 * a + 2];
            anchor[3] = mAnchorBase[4 * a + 3];
            const int32_t t = a * kAiScoreCells + cell;
            for (int32_t plane = 0; plane < 4; ++plane) {
                // Turns the x, y, w, h records into four planes laid out like regression, so
                // Decode uses one index for both.
                mAnchors[plane * kAiCellNum + t] = anchor[plane];
            }
        }
    }
}

void AiPostProcess::Decode(float *regression) const
{
    const float *ax = mAnchors;
    const float *ay = mAnchors + kAiCellNum;
    const float *aw = mAnchors + 2 * kAiCellNum;
    const float *ah = mAnchors + 3 * kAiCellNum;
    float *x = regression;
    float *y = regression + kAiCellNum;
    float *w = regression + 2 * kAiCellNum;
    float *h = regression + 3 * kAiCellNum;
    for (int32_t t = 0; t < kAiCellNum; ++t) {
        x[t] = x[t] * aw[t] + ax[t];
        y[t] = y[t] * ah[t] + ay[t];
        w[t] = std::exp(w[t]) * aw[t];
        h[t] = std::exp(h[t]) * ah[t];
    }
}

void AiPostProcess::CalcScore(const float *classification, const float *regression, const TrackingRoi &target)
{
    const float w = target.width;
    const float h = target.height;
    const float p = (w + h) * 0.5F;
    const float sz = std::sqrt((w + p) * (h + p));
    const float targetRatio = Div(w, h);
    const float *widths = regression + 2 * kAiCellNum;
    const float *heights = regression + 3 * kAiCellNum;
    for (int32_t t = 0; t < kAiCellNum; ++t) {
        const float wt = widths[t];
        const float ht = heights[t];
        const float pt = (wt + ht) * 0.5F;
        mScaleChange[t] = AtLeastOne(Div(std::sqrt((wt + pt) * (ht + pt)), sz));
        mRatioChange[t] = AtLeastOne(Div(targetRatio, Div(wt, ht)));
        // No change gives exp(0) = 1; AtLeastOne keeps both factors from falling below 1, so the
        // penalty can't exceed 1.
        mPenalty[t] = std::exp(-kPenaltyK * (mRatioChange[t] * mScaleChange[t] - 1.0F));
        mClsScore[t] = 1.0F / (std::exp(-classification[t]) + 1.0F);
        mPScore[t] = mClsScore[t] * mPenalty[t];
    }
    for (int32_t t = 0; t < kAiCellNum; ++t) {
        // Only the ranking score takes in the window; mClsScore and mPenalty stay as they are for
        // GetTrackingResult.
        mPScore[t] = mPScore[t] * kScoreInfluence + mWindow[t] * kWindowInfluence;
    }
}

void AiPostProcess::FillWindow()
{
    for (int32_t a = 0; a < kAiAnchorNum; ++a) {
        for (int32_t r = 0; r < kAiScoreSide; ++r) {
            for (int32_t k = 0; k < kAiScoreSide; ++k) {
                mWindow[a * kAiScoreCells + r * kAiScoreSide + k] = kHanning[r] * kHanning[k];
            }
        }
    }
}

void AiPostProcess::CalcOffset(const float *regression, float scale)
{
    int32_t best = 0;
    for (int32_t t = 1; t < kAiCellNum; ++t) {
        // Strictly greater, so a tie keeps the lowest index.
        if (mPScore[t] > mPScore[best]) {
            best = t;
        }
    }
    // Index 200 is anchor 2, row 4, column 2; the column needs no reduction to one anchor first
    // because 81 is a multiple of 9.
    mBestAnchor = best / kAiScoreCells;
    mBestRow = (best % kAiScoreCells) / kAiScoreSide;
    mBestCol = best % kAiScoreSide;
    mBestX = Div(regression[best], scale);
    mBestY = Div(regression[kAiCellNum + best], scale);
    mBestW = Div(regression[2 * kAiCellNum + best], scale);
    mBestH = Div(regression[3 * kAiCellNum + best], scale);
}

void AiPostProcess::GetTrackingResult(AiParamTrans &trans, TKRect &box, float &score) const
{
    const int32_t best = mBestAnchor * kAiScoreCells + mBestRow * kAiScoreSide + mBestCol;
    score = mClsScore[best];
    // A score of 0.9 with penalty 1 gives 0.2655, so a width of 100 with a best width of 120
    // becomes about 105.3.
    const float lr = score * mPenalty[best] * kLearningRate;
    const float width = static_cast<float>(trans.width);
    const float height = static_cast<float>(trans.height);
    TrackingRoi &target = trans.target;
    // The shift is measured from the crop centre, where the target was, and is adopted in full;
    // only the size is damped.
    target.x = Clamp(target.x + mBestX, 0.0F, width);
    target.y = Clamp(target.y + mBestY, 0.0F, height);
    // Clamp applies the upper bound last, so in a frame narrower than 10 pixels the frame width
    // wins over kMinSide.
    target.width = Clamp((1.0F - lr) * target.width + lr * mBestW, kMinSide, width);
    target.height = Clamp((1.0F - lr) * target.height + lr * mBestH, kMinSide, height);

    const float left = target.x - target.width * 0.5F;
    const float top = target.y - target.height * 0.5F;
    box.x = RoundHalfAway(left > 0.0F ? left : 0.0F);
    box.y = RoundHalfAway(top > 0.0F ? top : 0.0F);
    box.width = RoundHalfAway(target.width);
    box.height = RoundHalfAway(target.height);
}

} // namespace Tracking
