// Decodes the Siamese update model's two maps into the new target box and a
// confidence: five anchor shapes on a 9 x 9 grid of stride 8 over the search
// crop, a penalty on size and aspect change, a cosine window favouring small
// motion and damped adoption of the new size.
#ifndef AI_AI_POST_PROCESS_H
#define AI_AI_POST_PROCESS_H

#include <cstdint>

#include "ai/ai_pre_process.h"
#include "vo_tracking.h"

namespace Tracking {

constexpr int32_t kAiAnchorNum = 5;
constexpr int32_t kAiScoreSide = 9;
constexpr int32_t kAiScoreCells = kAiScoreSide * kAiScoreSide;
// Cells of the classification map, t = anchor * 81 + row * 9 + column.
constexpr int32_t kAiCellNum = kAiAnchorNum * kAiScoreCells;
// Regression: four planes of kAiCellNum, dx, dy, dw, dh.
constexpr int32_t kAiRegressionNum = 4 * kAiCellNum;

class AiPostProcess {
public:
    AiPostProcess();
    ~AiPostProcess();
    AiPostProcess(const AiPostProcess &) = delete;
    AiPostProcess &operator=(const AiPostProcess &) = delete;

    int Create();
    void Destroy();

    // Writes the new box (unrotated frame) and the winning cell's confidence;
    // decodes regression in place and updates trans.target.
    void PostProcessCore(const float *classification, float *regression, TKRect &box, float &score,
                         AiParamTrans &trans);

    void GetAnchorResult();
    void CalcScore(const float *classification, const float *regression, const TrackingRoi &target);
    void CalcOffset(const float *regression, float scale);
    void GetTrackingResult(AiParamTrans &trans, TKRect &box, float &score) const;

    int32_t BestAnchor() const { return mBestAnchor; }
    int32_t BestRow() const { return mBestRow; }
    int32_t BestCol() const { return mBestCol; }
    const float *Anchors() const { return mAnchors; }

private:
    void Decode(float *regression) const;
    void FillWindow();

    float *mScaleChange = nullptr;
    float *mRatioChange = nullptr;
    float *mPenalty = nullptr;
    float *mClsScore = nullptr;
    float *mPScore = nullptr;
    float *mWindow = nullptr;
    int32_t mBestAnchor = 0;
    int32_t mBestRow = 0;
    int32_t mBestCol = 0;
    float mBestX = 0.0F;
    float mBestY = 0.0F;
    float mBestW = 0.0F;
    float mBestH = 0.0F;
    // Height over width of each anchor.
    float mRatios[kAiAnchorNum];
    float *mAnchors = nullptr;
    float *mAnchorBase = nullptr;
    float *mAnchorList = nullptr;
    float *mGridX = nullptr;
    float *mGridY = nullptr;
};

} // namespace Tracking

#endif // AI_AI_POST_PROCESS_H
