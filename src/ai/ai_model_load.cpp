#include "ai/ai_model_load.h"

#include "safe_c.h"
#include "vo_log.h"

namespace Tracking {

int LoadModelFile(AiModelManagerProxy &proxy, ZEPH_ModelManager *&manager, const char *name, const char *path,
                  const char *caller)
{
    ZEPH_ModelDescription description;
    if (memset_s(&description, sizeof(description), 0, sizeof(description)) != 0) {
        VO_LOGE("%s(%d), memset  error", caller, __LINE__);
    }
    description.name = name;
    description.path = path;
    description.reserved0 = "";
    description.reserved1 = "";
    description.reserved2 = "";
    description.param0 = 1;
    description.param1 = 3;
    description.param2 = 1;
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
