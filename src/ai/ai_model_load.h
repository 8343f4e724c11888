// Loading one model file on the inference service, as every tracker here does.
#ifndef AI_AI_MODEL_LOAD_H
#define AI_AI_MODEL_LOAD_H

#include <cstdint>

#include "inference/ai_model_manager_proxy.h"

namespace Tracking {

// Largest model file the service is asked to load.
constexpr int64_t kMaxModelFileBytes = int64_t{64} << 20;

// Loads the model file at path under name into manager; caller names the
// operation in the failure log, clearFailure (when given) is logged as it is
// if clearing the model description fails. A path that names anything but a
// regular file of at most kMaxModelFileBytes is refused before the service
// sees it; a missing file is left to the service to report. On failure the
// manager is destroyed and set to null. Returns 0 or -1.
int LoadModelFile(AiModelManagerProxy &proxy, ZEPH_ModelManager *&manager, const char *name, const char *path,
                  const char *caller, const char *clearFailure = nullptr);

} // namespace Tracking

#endif // AI_AI_MODEL_LOAD_H
