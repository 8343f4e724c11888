// Saliency tracker: a two-branch network on the inference service follows the
// salient region the host's detector reported. The service crops, resizes,
// pads and normalises both inputs itself from raw NV21 frames, steered by one
// parameter block per input.
#ifndef AI_SALIENCY_TRACKER_H
#define AI_SALIENCY_TRACKER_H

#include <cstdint>

#include "ai/saliency_aipp_para.h"
#include "tracker/tracker_common.h"
#include "utils/failure_run.h"

class AiModelManagerProxy;
struct ZEPH_ModelManager;
struct ZEPH_ModelTensorInfo;
struct ZEPH_TensorBuffer;
struct ZEPH_TensorAippPara;

namespace Tracking {

// Inclusive corners in frame pixels and the network's raw score.
struct SaliencyBox {
    float x1;
    float y1;
    float x2;
    float y2;
    float score;
};

struct SaliencyResult {
    int32_t reserved;
    int32_t found;
    float x1;
    float y1;
    float x2;
    float y2;
    float score;
    float unused[4];
};

class SaliencyTracker : public TrackerBase {
public:
    // Largest frame side the service's image buffers hold.
    static constexpr int32_t kMaxFrameSide = 768;
    // Output layout: a 16 x 16 grid of cells 16 pixels apart in the search input.
    static constexpr int32_t kGridSide = 16;
    static constexpr int32_t kCellCount = kGridSide * kGridSide;
    static constexpr int32_t kCellStride = 16;
    // Scores at or below this are no match.
    static constexpr float kScoreThreshold = 3.0F;

    SaliencyTracker();
    ~SaliencyTracker() override;
    SaliencyTracker(const SaliencyTracker &) = delete;
    SaliencyTracker &operator=(const SaliencyTracker &) = delete;

    // Frames the service's pre-processing reads: NV21 of even sides, at most
    // the buffers' side.
    static bool TakesFrame(int32_t width, int32_t height);
    // A target Init takes on such a frame: it covers part of the frame and
    // its template crop holds pixels of it.
    static bool TakesTarget(const TKRect &box, int32_t width, int32_t height);

    // Process-wide instance, reference counted; null when the model cannot be loaded.
    static SaliencyTracker *GetInstance();
    static void DestroyInstance();
    static int InstanceRefCount();

    int Create() override;
    void Destroy() override;
    float Init(TrackerInput input, TKRect &box) override;
    float InitThenUpdate(TrackerInput input, TKRect &box) override;
    float Update(TrackerInput input, TKRect &box) override;

    // Crop, resize and padding of the template input around box (stored as the
    // tracked box), and of the search input around the tracked box.
    int SetAippTemp(const SaliencyBox &box, unsigned int frameWidth, unsigned int frameHeight);
    int SetAippCurr(unsigned int frameWidth, unsigned int frameHeight);
    // Best cell of the last run's outputs, in frame pixels.
    int PostProcess(unsigned int frameWidth, unsigned int frameHeight, SaliencyResult &result);

    const SaliencyAippPara &AippTemp() const { return mAippTemp; }
    const SaliencyAippPara &AippCurr() const { return mAippCurr; }
    const SaliencyBox &Box() const { return mBox; }

private:
    friend struct SaliencyTrackerTestAccess;

    enum : int { kCurrent = 0, kTemplate = 1, kInputCount = 2, kOutputCount = 2 };

    bool FrameFits(const TrackerInput &input);
    bool SearchFits(const TrackerInput &input);
    bool CopyFrame(const char *operation, int index, const TrackerInput &input);
    bool CopyAippPara(const char *operation, int index, const SaliencyAippPara &para);
    int CreateBuffers();

    const char *mModelName = "FearModel";
    AiModelManagerProxy *mProxy = nullptr;
    ZEPH_ModelManager *mModelManager = nullptr;
    ZEPH_ModelTensorInfo *mTensorInfo = nullptr;
    ZEPH_TensorBuffer *mInputImage[kInputCount] = {nullptr, nullptr};
    ZEPH_TensorBuffer *mOutputTensor[kOutputCount] = {nullptr, nullptr};
    ZEPH_TensorAippPara *mAippPara[kInputCount] = {nullptr, nullptr};
    SaliencyAippPara mAippTemp;
    SaliencyAippPara mAippCurr;
    float *mOutputs[kOutputCount] = {nullptr, nullptr};
    int32_t mOutputNum = 0;
    SaliencyBox mBox = {0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
    FailureRun mRunFailures;
    FailureRun mRefusedFrames;
    FailureRun mRefusedSearches;
    FailureRun mCopyFailures;
    bool mInited = false;
    bool mHasLast = false;
    SaliencyBox mLastBox = {0.0F, 0.0F, 0.0F, 0.0F, 0.0F};
};

} // namespace Tracking

#endif // AI_SALIENCY_TRACKER_H
