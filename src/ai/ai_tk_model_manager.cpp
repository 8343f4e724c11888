#include "ai/ai_tk_model_manager.h"

#include <initializer_list>
#include <new>

#include "ai/ai_model_load.h"
#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

constexpr int kInitTensors = 1;
constexpr int kUpdateTensors = 2;
constexpr int kRunTimeoutMs = 200;

ZEPH_TensorBuffer **NewTensorArray(int count)
{
    return new (std::nothrow) ZEPH_TensorBuffer *[count]();
}

} // namespace

AiTkModelManager::AiTkModelManager(const char *initModelName, const char *initModelPath, const char *updateModelName,
                                   const char *updateModelPath)
    : mProxy(AiModelManagerProxy::GetInstance()), mInitModelName(initModelName), mInitModelPath(initModelPath),
      mUpdateModelName(updateModelName), mUpdateModelPath(updateModelPath)
{
}

AiTkModelManager::~AiTkModelManager()
{
    Destroy();
}

int AiTkModelManager::Create()
{
    if (LoadInitModel(mInitModelName, mInitModelPath) != 0 ||
        LoadUpdateModel(mUpdateModelName, mUpdateModelPath) != 0) {
        return -1;
    }
    return 0;
}

int AiTkModelManager::LoadModel(const char *modelName, const char *modelPath, ZEPH_ModelManager *&manager)
{
    if (manager != nullptr) {
        VO_LOGE("Init model exist already");
        return -1;
    }
    // Without the service (or after Destroy) there is nothing to load on.
    if (mProxy == nullptr) {
        VO_LOGE("AiModelManagerProxy is nullptr");
        return -1;
    }
    manager = mProxy->ZEPH_ModelManager_create(mListener);
    if (manager == nullptr) {
        VO_LOGE("Create Init model manager failed");
        return -1;
    }
    return LoadModelFile(*mProxy, manager, modelName, modelPath, "LoadModel");
}

int AiTkModelManager::LoadInitModel(const char *modelName, const char *modelPath)
{
    static const LoadMessages messages = {"load init model failed", "Create mInitInputTensor failed",
                                          "Create mInitOutputTensor failed"};
    return LoadWithTensors(modelName, modelPath, messages, mInitModelManager, mInitTensorInfo, mInitInputTensor,
                           mInitOutputTensor, kInitTensors);
}

int AiTkModelManager::LoadUpdateModel(const char *modelName, const char *modelPath)
{
    static const LoadMessages messages = {"load update model failed", "Create Update model input tensor failed",
                                          "Create Update model output tensor failed"};
    return LoadWithTensors(modelName, modelPath, messages, mUpdateModelManager, mUpdateTensorInfo, mUpdateInputTensor,
                           mUpdateOutputTensor, kUpdateTensors);
}

int AiTkModelManager::LoadWithTensors(const char *modelName, const char *modelPath, const LoadMessages &messages,
                                      ZEPH_ModelManager *&manager, ZEPH_ModelTensorInfo *&info,
                                      ZEPH_TensorBuffer **&inputs, ZEPH_TensorBuffer **&outputs, int count)
{
    if (LoadModel(modelName, modelPath, manager) != 0) {
        VO_LOGE("%s", messages.load);
        return -1;
    }
    info = mProxy->ZEPH_ModelManager_getModelTensorInfo(manager, modelName);
    // The shapes read below must be there.
    if (info == nullptr || info->inputCount < count || info->outputCount < count) {
        VO_LOGE("ZEPH_ModelManager_getModelTensorInfo (%s) failed!", modelName);
        return -1;
    }
    inputs = NewTensorArray(count);
    if (inputs == nullptr) {
        VO_LOGE("%s", messages.inputs);
        return -1;
    }
    outputs = NewTensorArray(count);
    if (outputs == nullptr) {
        VO_LOGE("%s", messages.outputs);
        return -1;
    }
    // Input 0, output 0, input 1, output 1, each from its own shape.
    for (int i = 0; i < count; ++i) {
        const int32_t *in = info->inputShape + 4 * i;
        const int32_t *out = info->outputShape + 4 * i;
        inputs[i] = mProxy->ZEPH_TensorBuffer_create(in[0], in[1], in[2], in[3]);
        outputs[i] = mProxy->ZEPH_TensorBuffer_create(out[0], out[1], out[2], out[3]);
    }
    return 0;
}

int AiTkModelManager::CopyInput(ZEPH_TensorBuffer *tensor, void *data, const float *source, int line)
{
    int32_t size = mProxy->ZEPH_TensorBuffer_getBufferSize(tensor);
    if (size <= 0 || memcpy_s(data, size, source, size) != 0) {
        VO_LOGE("%s(%d), memcopy  error", "RunModel", line);
        return -1;
    }
    return 0;
}

int AiTkModelManager::RunModel(const char *modelName, float *inputData)
{
    if (modelName == mInitModelName) {
        void *input = nullptr;
        if (mProxy != nullptr && mInitInputTensor != nullptr) {
            input = mProxy->ZEPH_TensorBuffer_getRawBuffer(mInitInputTensor[0]);
        }
        if (input == nullptr) {
            VO_LOGE("Init inputBuffer is nullptr");
            return -1;
        }
        CopyInput(mInitInputTensor[0], input, inputData, __LINE__);
        if (mProxy->ZEPH_ModelManager_runModel(mInitModelManager, mInitInputTensor, kInitTensors, mInitOutputTensor,
                                               kInitTensors, kRunTimeoutMs, modelName) != 0) {
            VO_LOGE("Run init model failed");
            return -1;
        }
        mTemplateFeature = static_cast<float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mInitOutputTensor[0]));
        return 0;
    }

    void *features = nullptr;
    void *search = nullptr;
    if (mProxy != nullptr && mUpdateInputTensor != nullptr) {
        features = mProxy->ZEPH_TensorBuffer_getRawBuffer(mUpdateInputTensor[0]);
        search = mProxy->ZEPH_TensorBuffer_getRawBuffer(mUpdateInputTensor[1]);
    }
    if (features == nullptr || search == nullptr) {
        VO_LOGE("Update inputBuffer is nullptr");
        return -1;
    }
    // The template features are the init model's output; a pair of models
    // that disagree on their size must not make the copy read past them.
    const float *templateFeature = mTemplateFeature;
    if (templateFeature != nullptr && mProxy->ZEPH_TensorBuffer_getBufferSize(mInitOutputTensor[0]) !=
                                          mProxy->ZEPH_TensorBuffer_getBufferSize(mUpdateInputTensor[0])) {
        templateFeature = nullptr;
    }
    CopyInput(mUpdateInputTensor[0], features, templateFeature, __LINE__);
    CopyInput(mUpdateInputTensor[1], search, inputData, __LINE__);
    if (mProxy->ZEPH_ModelManager_runModel(mUpdateModelManager, mUpdateInputTensor, kUpdateTensors, mUpdateOutputTensor,
                                           kUpdateTensors, kRunTimeoutMs, modelName) != 0) {
        VO_LOGE("Run Update model failed");
        return -1;
    }
    return 0;
}

float *AiTkModelManager::GetOutputTensorBuffer(int index)
{
    if (mProxy == nullptr || mUpdateOutputTensor == nullptr || index < 0 || index >= kUpdateTensors) {
        return nullptr;
    }
    return static_cast<float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mUpdateOutputTensor[index]));
}

void AiTkModelManager::FreeModel(ZEPH_ModelManager *&manager, ZEPH_ModelTensorInfo *&info, ZEPH_TensorBuffer **&inputs,
                                 ZEPH_TensorBuffer **&outputs, int count)
{
    if (mProxy != nullptr) {
        if (info != nullptr) {
            mProxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
            info = nullptr;
        }
        if (manager != nullptr) {
            mProxy->ZEPH_ModelManager_unloadModel(manager);
            mProxy->ZEPH_ModelManager_destroy(manager);
            manager = nullptr;
        }
        for (int i = 0; i < count; ++i) {
            for (ZEPH_TensorBuffer **tensors : {inputs, outputs}) {
                if (tensors != nullptr && tensors[i] != nullptr) {
                    mProxy->ZEPH_TensorBuffer_destroy(tensors[i]);
                    tensors[i] = nullptr;
                }
            }
        }
    }
    delete[] inputs;
    inputs = nullptr;
    delete[] outputs;
    outputs = nullptr;
}

void AiTkModelManager::FreeInitModel()
{
    FreeModel(mInitModelManager, mInitTensorInfo, mInitInputTensor, mInitOutputTensor, kInitTensors);
    // The features lived in the init output tensor.
    mTemplateFeature = nullptr;
}

void AiTkModelManager::FreeUpdateModel()
{
    FreeModel(mUpdateModelManager, mUpdateTensorInfo, mUpdateInputTensor, mUpdateOutputTensor, kUpdateTensors);
}

void AiTkModelManager::Destroy()
{
    FreeInitModel();
    FreeUpdateModel();
    mProxy = nullptr;
    mTemplateFeature = nullptr;
    mListener = nullptr;
}

} // namespace Tracking
