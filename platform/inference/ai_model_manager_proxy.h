// The device's neural-network inference service as the library sees it: one
// process-wide proxy and opaque handles with paired create and destroy
// operations. Host builds link a stand-in that runs ONNX models; a device
// build links the device's own service behind the same declarations.
#ifndef PLATFORM_INFERENCE_AI_MODEL_MANAGER_PROXY_H
#define PLATFORM_INFERENCE_AI_MODEL_MANAGER_PROXY_H

#include <cstddef>
#include <cstdint>

#define VOTRACKING_INFERENCE_API __attribute__((visibility("default")))

struct ZEPH_ModelManager;
struct ZEPH_TensorBuffer;
struct ZEPH_TensorAippPara;

// What a loaded model takes and gives: four int32 (n, c, h, w) per tensor.
struct ZEPH_ModelTensorInfo {
    int32_t inputCount;
    int32_t outputCount;
    const int32_t *inputShape;
    const int32_t *outputShape;
};

// One model to load. The library fills name and path and sets the rest to
// the fixed values the service expects.
struct ZEPH_ModelDescription {
    const char *name;      // 0
    const char *path;      // 8
    uint8_t flag0;         // 16
    const char *reserved0; // 24, empty string
    const char *reserved1; // 32, empty string
    uint8_t flag1;         // 40
    const char *reserved2; // 48, empty string
    int32_t param0;        // 56, 1
    int32_t param1;        // 60, 3
    int32_t param2;        // 64, 1
    uint8_t tail[4];       // 68, zero
};

static_assert(sizeof(ZEPH_ModelDescription) == 72, "model description is 72 bytes");
static_assert(offsetof(ZEPH_ModelDescription, name) == 0, "name at 0");
static_assert(offsetof(ZEPH_ModelDescription, path) == 8, "path at 8");
static_assert(offsetof(ZEPH_ModelDescription, flag0) == 16, "flag0 at 16");
static_assert(offsetof(ZEPH_ModelDescription, reserved0) == 24, "reserved0 at 24");
static_assert(offsetof(ZEPH_ModelDescription, reserved1) == 32, "reserved1 at 32");
static_assert(offsetof(ZEPH_ModelDescription, flag1) == 40, "flag1 at 40");
static_assert(offsetof(ZEPH_ModelDescription, reserved2) == 48, "reserved2 at 48");
static_assert(offsetof(ZEPH_ModelDescription, param0) == 56, "param0 at 56");
static_assert(offsetof(ZEPH_ModelDescription, param1) == 60, "param1 at 60");
static_assert(offsetof(ZEPH_ModelDescription, param2) == 64, "param2 at 64");
static_assert(offsetof(ZEPH_ModelDescription, tail) == 68, "tail at 68");

// Size of one pre-processing parameter block.
constexpr size_t kZephAippParaSize = 160;
// The image input every image buffer holds: one NV21 frame of this side.
constexpr int32_t kZephImageSide = 768;

class VOTRACKING_INFERENCE_API AiModelManagerProxy {
public:
    // The process-wide proxy, or null when the service is unavailable.
    static AiModelManagerProxy *GetInstance();

    ZEPH_ModelManager *ZEPH_ModelManager_create(void *listener);
    // Negative on failure.
    int ZEPH_ModelManager_loadFromModelDescriptions(ZEPH_ModelManager *manager,
                                                    const ZEPH_ModelDescription *descriptions, int count);
    // Null on failure; released with ZEPH_ModelManager_releaseModelTensorInfo.
    ZEPH_ModelTensorInfo *ZEPH_ModelManager_getModelTensorInfo(ZEPH_ModelManager *manager, const char *modelName);
    void ZEPH_ModelManager_releaseModelTensorInfo(ZEPH_ModelTensorInfo *info);
    int ZEPH_ModelManager_unloadModel(ZEPH_ModelManager *manager);
    void ZEPH_ModelManager_destroy(ZEPH_ModelManager *manager);

    // Float storage for one tensor of shape (n, c, h, w); null on failure.
    ZEPH_TensorBuffer *ZEPH_TensorBuffer_create(int32_t n, int32_t c, int32_t h, int32_t w);
    void *ZEPH_TensorBuffer_getRawBuffer(ZEPH_TensorBuffer *buffer);
    int32_t ZEPH_TensorBuffer_getBufferSize(ZEPH_TensorBuffer *buffer);
    // Destroys tensor and image buffers alike.
    void ZEPH_TensorBuffer_destroy(ZEPH_TensorBuffer *buffer);

    // Storage for one NV21 frame of width x height (the library asks for
    // 1, 768, 768, format 0); filled through ZEPH_TensorBuffer_getRawBuffer.
    ZEPH_TensorBuffer *ZEPH_ImageBuffer_create(int32_t batch, int32_t width, int32_t height, int32_t format);

    // One pre-processing parameter block of kZephAippParaSize bytes.
    ZEPH_TensorAippPara *ZEPH_TensorAipp_create(int32_t batch);
    void *ZEPH_TensorAipp_getRawBuffer(ZEPH_TensorAippPara *para);
    void ZEPH_TensorAipp_destroy(ZEPH_TensorAippPara *para);

    // 0 on success, outputs filled.
    int ZEPH_ModelManager_runModel(ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[], int inputCount,
                                   ZEPH_TensorBuffer *outputs[], int outputCount, int timeoutMs, const char *modelName);
    // Each image input is first prepared as its parameter block (same order)
    // describes; 0 on success, outputs filled.
    int ZEPH_ModelManager_runAippModel(ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                                       ZEPH_TensorAippPara *paras[], int inputCount, ZEPH_TensorBuffer *outputs[],
                                       int outputCount, int timeoutMs, const char *modelName);

private:
    AiModelManagerProxy() = default;
};

#endif // PLATFORM_INFERENCE_AI_MODEL_MANAGER_PROXY_H
