/*
 * Runs a pair of networks through the inference service proxy, holding for each a manager, its
 * tensor info and two arrays of bound tensors. Create loads the init model, then the update model,
 * and checks that the features given by the first fit the input of the second. RunModel on the
 * init model must succeed first: it leaves a pointer to the features in mTemplateFeature, which
 * later update runs copy into their own input beside the search crop. GetOutputTensorBuffer then
 * exposes the maps of the update run. Freeing goes through the same proxy, so Destroy drops that
 * pointer last, after both models are gone.
 */
#include "ai/ai_tk_model_manager.h"

#include <initializer_list>
#include <new>

#include "ai/ai_model_load.h"
#include "ai/ai_post_process.h"
#include "ai/ai_pre_process.h"
#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// These counts size the tensor arrays and bound the loops over them, so FreeModel must be given
// the same count a model was loaded with.
constexpr int kInitTensors = 1;
constexpr int kUpdateTensors = 2;
constexpr int kRunTimeoutMs = 200;
constexpr int64_t kFloatBytes = 4;

// Values of each bound tensor as the tracker's buffers and decoding hold
// them; 0 for the template features, whose size the init model chooses.
constexpr int64_t kTemplateValues = 3 * kAiTemplateSide * kAiTemplateSide;
// 3 * 198 * 198 = 117612 floats, or 470448 bytes once multiplied by kFloatBytes.
constexpr int64_t kSearchValues = 3 * kAiSearchSide * kAiSearchSide;
constexpr int64_t kInitInputValues[kInitTensors] = {kTemplateValues};
constexpr int64_t kInitOutputValues[kInitTensors] = {0};
// The order is the binding order RunModel relies on: input 0 takes the template features, input 1
// the search crop.
constexpr int64_t kUpdateInputValues[kUpdateTensors] = {0, kSearchValues};
// 5 * 81 = 405 classification values and 4 * 405 = 1620 regression values, the extents the
// post-processing indexes.
constexpr int64_t kUpdateOutputValues[kUpdateTensors] = {kAiCellNum, kAiRegressionNum};
// No tensor of either model comes near; keeps the byte size an int32.
constexpr int64_t kMaxValues = int64_t{1} << 28;

ZEPH_TensorBuffer **NewTensorArray(int count)
{
    // The trailing parentheses set each entry to null. FreeModel depends on that when loading
    // stops before the tensors are made. A failed allocation gives null, which the caller tests.
    return new (std::nothrow) ZEPH_TensorBuffer *[count]();
}

// The number of values of a shape of four positive dimensions; 0 when a
// dimension is not positive or the count is beyond any tensor of ours.
int64_t ShapeValues(const int32_t *shape)
{
    int64_t values = 1;
    for (int axis = 0; axis < 4; ++axis) {
        if (shape[axis] <= 0) {
            return 0;
        }
        // Cannot overflow: values is at most 2^28 before the multiplication and a dimension is
        // below 2^31, so the product stays below 2^59. That is why the limit is tested after each
        // factor and not once at the end.
        values *= shape[axis];
        if (values > kMaxValues) {
            return 0;
        }
    }
    return values;
}

// The shapes lie end to end, four dimensions to a tensor, so tensor 1 starts at element 4. The
// result points into info and must not be used once info is released.
const int32_t *TensorShape(const ZEPH_ModelTensorInfo &info, bool output, int index)
{
    return (output ? info.outputShape : info.inputShape) + 4 * index;
}

const char *TensorKind(bool output)
{
    return output ? "output" : "input";
}

// Whether the tensors that will be bound have the sizes the tracker binds;
// logs the first one that does not.
bool ShapesFit(const char *modelName, const ZEPH_ModelTensorInfo &info, const int64_t *inputValues,
               const int64_t *outputValues, int count)
{
    for (const bool output : {false, true}) {
        for (int index = 0; index < count; ++index) {
            const int32_t *shape = TensorShape(info, output, index);
            const int64_t want = output ? outputValues[index] : inputValues[index];
            const int64_t values = ShapeValues(shape);
            if (values == 0) {
                VO_LOGE("%s %s %d has the unusable shape %d x %d x %d x %d", modelName, TensorKind(output), index,
                        shape[0], shape[1], shape[2], shape[3]);
                return false;
            }
            // A wanted count of 0 accepts whatever usable size the model declares. Otherwise the
            // product is compared, not the layout: 1 x 5 x 9 x 9 and 5 x 9 x 9 x 1 both give the
            // 405 values of output 0.
            if (want != 0 && values != want) {
                VO_LOGE("%s %s %d holds %lld values, the tracker binds %lld", modelName, TensorKind(output), index,
                        static_cast<long long>(values), static_cast<long long>(want));
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Loads nothing; it stores the borrowed strings and fetches the proxy, which no other method sets
// again.
AiTkModelManager::AiTkModelManager(const char *initModelName, const char *initModelPath, const char *updateModelName,
                                   const char *updateModelPath)
    : mProxy(AiModelManagerProxy::GetInstance()), mInitModelName(initModelName), mInitModelPath(initModelPath),
      mUpdateModelName(updateModelName), mUpdateModelPath(updateModelPath)
{
}

AiTkModelManager::~AiTkModelManager()
{
    // Harmless after an explicit Destroy, which leaves each pointer it frees null.
    Destroy();
}

// On failure whatever was already loaded stays in the members, to be released by Destroy or the
// destructor.
int AiTkModelManager::Create()
{
    if (LoadInitModel(mInitModelName, mInitModelPath) != 0 ||
        LoadUpdateModel(mUpdateModelName, mUpdateModelPath) != 0) {
        return -1;
    }
    // The update model takes the init model's features as they come.
    const int64_t features = ShapeValues(mInitTensorInfo->outputShape);
    const int64_t taken = ShapeValues(mUpdateTensorInfo->inputShape);
    // Neither count is 0 here, since ShapesFit has refused unusable shapes. A mismatch is caught
    // once at creation, before any features are copied between the models.
    if (features != taken) {
        VO_LOGE("%s input 0 holds %lld values, %s output 0 gives %lld", mUpdateModelName, static_cast<long long>(taken),
                mInitModelName, static_cast<long long>(features));
        return -1;
    }
    return 0;
}

int AiTkModelManager::LoadModel(const char *modelName, const char *modelPath, ZEPH_ModelManager *&manager)
{
    // Overwriting a held manager would lose the pointer needed to unload it, so a reload must be
    // preceded by FreeInitModel or FreeUpdateModel.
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
    return LoadModelFile(*mProxy, manager, modelName, modelPath, "LoadModel", "memset failed");
}

int AiTkModelManager::LoadInitModel(const char *modelName, const char *modelPath)
{
    static const LoadMessages messages = {"load init model failed", "Create mInitInputTensor failed",
                                          "Create mInitOutputTensor failed"};
    static const TensorValues values = {kInitInputValues, kInitOutputValues};
    return LoadWithTensors(modelName, modelPath, messages, values, mInitModelManager, mInitTensorInfo, mInitInputTensor,
                           mInitOutputTensor, kInitTensors);
}

int AiTkModelManager::LoadUpdateModel(const char *modelName, const char *modelPath)
{
    static const LoadMessages messages = {"load update model failed", "Create Update model input tensor failed",
                                          "Create Update model output tensor failed"};
    static const TensorValues values = {kUpdateInputValues, kUpdateOutputValues};
    return LoadWithTensors(modelName, modelPath, messages, values, mUpdateModelManager, mUpdateTensorInfo,
                           mUpdateInputTensor, mUpdateOutputTensor, kUpdateTensors);
}

// Takes the members by reference and fills them as it goes: manager, info, arrays, then tensors.
// An early return therefore leaves each finished piece where FreeModel can find it.
int AiTkModelManager::LoadWithTensors(const char *modelName, const char *modelPath, const LoadMessages &messages,
                                      const TensorValues &values, ZEPH_ModelManager *&manager,
                                      ZEPH_ModelTensorInfo *&info, ZEPH_TensorBuffer **&inputs,
                                      ZEPH_TensorBuffer **&outputs, int count)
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
    // Copies into the inputs and decoding of the outputs go by these sizes.
    if (!ShapesFit(modelName, *info, values.inputs, values.outputs, count)) {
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
        // A null result is not tested here; the size check below counts it as 0 bytes and fails
        // the load.
        inputs[i] = mProxy->ZEPH_TensorBuffer_create(in[0], in[1], in[2], in[3]);
        outputs[i] = mProxy->ZEPH_TensorBuffer_create(out[0], out[1], out[2], out[3]);
    }
    for (const bool output : {false, true}) {
        for (int index = 0; index < count; ++index) {
            ZEPH_TensorBuffer *tensor = output ? outputs[index] : inputs[index];
            // At least 4 bytes, because the shapes have passed ShapesFit, so a missing tensor with
            // size 0 cannot match.
            const int64_t want = ShapeValues(TensorShape(*info, output, index)) * kFloatBytes;
            const int32_t size = tensor != nullptr ? mProxy->ZEPH_TensorBuffer_getBufferSize(tensor) : 0;
            if (size != want) {
                VO_LOGE("%s %s %d: the service made a buffer of %d bytes, not %lld", modelName, TensorKind(output),
                        index, size, static_cast<long long>(want));
                return -1;
            }
        }
    }
    return 0;
}

// data must be the raw buffer of tensor, whose size bounds the write. The line argument is the
// caller's, so the log tells the copies apart.
int AiTkModelManager::CopyInput(ZEPH_TensorBuffer *tensor, void *data, const float *source, int64_t sourceBytes,
                                int line)
{
    // Never more than the smaller of the two: the source is one of the
    // tracker's fixed arrays or the other model's tensor.
    const int32_t size = mProxy->ZEPH_TensorBuffer_getBufferSize(tensor);
    // A negative size would turn into a huge unsigned bound in the casts below.
    if (size <= 0) {
        VO_LOGE("%s(%d), memcopy  error", "RunModel", line);
        return -1;
    }
    const int64_t bytes = size < sourceBytes ? size : sourceBytes;
    // With a 400-byte tensor and a 600-byte source, 400 bytes are copied and the result is still
    // -1.
    if (memcpy_s(data, static_cast<rsize_t>(size), source, static_cast<rsize_t>(bytes)) != 0 || sourceBytes != size) {
        VO_LOGE("%s(%d), memcopy  error", "RunModel", line);
        return -1;
    }
    return 0;
}

int AiTkModelManager::RunModel(const char *modelName, float *inputData)
{
    // Compares addresses, not text: an equal string stored elsewhere selects the update model.
    if (modelName == mInitModelName) {
        void *input = nullptr;
        if (mProxy != nullptr && mInitInputTensor != nullptr) {
            input = mProxy->ZEPH_TensorBuffer_getRawBuffer(mInitInputTensor[0]);
        }
        if (input == nullptr) {
            VO_LOGE("Init inputBuffer is nullptr");
            return -1;
        }
        CopyInput(mInitInputTensor[0], input, inputData, kTemplateValues * kFloatBytes, __LINE__);
        if (mProxy->ZEPH_ModelManager_runModel(mInitModelManager, mInitInputTensor, kInitTensors, mInitOutputTensor,
                                               kInitTensors, kRunTimeoutMs, modelName) != 0) {
            VO_LOGE("Run init model failed");
            return -1;
        }
        // Borrowed from the init output tensor and set after a successful run, so a non-null value
        // means there are features to search with.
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
    // Without the features of a successful init run there is nothing to
    // search for: the update model would score whatever its input held.
    if (mTemplateFeature == nullptr) {
        VO_LOGE("Update model has no template features: no init run succeeded");
        return -1;
    }
    // The template features live in the init model's output tensor.
    const int64_t featureBytes = mProxy->ZEPH_TensorBuffer_getBufferSize(mInitOutputTensor[0]);
    CopyInput(mUpdateInputTensor[0], features, mTemplateFeature, featureBytes, __LINE__);
    CopyInput(mUpdateInputTensor[1], search, inputData, kSearchValues * kFloatBytes, __LINE__);
    if (mProxy->ZEPH_ModelManager_runModel(mUpdateModelManager, mUpdateInputTensor, kUpdateTensors, mUpdateOutputTensor,
                                           kUpdateTensors, kRunTimeoutMs, modelName) != 0) {
        VO_LOGE("Run Update model failed");
        return -1;
    }
    return 0;
}

// The pointer is writable because the post-processing decodes the regression in place. It must not
// be kept past FreeUpdateModel or Destroy.
float *AiTkModelManager::GetOutputTensorBuffer(int index)
{
    if (mProxy == nullptr || mUpdateOutputTensor == nullptr || index < 0 || index >= kUpdateTensors) {
        return nullptr;
    }
    return static_cast<float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mUpdateOutputTensor[index]));
}

// Accepts any state from nothing loaded to fully loaded and nulls what it frees, so a second call
// does nothing.
void AiTkModelManager::FreeModel(ZEPH_ModelManager *&manager, ZEPH_ModelTensorInfo *&info, ZEPH_TensorBuffer **&inputs,
                                 ZEPH_TensorBuffer **&outputs, int count)
{
    if (mProxy != nullptr) {
        if (info != nullptr) {
            mProxy->ZEPH_ModelManager_releaseModelTensorInfo(info);
            info = nullptr;
        }
        if (manager != nullptr) {
            // The model is unloaded while its manager still exists, then the manager is destroyed.
            mProxy->ZEPH_ModelManager_unloadModel(manager);
            mProxy->ZEPH_ModelManager_destroy(manager);
            manager = nullptr;
        }
        for (int i = 0; i < count; ++i) {
            for (ZEPH_TensorBuffer **tensors : {inputs, outputs}) {
                // The array is null if loading stopped before it was allocated, the entry if its
                // tensor was not made.
                if (tensors != nullptr && tensors[i] != nullptr) {
                    mProxy->ZEPH_TensorBuffer_destroy(tensors[i]);
                    tensors[i] = nullptr;
                }
            }
        }
    }
    // The arrays come from new[] here and not from the service, so they are deleted even without a
    // proxy; deleting null does nothing.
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
    // Must follow both frees, since FreeModel skips every service release without a proxy. From
    // here on LoadModel refuses, so a new manager object is needed to load again.
    mProxy = nullptr;
    mTemplateFeature = nullptr;
    mListener = nullptr;
}

} // namespace Tracking
