/*
 * Screens a model path, then hands the service one description of the model to load into an
 * existing manager. FileLoadable stops paths whose kind or size is unfit, and LoadModelFile gives
 * its refusal the same ending as a negative result from the service: the manager is destroyed
 * through the proxy, the caller's pointer nulled and -1 returned. The caller therefore has nothing
 * left to destroy after a failure.
 */
#include "ai/ai_model_load.h"

#include "file_kind.h"
#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// A FIFO would keep the service waiting for a writer, a device or a huge
// file reading without end: only a regular file of a model's size is loaded.
bool FileLoadable(const char *path, const char *caller)
{
    int64_t bytes = 0;
    const Platform::FileKind kind = Platform::KindOfFile(path, bytes);
    if (kind == Platform::FileKind::Other) {
        VO_LOGE("%s model file %s is not a regular file", caller, path);
        return false;
    }
    // The limit itself passes: 64 << 20 is 67108864 bytes, and a file one byte larger is refused.
    if (kind == Platform::FileKind::Regular && bytes > kMaxModelFileBytes) {
        VO_LOGE("%s model file %s holds %lld bytes, more than the %lld a model may have", caller, path,
                static_cast<long long>(bytes), static_cast<long long>(kMaxModelFileBytes));
        return false;
    }
    return true;
}

} // namespace

int LoadModelFile(AiModelManagerProxy &proxy, ZEPH_ModelManager *&manager, const char *name, const char *path,
                  const char *caller, const char *clearFailure)
{
    if (!FileLoadable(path, caller)) {
        proxy.ZEPH_ModelManager_destroy(manager);
        manager = nullptr;
        return -1;
    }
    ZEPH_ModelDescription description;
    if (memset_s(&description, sizeof(description), 0, sizeof(description)) != 0) {
        if (clearFailure != nullptr) {
            VO_LOGE("%s", clearFailure);
        } else {
            VO_LOGE("%s(%d), memset  error", caller, __LINE__);
        }
    }
    description.name = name;
    description.path = path;
    description.reserved0 = "";
    description.reserved1 = "";
    description.reserved2 = "";
    description.param0 = 1;
    description.param1 = 3;
    description.param2 = 1;
    // Only a negative result is a failure; the count of 1 matches the single description.
    int ret = proxy.ZEPH_ModelManager_loadFromModelDescriptions(manager, &description, 1);
    if (ret < 0) {
        VO_LOGE("%s ModelManager_loadFromModelDescriptions failed! ret=%d\n", caller, ret);
        proxy.ZEPH_ModelManager_destroy(manager);
        manager = nullptr;
        return -1;
    }
    return 0;
}

} // namespace Tracking
