// Builds without an inference service: there is no proxy, so the neural
// trackers fail their Create through the normal error path.
#include "inference/ai_model_manager_proxy.h"
#include "vo_log.h"

// Logs the error on each call, since no result is remembered, and always yields null, so a caller
// must test the pointer before using any operation through it.
AiModelManagerProxy *AiModelManagerProxy::GetInstance()
{
    VO_LOGE("the inference service is unavailable in this build");
    return nullptr;
}

// No proxy exists, so nothing below is reached; each answers with a failure.
ZEPH_ModelManager *AiModelManagerProxy::ZEPH_ModelManager_create(void *)
{
    return nullptr;
}

// The descriptions are not read. Of the operations that return a number, loading, unloading and
// both runs answer -1, while the buffer size answers 0.
int AiModelManagerProxy::ZEPH_ModelManager_loadFromModelDescriptions(ZEPH_ModelManager *, const ZEPH_ModelDescription *,
                                                                     int)
{
    return -1;
}

ZEPH_ModelTensorInfo *AiModelManagerProxy::ZEPH_ModelManager_getModelTensorInfo(ZEPH_ModelManager *, const char *)
{
    return nullptr;
}

// Empty because getModelTensorInfo above only ever gives null, so there is no tensor information
// to free.
void AiModelManagerProxy::ZEPH_ModelManager_releaseModelTensorInfo(ZEPH_ModelTensorInfo *) {}

int AiModelManagerProxy::ZEPH_ModelManager_unloadModel(ZEPH_ModelManager *)
{
    return -1;
}

void AiModelManagerProxy::ZEPH_ModelManager_destroy(ZEPH_ModelManager *) {}

ZEPH_TensorBuffer *AiModelManagerProxy::ZEPH_TensorBuffer_create(int32_t, int32_t, int32_t, int32_t)
{
    return nullptr;
}

void *AiModelManagerProxy::ZEPH_TensorBuffer_getRawBuffer(ZEPH_TensorBuffer *)
{
    return nullptr;
}

// Zero agrees with the null from getRawBuffer: a caller that bounds a copy by this size has room
// for no bytes.
int32_t AiModelManagerProxy::ZEPH_TensorBuffer_getBufferSize(ZEPH_TensorBuffer *)
{
    return 0;
}

// Nothing to free here either: tensor and image buffers share this type, and both of their create
// functions return null.
void AiModelManagerProxy::ZEPH_TensorBuffer_destroy(ZEPH_TensorBuffer *) {}

ZEPH_TensorBuffer *AiModelManagerProxy::ZEPH_ImageBuffer_create(int32_t, int32_t, int32_t, int32_t)
{
    return nullptr;
}

ZEPH_TensorAippPara *AiModelManagerProxy::ZEPH_TensorAipp_create(int32_t)
{
    return nullptr;
}

void *AiModelManagerProxy::ZEPH_TensorAipp_getRawBuffer(ZEPH_TensorAippPara *)
{
    return nullptr;
}

void AiModelManagerProxy::ZEPH_TensorAipp_destroy(ZEPH_TensorAippPara *) {}

// The output buffers are left untouched, so a caller must check for the -1 before it reads results
// from them. The same holds for runAippModel below.
int AiModelManagerProxy::ZEPH_ModelManager_runModel(ZEPH_ModelManager *, ZEPH_TensorBuffer *[], int,
                                                    ZEPH_TensorBuffer *[], int, int, const char *)
{
    return -1;
}

int AiModelManagerProxy::ZEPH_ModelManager_runAippModel(ZEPH_ModelManager *, ZEPH_TensorBuffer *[],
                                                        ZEPH_TensorAippPara *[], int, ZEPH_TensorBuffer *[], int, int,
                                                        const char *)
{
    return -1;
}
