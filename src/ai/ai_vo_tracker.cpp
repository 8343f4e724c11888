// AiVoTracker: the shared instance, creation of its stages and the per-frame
// Init and Update.
#include "ai/ai_vo_tracker.h"

#include <new>

#include "ai/ai_tk_model_manager.h"
#include "device_dir.h"
#include "safe_c.h"
#include "tracker/tracker_singleton.h"
#include "utils/ai_tk_utils.h"
#include "utils/zeroed_buffer.h"
#include "vo_log.h"

namespace Tracking {
namespace {
TrackerSingleton<AiVoTracker> g_aiVoTracker("failed to new g_aiVoTracker");

constexpr int32_t kTemplateInputSize = 3 * kAiTemplateSide * kAiTemplateSide;
constexpr int32_t kSearchInputSize = 3 * kAiSearchSide * kAiSearchSide;

// Makes a pre- or post-processor and creates it; on failure it is destroyed
// and dropped.
template <typename T> bool MakeStage(std::shared_ptr<T> &stage, const char *failure)
{
    T *made = new (std::nothrow) T();
    if (made == nullptr) {
        VO_LOGE("%s", failure);
        return false;
    }
    stage.reset(made);
    if (stage->Create() != 0) {
        VO_LOGE("%s", failure);
        stage->Destroy();
        stage.reset();
        return false;
    }
    return true;
}

bool SupportedAngle(int32_t angle)
{
    return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}
} // namespace

AiVoTracker *AiVoTracker::GetInstance()
{
    return g_aiVoTracker.Acquire();
}

void AiVoTracker::DestroyInstance()
{
    g_aiVoTracker.Release();
}

int AiVoTracker::InstanceRefCount()
{
    return g_aiVoTracker.RefCount();
}

AiVoTracker::AiVoTracker()
{
    if (memset_s(&mParamTrans, sizeof(mParamTrans), 0, sizeof(mParamTrans)) != 0) {
        VO_LOGE("%s(%d), memset  error", "AiVoTracker", __LINE__);
    }
    // A path that does not fit stays empty, and the model load fails on it.
    if (!Platform::DevicePath("SiamDW_127.om", mInitModelPathBuffer, sizeof(mInitModelPathBuffer))) {
        mInitModelPathBuffer[0] = '\0';
    }
    if (!Platform::DevicePath("SiamDW_198.om", mUpdateModelPathBuffer, sizeof(mUpdateModelPathBuffer))) {
        mUpdateModelPathBuffer[0] = '\0';
    }
}

AiVoTracker::~AiVoTracker()
{
    Destroy();
}

int AiVoTracker::Create()
{
    // A second Create must not leak what the first one took.
    Destroy();

    AiTkModelManager *manager =
        new (std::nothrow) AiTkModelManager(mInitModelName, mInitModelPath, mUpdateModelName, mUpdateModelPath);
    if (manager == nullptr) {
        VO_LOGE("create AiTkModelManager failed!");
        return -1;
    }
    mAiTkModelManager.reset(manager);
    if (mAiTkModelManager->Create() != 0) {
        // The manager has said which model failed and why.
        VO_LOGE("create AiTkModelManager failed!");
        mAiTkModelManager->Destroy();
        mAiTkModelManager.reset();
        return -1;
    }

    if (!MakeStage(mAiPreProcess, "Create Ai preprocess failed!") ||
        !MakeStage(mAiPostProcess, "Create Ai postprocess failed!")) {
        return -1;
    }

    mTemplateInput = NewZeroedBuffer<float>(kTemplateInputSize);
    mSearchInput = NewZeroedBuffer<float>(kSearchInputSize);
    if (mTemplateInput == nullptr || mSearchInput == nullptr) {
        return -1;
    }
    return 0;
}

void AiVoTracker::Destroy()
{
    if (mAiTkModelManager) {
        mAiTkModelManager->Destroy();
        mAiTkModelManager.reset();
    }
    if (mAiPreProcess) {
        mAiPreProcess->Destroy();
        mAiPreProcess.reset();
    }
    if (mAiPostProcess) {
        mAiPostProcess->Destroy();
        mAiPostProcess.reset();
    }
    DeleteBuffer(mTemplateInput);
    DeleteBuffer(mSearchInput);
}

bool AiVoTracker::FrameUnusable(const TrackerInput &input)
{
    // A host keeps its stream's size and turn: each refusal is told once for
    // the run of frames it lasts.
    if (input.width > kAiMaxFrameSide || input.height > kAiMaxFrameSide) {
        const int size =
            static_cast<int>((static_cast<uint32_t>(input.width) << 16) ^ static_cast<uint32_t>(input.height));
        if (mOversizeFrames.Failed(size)) {
            VO_LOGE("input yuv width = %d, height = %d, larger than the maximum preset width and height", input.width,
                    input.height);
        }
        return true;
    }
    // Any other angle would leave the previous frame in the rotation buffer
    // and map the box back with the wrong turn.
    if (!SupportedAngle(input.rotateAngle)) {
        if (mRefusedAngles.Failed(input.rotateAngle)) {
            VO_LOGE("input rotate angle = %d, not a multiple of 90 degrees", input.rotateAngle);
        }
        return true;
    }
    mOversizeFrames.Cleared();
    mRefusedAngles.Cleared();
    // Without its stages (Create failed or Destroy ran) there is nothing to run.
    return mAiTkModelManager == nullptr || mAiPreProcess == nullptr || mAiPostProcess == nullptr ||
           mTemplateInput == nullptr || mSearchInput == nullptr;
}

float AiVoTracker::Init(TrackerInput input, TKRect &box)
{
    if (FrameUnusable(input)) {
        return 0.0F;
    }
    // A box without size has no template to learn; the previous one stays.
    if (box.width <= 0 || box.height <= 0) {
        VO_LOGE("AiVoTracker::Init, invalid box[%d, %d, %d, %d]", box.x, box.y, box.width, box.height);
        return 0.0F;
    }
    mParamTrans.isTemplate = true;
    mAiPreProcess->PreProcessCore(input, box, mParamTrans, mTemplateInput);
    if (mAiTkModelManager->RunModel(mInitModelName, mTemplateInput) != 0) {
        VO_LOGE("Run init model failed");
        return 0.0F;
    }
    mScore = 1.0F;
    return mScore;
}

float AiVoTracker::Update(TrackerInput input, TKRect &box)
{
    if (FrameUnusable(input)) {
        return 0.0F;
    }
    mParamTrans.isTemplate = false;
    mAiPreProcess->PreProcessCore(input, box, mParamTrans, mSearchInput);
    if (mAiTkModelManager->RunModel(mUpdateModelName, mSearchInput) != 0) {
        VO_LOGE("Run update model failed");
        return 0.0F;
    }
    const float *classification = mAiTkModelManager->GetOutputTensorBuffer(0);
    float *regression = mAiTkModelManager->GetOutputTensorBuffer(1);
    if (classification == nullptr || regression == nullptr) {
        VO_LOGE("GetOutputTensorBuffer failed");
        return 0.0F;
    }
    mAiPostProcess->PostProcessCore(classification, regression, box, mScore, mParamTrans);
    return mScore;
}

float AiVoTracker::InitThenUpdate(TrackerInput input, TKRect &box)
{
    // A failed update is no match, whatever the last good one scored.
    return Update(input, box);
}

} // namespace Tracking
