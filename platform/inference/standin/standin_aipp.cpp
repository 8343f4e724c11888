#include "standin_aipp.h"

#include "vo_log.h"

namespace Standin {

int RunAipp(const char *operation, Model &model, ZEPH_TensorBuffer * /*inputs*/[], ZEPH_TensorAippPara * /*paras*/[],
            int /*inputCount*/, ZEPH_TensorBuffer * /*outputs*/[], int /*outputCount*/)
{
    VO_LOGE("%s: model %s: the pre-processing stage is not available yet", operation, model.Name().c_str());
    return -1;
}

} // namespace Standin
