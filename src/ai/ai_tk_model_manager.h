// The two networks of the Siamese tracker on the inference service: the init
// model turns the template crop into template features, the update model
// takes those features and the search crop and gives the classification and
// regression maps.
#ifndef AI_AI_TK_MODEL_MANAGER_H
#define AI_AI_TK_MODEL_MANAGER_H

#include <cstdint>

#include "inference/ai_model_manager_proxy.h"

namespace Tracking {

class AiTkModelManager {
public:
    // The names and paths are borrowed and must outlive the manager.
    AiTkModelManager(const char *initModelName, const char *initModelPath, const char *updateModelName,
                     const char *updateModelPath);
    virtual ~AiTkModelManager();
    AiTkModelManager(const AiTkModelManager &) = delete;
    AiTkModelManager &operator=(const AiTkModelManager &) = delete;

    int Create();
    int LoadModel(const char *modelName, const char *modelPath, ZEPH_ModelManager *&manager);
    int LoadInitModel(const char *modelName, const char *modelPath);
    int LoadUpdateModel(const char *modelName, const char *modelPath);
    // The stored init model name (by pointer) runs the init model, any other
    // pointer the update model on the latest template features.
    int RunModel(const char *modelName, float *inputData);
    // Update model output 0 (classification) or 1 (regression).
    float *GetOutputTensorBuffer(int index);
    void FreeInitModel();
    void FreeUpdateModel();
    void Destroy();

private:
    struct LoadMessages {
        const char *load;
        const char *inputs;
        const char *outputs;
    };
    // Values each input and output must hold, 0 for any.
    struct TensorValues {
        const int64_t *inputs;
        const int64_t *outputs;
    };
    int LoadWithTensors(const char *modelName, const char *modelPath, const LoadMessages &messages,
                        const TensorValues &values, ZEPH_ModelManager *&manager, ZEPH_ModelTensorInfo *&info,
                        ZEPH_TensorBuffer **&inputs, ZEPH_TensorBuffer **&outputs, int count);
    // Copies sourceBytes into the tensor's data; when the tensor holds
    // another size only the smaller is copied, and the copy fails.
    int CopyInput(ZEPH_TensorBuffer *tensor, void *data, const float *source, int64_t sourceBytes, int line);
    void FreeModel(ZEPH_ModelManager *&manager, ZEPH_ModelTensorInfo *&info, ZEPH_TensorBuffer **&inputs,
                   ZEPH_TensorBuffer **&outputs, int count);

    AiModelManagerProxy *mProxy = nullptr;
    const char *mInitModelName = nullptr;
    const char *mInitModelPath = nullptr;
    const char *mUpdateModelName = nullptr;
    const char *mUpdateModelPath = nullptr;
    void *mListener = nullptr;
    float *mTemplateFeature = nullptr;
    ZEPH_ModelManager *mInitModelManager = nullptr;
    ZEPH_ModelTensorInfo *mInitTensorInfo = nullptr;
    ZEPH_TensorBuffer **mInitInputTensor = nullptr;
    ZEPH_TensorBuffer **mInitOutputTensor = nullptr;
    ZEPH_ModelManager *mUpdateModelManager = nullptr;
    ZEPH_ModelTensorInfo *mUpdateTensorInfo = nullptr;
    ZEPH_TensorBuffer **mUpdateInputTensor = nullptr;
    ZEPH_TensorBuffer **mUpdateOutputTensor = nullptr;
};

} // namespace Tracking

#endif // AI_AI_TK_MODEL_MANAGER_H
