// Loading one model file on the inference service, as every tracker here does.
#ifndef AI_AI_MODEL_LOAD_H
#define AI_AI_MODEL_LOAD_H

#include "inference/ai_model_manager_proxy.h"

namespace Tracking {

// Loads the model file at path under name into manager; caller names the
// operation in the failure log. On failure the manager is destroyed and set
// to null. Returns 0 or -1.
int LoadModelFile(AiModelManagerProxy &proxy, ZEPH_ModelManager *&manager, const char *name, const char *path,
                  const char *caller);

} // namespace Tracking

#endif // AI_AI_MODEL_LOAD_H
