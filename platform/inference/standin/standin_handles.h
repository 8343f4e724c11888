// What the stand-in's opaque handles hold, and the registry that tells live
// handles from null, stale or foreign pointers.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "inference/ai_model_manager_proxy.h"
#include "standin_model.h"

struct ZEPH_ModelManager {
    std::vector<std::unique_ptr<Standin::Model>> models;
};

struct ZEPH_TensorBuffer {
    enum class Kind { Tensor, Image };
    Kind kind = Kind::Tensor;
    // Tensor: n, c, h, w. Image: batch, width, height, format.
    int32_t dims[4] = {0, 0, 0, 0};
    int32_t sizeBytes = 0;
    std::vector<float> storage; // zero-filled; images use it as bytes
};

struct ZEPH_TensorAippPara {
    uint8_t block[kZephAippParaSize] = {};
};

namespace Standin {

// The tensor information handed out by getModelTensorInfo owns its shapes.
struct TensorInfoHolder {
    ZEPH_ModelTensorInfo info{};
    std::vector<int32_t> inputShapes;
    std::vector<int32_t> outputShapes;
};

// Live handles of every kind. A handle is only dereferenced after Has().
class HandleRegistry {
public:
    static HandleRegistry &Get();

    void Add(const void *handle);
    // False when the handle was not live.
    bool Remove(const void *handle);
    bool Has(const void *handle) const;

private:
    mutable std::mutex mMutex;
    std::set<const void *> mLive;
};

} // namespace Standin

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H
