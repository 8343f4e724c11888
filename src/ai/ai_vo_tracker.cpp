// AiVoTracker: the shared instance, creation of its stages and the per-frame
// Init and Update.
#include "ai/ai_vo_tracker.h"

#include <new>

#include "device_dir.h"
#include "kcf/tracker_singleton.h"
#include "safe_c.h"
#include "utils/ai_tk_utils.h"
#include "utils/zeroed_buffer.h"
#include "vo_log.h"

namespace Tracking {
namespace {
TrackerSingleton<AiVoTracker> g_aiVoTracker("failed to new g_aiVoTracker");

constexpr int32_t kTemplateInputSize = 3 * kAiTemplateSide * kAiTemplateSide;
constexpr int32_t kSearchInputSize = 3 * kAiSearchSide * kAiSearchSide;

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

    // The model manager comes with the inference service; until then the
    // tracker cannot be created.
    VO_LOGE("create AiTkModelManager failed!");
    return -1;
}

int AiVoTracker::CreateStages()
{
    AiPreProcess *pre = new (std::nothrow) AiPreProcess();
    if (pre == nullptr) {
        VO_LOGE("Create Ai preprocess failed!");
        return -1;
    }
    mAiPreProcess.reset(pre);
    if (mAiPreProcess->Create() != 0) {
        VO_LOGE("Create Ai preprocess failed!");
        mAiPreProcess->Destroy();
        mAiPreProcess.reset();
        return -1;
    }

    AiPostProcess *post = new (std::nothrow) AiPostProcess();
    if (post == nullptr) {
        VO_LOGE("Create Ai postprocess failed!");
        return -1;
    }
    mAiPostProcess.reset(post);
    if (mAiPostProcess->Create() != 0) {
        VO_LOGE("Create Ai postprocess failed!");
        mAiPostProcess->Destroy();
        mAiPostProcess.reset();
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
    mAiTkModelManager.reset();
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

bool AiVoTracker::FrameUnusable(const TrackerInput &input) const
{
    if (input.width > kAiMaxFrameSide || input.height > kAiMaxFrameSide) {
        VO_LOGE("input yuv width = %d, height = %d, larger than the maximum preset width and height", input.width,
                input.height);
        return true;
    }
    // Any other angle would leave the previous frame in the rotation buffer
    // and map the box back with the wrong turn.
    if (!SupportedAngle(input.rotateAngle)) {
        VO_LOGE("input rotate angle = %d, not a multiple of 90 degrees", input.rotateAngle);
        return true;
    }
    // Without its stages (Create failed or Destroy ran) there is nothing to run.
    return mAiTkModelManager == nullptr || mAiPreProcess == nullptr || mAiPostProcess == nullptr ||
           mTemplateInput == nullptr || mSearchInput == nullptr;
}

float AiVoTracker::Init(TrackerInput input, TKRect &box)
{
    if (FrameUnusable(input)) {
        return 0.0F;
    }
    mParamTrans.isTemplate = true;
    mAiPreProcess->PreProcessCore(input, box, mParamTrans, mTemplateInput);
    if (RunModel(mInitModelName, mTemplateInput) != 0) {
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
    if (RunModel(mUpdateModelName, mSearchInput) != 0) {
        VO_LOGE("Run update model failed");
        return 0.0F;
    }
    const float *classification = nullptr;
    float *regression = nullptr;
    if (classification == nullptr || regression == nullptr) {
        VO_LOGE("GetOutputTensorBuffer failed");
        return 0.0F;
    }
    mAiPostProcess->PostProcessCore(classification, regression, box, mScore, mParamTrans);
    return mScore;
}

int AiVoTracker::RunModel(const char *, float *)
{
    return -1;
}

float AiVoTracker::InitThenUpdate(TrackerInput input, TKRect &box)
{
    Update(input, box);
    return mScore;
}

} // namespace Tracking
