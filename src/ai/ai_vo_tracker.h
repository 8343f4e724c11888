// Siamese network tracker on the device's inference service: Init crops a
// 127 x 127 template around the target and runs the init model; every Update
// crops a 198 x 198 search region around the previous box, runs the update
// model and decodes the new box and a confidence.
#ifndef AI_AI_VO_TRACKER_H
#define AI_AI_VO_TRACKER_H

#include <memory>

#include "ai/ai_post_process.h"
#include "ai/ai_pre_process.h"
#include "tracker/tracker_common.h"
#include "utils/failure_run.h"

namespace Tracking {

class AiTkModelManager;

class AiVoTracker : public TrackerBase {
public:
    AiVoTracker();
    ~AiVoTracker() override;
    AiVoTracker(const AiVoTracker &) = delete;
    AiVoTracker &operator=(const AiVoTracker &) = delete;

    // Process-wide instance shared by the states, reference counted; null when
    // it cannot be created (for instance when the models do not load).
    static AiVoTracker *GetInstance();
    static void DestroyInstance();
    static int InstanceRefCount();

    int Create() override;
    void Destroy() override;
    // The box is in the unrotated frame. Init reads it; Update centres its
    // search on it and writes the new box.
    float Init(TrackerInput input, TKRect &box) override;
    float InitThenUpdate(TrackerInput input, TKRect &box) override;
    float Update(TrackerInput input, TKRect &box) override;

    // Stages of one Update, for the benchmark that times them one by one.
    AiTkModelManager *ModelManager() const { return mAiTkModelManager.get(); }
    AiPreProcess *PreProcess() const { return mAiPreProcess.get(); }
    AiPostProcess *PostProcess() const { return mAiPostProcess.get(); }
    float *SearchInput() const { return mSearchInput; }
    const char *UpdateModelName() const { return mUpdateModelName; }
    const AiParamTrans &ParamTrans() const { return mParamTrans; }

private:
    static constexpr int kModelPathMax = 512;

    // Logs and answers true for a frame the tracker cannot take.
    bool FrameUnusable(const TrackerInput &input);

    const char *mInitModelName = "InitModel";
    const char *mUpdateModelName = "UpdateModel";
    // The model files in the device directory ("/chip_prod/etc/camera/VoTracking"
    // on the device), resolved when the tracker is made.
    const char *mInitModelPath = mInitModelPathBuffer;
    const char *mUpdateModelPath = mUpdateModelPathBuffer;
    float mScore = 0.0F;
    float *mTemplateInput = nullptr;
    float *mSearchInput = nullptr;
    AiParamTrans mParamTrans;
    std::shared_ptr<AiTkModelManager> mAiTkModelManager;
    std::shared_ptr<AiPreProcess> mAiPreProcess;
    std::shared_ptr<AiPostProcess> mAiPostProcess;
    char mInitModelPathBuffer[kModelPathMax] = {};
    char mUpdateModelPathBuffer[kModelPathMax] = {};
    FailureRun mOversizeFrames;
    FailureRun mRefusedAngles;
};

} // namespace Tracking

#endif // AI_AI_VO_TRACKER_H
