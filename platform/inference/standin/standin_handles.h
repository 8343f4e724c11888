// What the stand-in's opaque handles hold, and the registry that tells live
// handles from null, stale or foreign pointers.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>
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

// Live handles of every kind, each with its type, so that a stale handle
// whose address was reused by a handle of another kind is still refused.
// A handle is only dereferenced after Has().
class HandleRegistry {
public:
    static HandleRegistry &Get();

    template <typename T> void Add(const T *handle) { AddOf(handle, typeid(T)); }
    // False when the handle was not a live one of this type.
    template <typename T> bool Remove(const T *handle) { return RemoveOf(handle, typeid(T)); }
    template <typename T> bool Has(const T *handle) const { return HasOf(handle, typeid(T)); }

private:
    void AddOf(const void *handle, const std::type_info &type);
    bool RemoveOf(const void *handle, const std::type_info &type);
    bool HasOf(const void *handle, const std::type_info &type) const;

    mutable std::mutex mMutex;
    std::map<const void *, const std::type_info *> mLive;
};

} // namespace Standin

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_HANDLES_H
