// The library's calls into the inference service, marked as service calls
// for the allocation count: the link renames the library's references to
// these two functions (ld --wrap, see tests/CMakeLists.txt, which names
// their symbols) so that they reach the wrappers below, which call the
// service's own functions.
#include "inference/ai_model_manager_proxy.h"
#include "support/allocation_counter.h"

// A member function as the ABI calls it: the object first.
int RealRunModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[], int inputCount,
                 ZEPH_TensorBuffer *outputs[], int outputCount, int timeoutMs,
                 const char *modelName) asm("__real_" VOTRACKING_RUN_MODEL_SYMBOL);
int RealRunAippModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                     ZEPH_TensorAippPara *paras[], int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount,
                     int timeoutMs, const char *modelName) asm("__real_" VOTRACKING_RUN_AIPP_MODEL_SYMBOL);

int WrappedRunModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[], int inputCount,
                    ZEPH_TensorBuffer *outputs[], int outputCount, int timeoutMs,
                    const char *modelName) asm("__wrap_" VOTRACKING_RUN_MODEL_SYMBOL);
int WrappedRunAippModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                        ZEPH_TensorAippPara *paras[], int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount,
                        int timeoutMs, const char *modelName) asm("__wrap_" VOTRACKING_RUN_AIPP_MODEL_SYMBOL);

int WrappedRunModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[], int inputCount,
                    ZEPH_TensorBuffer *outputs[], int outputCount, int timeoutMs, const char *modelName)
{
    ServiceCall call;
    return RealRunModel(proxy, manager, inputs, inputCount, outputs, outputCount, timeoutMs, modelName);
}

int WrappedRunAippModel(AiModelManagerProxy *proxy, ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                        ZEPH_TensorAippPara *paras[], int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount,
                        int timeoutMs, const char *modelName)
{
    ServiceCall call;
    return RealRunAippModel(proxy, manager, inputs, paras, inputCount, outputs, outputCount, timeoutMs, modelName);
}
