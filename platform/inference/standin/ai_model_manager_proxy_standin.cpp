// The host stand-in of the device's inference service: models are ONNX files
// run by OpenCV's DNN module. Every operation refuses null, stale and foreign
// handles and keeps every exception inside.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "inference/ai_model_manager_proxy.h"
#include "standin_aipp.h"
#include "standin_handles.h"
#include "standin_log_hooks.h"
#include "standin_tensor_info_hooks.h"
#include "vo_log.h"

namespace Standin {

// A function-local static is built on the first call, and the language makes that first call safe
// between threads, so the registry is usable even from another file's static initializer.
HandleRegistry &HandleRegistry::Get()
{
    static HandleRegistry registry;
    return registry;
}

// The address is the key and the type is kept as a pointer, which stays valid because type_info
// objects live as long as the program. Adding an address again overwrites its type, so memory
// reused for a new kind of handle gets the new type.
void HandleRegistry::AddOf(const void *handle, const std::type_info &type)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLive[handle] = &type;
}

// Lookup, type check and erase happen under one lock. When two threads destroy the same handle,
// one gets true and goes on to delete, the other gets false. The type_info objects themselves are
// compared, not their addresses, because a type can have more than one type_info object across
// shared libraries.
bool HandleRegistry::RemoveOf(const void *handle, const std::type_info &type)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mLive.find(handle);
    if (handle == nullptr || found == mLive.end() || *found->second != type) {
        return false;
    }
    mLive.erase(found);
    return true;
}

// The handle serves purely as a key and is not dereferenced, so a stale or foreign pointer may be
// asked about. The answer holds for the moment of the lock; a caller must not destroy a handle
// while another call still uses it.
bool HandleRegistry::HasOf(const void *handle, const std::type_info &type) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mLive.find(handle);
    return handle != nullptr && found != mLive.end() && *found->second == type;
}

namespace {

// Above any image or tensor a tracker uses, small enough for int32 sizes.
constexpr int64_t kMaxBufferBytes = int64_t{1} << 28;
// The largest image is 8192 x 8192 x 3 / 2 = 100663296 bytes, below the 268435456 of
// kMaxBufferBytes, so an image within this side limit needs no byte check of its own.
constexpr int32_t kMaxImageSide = 8192;

// Must run before the first dereference of a handle that came from outside. The type T takes part
// in the lookup, so a live buffer passed where a manager is wanted is refused as well.
template <typename T> bool Live(const T *handle, const char *operation, const char *what)
{
    if (HandleRegistry::Get().Has(handle)) {
        return true;
    }
    VO_LOGE("%s: %s %p is not a live handle", operation, what, static_cast<const void *>(handle));
    return false;
}

// Passes null through unregistered, so the result of a nothrow new can be handed in directly and a
// failed allocation reaches the caller as null.
template <typename T> T *Register(T *handle)
{
    if (handle != nullptr) {
        HandleRegistry::Get().Add(handle);
    }
    return handle;
}

// The manager must already be known to be live, since it is dereferenced here. The result is
// borrowed: the manager owns the model until it is unloaded or destroyed. Loading more models does
// not move it, because a growing vector moves the unique_ptrs and not the models.
Model *FindModel(ZEPH_ModelManager *manager, const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<Model> &model : manager->models) {
        if (model->Name() == name) {
            return model.get();
        }
    }
    return nullptr;
}

// Joins the two checks in the order they depend on: the handle first, then the name, whose search
// reads the manager. Each failure is logged under the name of the public operation.
Model *LoadedModel(ZEPH_ModelManager *manager, const char *name, const char *operation)
{
    if (!Live(manager, operation, "manager")) {
        return nullptr;
    }
    Model *model = FindModel(manager, name);
    if (model == nullptr) {
        VO_LOGE("%s: no model %s is loaded", operation, name != nullptr ? name : "(null)");
    }
    return model;
}

// The caller must have limited bytes to kMaxBufferBytes; the narrowing to int32 relies on it. The
// meaning of dims depends on kind: (n, c, h, w) for a tensor, (batch, width, height, format) for
// an image.
ZEPH_TensorBuffer *NewBuffer(ZEPH_TensorBuffer::Kind kind, const int32_t dims[4], int64_t bytes)
{
    std::unique_ptr<ZEPH_TensorBuffer> buffer(new (std::nothrow) ZEPH_TensorBuffer());
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->kind = kind;
    std::memcpy(buffer->dims, dims, sizeof(buffer->dims));
    buffer->sizeBytes = static_cast<int32_t>(bytes);
    // Storage is counted in floats, so bytes are rounded up: a 2 x 2 image has 6 bytes and gets (6
    // + 3) / 4 = 2 floats, while sizeBytes stays 6.
    buffer->storage.assign(static_cast<size_t>((bytes + 3) / 4), 0.0F);
    // From here the handle stands for ownership; the registry records the address and frees
    // nothing. ZEPH_TensorBuffer_destroy is what deletes the buffer.
    return Register(buffer.release());
}

// Guards the raw pointers that are taken from the buffers afterwards. The size must match exactly,
// but the dims are not compared: a buffer created for 12 floats has 48 bytes and fits a 12-element
// shape however its axes are arranged.
bool TensorsFit(const char *operation, const Model &model, ZEPH_TensorBuffer *buffers[], int count,
                const std::vector<Shape> &shapes, const char *what)
{
    if (buffers == nullptr || count != static_cast<int>(shapes.size())) {
        VO_LOGE("%s: model %s takes %zu %ss, not %d", operation, model.Name().c_str(), shapes.size(), what, count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Has to come before the kind and size are read, as both reads dereference the handle.
        if (!Live(buffers[i], operation, what)) {
            return false;
        }
        int64_t needed = ElementCount(shapes[i]) * static_cast<int64_t>(sizeof(float));
        if (buffers[i]->kind != ZEPH_TensorBuffer::Kind::Tensor || buffers[i]->sizeBytes != needed) {
            VO_LOGE("%s: %s %d of model %s needs a tensor buffer of %lld bytes", operation, what, i,
                    model.Name().c_str(), static_cast<long long>(needed));
            return false;
        }
    }
    return true;
}

// Shapes the tensor information reports in place of a model's own.
struct ReportedShape {
    std::string modelName;
    bool output;
    // Counts tensors, not int32 values; ApplyTo multiplies it by 4 to find the place in the flat
    // list.
    size_t index;
    Shape shape;
};

// Process-wide list behind a mutex, since reports and queries may come from different threads. It
// changes what ZEPH_ModelManager_getModelTensorInfo answers; the run operations still check
// buffers against the model's own shapes.
class ReportedShapes {
public:
    static ReportedShapes &Get()
    {
        static ReportedShapes shapes;
        return shapes;
    }
    void Add(ReportedShape shape)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mShapes.push_back(std::move(shape));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mShapes.clear();
    }
    // Works on the flat list of four values per tensor. With two tensors the list has 8 values:
    // index 1 passes as 4 < 8 and replaces values 4 to 7, index 2 fails as 8 < 8 and is ignored.
    // Reports are applied in the order they were added, so the latest one for a tensor wins.
    void ApplyTo(const std::string &modelName, bool output, std::vector<int32_t> &shapes) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const ReportedShape &reported : mShapes) {
            if (reported.modelName == modelName && reported.output == output && 4 * reported.index < shapes.size()) {
                std::copy(reported.shape.begin(), reported.shape.end(), shapes.begin() + 4 * reported.index);
            }
        }
    }

private:
    mutable std::mutex mMutex;
    std::vector<ReportedShape> mShapes;
};

} // namespace

// Common last step of the plain and the image run. The inputs must already be checked or prepared,
// because they arrive as bare pointers without sizes; the outputs are checked here. Exceptions
// pass through to the try block of the public operation.
int RunPrepared(const char *operation, Model &model, const std::vector<const float *> &inputs,
                ZEPH_TensorBuffer *outputs[], int outputCount)
{
    // The model writes through the raw pointers collected below, so kind and size have to be
    // settled before any pointer is taken.
    if (!TensorsFit(operation, model, outputs, outputCount, model.OutputShapes(), "output")) {
        return -1;
    }
    std::vector<float *> outputData;
    for (int i = 0; i < outputCount; ++i) {
        outputData.push_back(outputs[i]->storage.data());
    }
    std::string error;
    if (!model.Run(inputs, outputData, error)) {
        VO_LOGE("%s: model %s: %s", operation, model.Name().c_str(), error.c_str());
        return -1;
    }
    return 0;
}

} // namespace Standin

using Standin::HandleRegistry;
using Standin::Live;

// This implementation does not return null. The static object can use the private constructor
// because it is defined inside a member function.
AiModelManagerProxy *AiModelManagerProxy::GetInstance()
{
    static AiModelManagerProxy proxy;
    return &proxy;
}

// The listener is ignored. The new manager holds no models, so runs and tensor queries fail until
// a load succeeds.
ZEPH_ModelManager *AiModelManagerProxy::ZEPH_ModelManager_create(void * /*listener*/)
{
    ZEPH_ModelManager *manager = new (std::nothrow) ZEPH_ModelManager();
    if (manager == nullptr) {
        VO_LOGE("ZEPH_ModelManager_create: out of memory");
    }
    return Standin::Register(manager);
}

// Models are loaded and added one at a time, without rollback. If the second of three descriptions
// fails, the result is -1 and the first model stays loaded; passing the same array again then
// stops at the duplicate check until ZEPH_ModelManager_unloadModel has emptied the manager.
int AiModelManagerProxy::ZEPH_ModelManager_loadFromModelDescriptions(ZEPH_ModelManager *manager,
                                                                     const ZEPH_ModelDescription *descriptions,
                                                                     int count)
{
    const char *operation = "ZEPH_ModelManager_loadFromModelDescriptions";
    if (!Live(manager, operation, "manager")) {
        return -1;
    }
    if (descriptions == nullptr || count <= 0) {
        VO_LOGE("%s: no model descriptions", operation);
        return -1;
    }
    try {
        for (int i = 0; i < count; ++i) {
            const ZEPH_ModelDescription &description = descriptions[i];
            // Name and path are the two description fields this implementation reads; the flags,
            // reserved strings and parameters have no effect here.
            if (description.name == nullptr || description.name[0] == '\0' || description.path == nullptr) {
                VO_LOGE("%s: description %d has no model name or path", operation, i);
                return -1;
            }
            // FindModel returns the first match, so a second model of the same name could not be
            // reached. As models are added inside the loop, this also catches a name repeated
            // within one array.
            if (Standin::FindModel(manager, description.name) != nullptr) {
                VO_LOGE("%s: model %s is loaded already", operation, description.name);
                return -1;
            }
            std::string error;
            std::unique_ptr<Standin::Model> model = Standin::Model::Load(description.name, description.path, error);
            if (model == nullptr) {
                VO_LOGE("%s: model %s from %s: %s", operation, description.name, description.path, error.c_str());
                return -1;
            }
            // Logged before the move below, which leaves the model pointer empty.
            VO_LOGI("%s: model %s loaded from %s as a %s model", operation, description.name, description.path,
                    model->Layout().role);
            manager->models.push_back(std::move(model));
        }
    } catch (const std::exception &e) {
        VO_LOGE("%s: %s", operation, e.what());
        return -1;
    }
    return 0;
}

// The shapes are copied into a holder that owns them, so the result does not depend on the manager
// and stays readable after an unload until it is released.
ZEPH_ModelTensorInfo *AiModelManagerProxy::ZEPH_ModelManager_getModelTensorInfo(ZEPH_ModelManager *manager,
                                                                                const char *modelName)
{
    const char *operation = "ZEPH_ModelManager_getModelTensorInfo";
    const Standin::Model *model = Standin::LoadedModel(manager, modelName, operation);
    if (model == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Standin::TensorInfoHolder> holder(new (std::nothrow) Standin::TensorInfoHolder());
    if (holder == nullptr) {
        return nullptr;
    }
    try {
        // Flattens the shapes to four values per tensor: two inputs become 8 consecutive values,
        // with the second starting at index 4.
        for (const Standin::Shape &shape : model->InputShapes()) {
            holder->inputShapes.insert(holder->inputShapes.end(), shape.begin(), shape.end());
        }
        for (const Standin::Shape &shape : model->OutputShapes()) {
            holder->outputShapes.insert(holder->outputShapes.end(), shape.begin(), shape.end());
        }
        // Reported shapes can replace values but add no tensors, so the counts taken from the
        // model below still match the lists.
        Standin::ReportedShapes::Get().ApplyTo(model->Name(), false, holder->inputShapes);
        Standin::ReportedShapes::Get().ApplyTo(model->Name(), true, holder->outputShapes);
    } catch (const std::exception &e) {
        VO_LOGE("%s: %s", operation, e.what());
        return nullptr;
    }
    holder->info.inputCount = static_cast<int32_t>(model->InputShapes().size());
    holder->info.outputCount = static_cast<int32_t>(model->OutputShapes().size());
    // These pointers lead into the holder's vectors, which must not grow or be reassigned from
    // here on.
    holder->info.inputShape = holder->inputShapes.data();
    holder->info.outputShape = holder->outputShapes.data();
    // The info is the holder's first member, so the handle is the holder.
    Standin::TensorInfoHolder *released = holder.release();
    // Registered as the address and type of the info, since that is what the release operation
    // receives and looks up.
    return Standin::Register(&released->info);
}

void AiModelManagerProxy::ZEPH_ModelManager_releaseModelTensorInfo(ZEPH_ModelTensorInfo *info)
{
    if (info == nullptr || !HandleRegistry::Get().Remove(info)) {
        VO_LOGE("ZEPH_ModelManager_releaseModelTensorInfo: %p is not a live handle", static_cast<void *>(info));
        return;
    }
    // The allocation was a holder, so it must be deleted as one; this frees the shape vectors
    // along with the info.
    delete reinterpret_cast<Standin::TensorInfoHolder *>(info);
}

// Drops all models of the manager, not one by name. The manager itself stays live and can load
// again.
int AiModelManagerProxy::ZEPH_ModelManager_unloadModel(ZEPH_ModelManager *manager)
{
    if (!Live(manager, "ZEPH_ModelManager_unloadModel", "manager")) {
        return -1;
    }
    manager->models.clear();
    return 0;
}

// The handle leaves the registry before the delete, so a second destroy finds nothing and is
// refused without touching freed memory. The manager's models go with it.
void AiModelManagerProxy::ZEPH_ModelManager_destroy(ZEPH_ModelManager *manager)
{
    if (manager == nullptr || !HandleRegistry::Get().Remove(manager)) {
        VO_LOGE("ZEPH_ModelManager_destroy: %p is not a live handle", static_cast<void *>(manager));
        return;
    }
    delete manager;
}

// Multiplies up the byte size from 4 bytes per float: 1 x 3 x 768 x 768 gives 4, 12, 9216 and then
// 7077888 bytes, within the limit.
ZEPH_TensorBuffer *AiModelManagerProxy::ZEPH_TensorBuffer_create(int32_t n, int32_t c, int32_t h, int32_t w)
{
    const int32_t dims[4] = {n, c, h, w};
    int64_t bytes = static_cast<int64_t>(sizeof(float));
    for (int32_t dim : dims) {
        // Before each multiplication both bytes and dim are at most 2^28, so the product is at
        // most 2^56 and cannot overflow int64.
        if (dim <= 0 || dim > Standin::kMaxBufferBytes) {
            bytes = -1;
            break;
        }
        bytes *= dim;
        // Leaves before the next factor could overflow; the test after the loop then refuses the
        // oversized value.
        if (bytes > Standin::kMaxBufferBytes) {
            break;
        }
    }
    if (bytes <= 0 || bytes > Standin::kMaxBufferBytes) {
        VO_LOGE("ZEPH_TensorBuffer_create: unusable shape %d x %d x %d x %d", n, c, h, w);
        return nullptr;
    }
    return Standin::NewBuffer(ZEPH_TensorBuffer::Kind::Tensor, dims, bytes);
}

// The pointer stays valid until the buffer is destroyed, because the storage is sized once at
// creation. Image and tensor buffers are both filled and read through it.
void *AiModelManagerProxy::ZEPH_TensorBuffer_getRawBuffer(ZEPH_TensorBuffer *buffer)
{
    if (!Live(buffer, "ZEPH_TensorBuffer_getRawBuffer", "buffer")) {
        return nullptr;
    }
    return buffer->storage.data();
}

// Gives the exact size, not the storage rounded up to whole floats. A refused handle gives 0,
// which no created buffer has.
int32_t AiModelManagerProxy::ZEPH_TensorBuffer_getBufferSize(ZEPH_TensorBuffer *buffer)
{
    if (!Live(buffer, "ZEPH_TensorBuffer_getBufferSize", "buffer")) {
        return 0;
    }
    return buffer->sizeBytes;
}

void AiModelManagerProxy::ZEPH_TensorBuffer_destroy(ZEPH_TensorBuffer *buffer)
{
    if (buffer == nullptr || !HandleRegistry::Get().Remove(buffer)) {
        VO_LOGE("ZEPH_TensorBuffer_destroy: %p is not a live handle", static_cast<void *>(buffer));
        return;
    }
    delete buffer;
}

ZEPH_TensorBuffer *AiModelManagerProxy::ZEPH_ImageBuffer_create(int32_t batch, int32_t width, int32_t height,
                                                                int32_t format)
{
    // One NV21 frame: even sides, chroma pairs of 2 x 2 pixels.
    if (batch != 1 || format != 0 || width <= 0 || height <= 0 || width > Standin::kMaxImageSide ||
        height > Standin::kMaxImageSide || width % 2 != 0 || height % 2 != 0) {
        VO_LOGE("ZEPH_ImageBuffer_create: unusable image %d x %d x %d, format %d", batch, width, height, format);
        return nullptr;
    }
    // The order differs from a tensor's dims: RunAipp reads width from index 1 and height from
    // index 2.
    const int32_t dims[4] = {batch, width, height, format};
    // Full-size luma plus half as much chroma: 768 x 768 is 589824 + 294912 = 884736 bytes.
    return Standin::NewBuffer(ZEPH_TensorBuffer::Kind::Image, dims, static_cast<int64_t>(width) * height * 3 / 2);
}

ZEPH_TensorAippPara *AiModelManagerProxy::ZEPH_TensorAipp_create(int32_t batch)
{
    if (batch != 1) {
        VO_LOGE("ZEPH_TensorAipp_create: batch %d, only 1 is supported", batch);
        return nullptr;
    }
    return Standin::Register(new (std::nothrow) ZEPH_TensorAippPara());
}

// The caller writes the block directly, so nothing can be checked here. The contents are parsed
// and checked anew on each image run.
void *AiModelManagerProxy::ZEPH_TensorAipp_getRawBuffer(ZEPH_TensorAippPara *para)
{
    if (!Live(para, "ZEPH_TensorAipp_getRawBuffer", "parameter handle")) {
        return nullptr;
    }
    return para->block;
}

void AiModelManagerProxy::ZEPH_TensorAipp_destroy(ZEPH_TensorAippPara *para)
{
    if (para == nullptr || !HandleRegistry::Get().Remove(para)) {
        VO_LOGE("ZEPH_TensorAipp_destroy: %p is not a live handle", static_cast<void *>(para));
        return;
    }
    delete para;
}

// The timeout is not applied. The inputs are passed on in place as float data, without a copy, and
// so must be tensor buffers; image buffers belong to ZEPH_ModelManager_runAippModel.
int AiModelManagerProxy::ZEPH_ModelManager_runModel(ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                                                    int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount,
                                                    int /*timeoutMs*/, const char *modelName)
{
    const char *operation = "ZEPH_ModelManager_runModel";
    Standin::Model *model = Standin::LoadedModel(manager, modelName, operation);
    if (model == nullptr) {
        return -1;
    }
    try {
        if (!Standin::TensorsFit(operation, *model, inputs, inputCount, model->InputShapes(), "input")) {
            return -1;
        }
        std::vector<const float *> inputData;
        for (int i = 0; i < inputCount; ++i) {
            inputData.push_back(inputs[i]->storage.data());
        }
        return Standin::RunPrepared(operation, *model, inputData, outputs, outputCount);
    } catch (const std::exception &e) {
        VO_LOGE("%s: %s", operation, e.what());
        return -1;
    }
}

// Finds the model and turns exceptions into -1; RunAipp checks the buffers and parameter handles.
// The timeout is not applied here either.
int AiModelManagerProxy::ZEPH_ModelManager_runAippModel(ZEPH_ModelManager *manager, ZEPH_TensorBuffer *inputs[],
                                                        ZEPH_TensorAippPara *paras[], int inputCount,
                                                        ZEPH_TensorBuffer *outputs[], int outputCount,
                                                        int /*timeoutMs*/, const char *modelName)
{
    const char *operation = "ZEPH_ModelManager_runAippModel";
    Standin::Model *model = Standin::LoadedModel(manager, modelName, operation);
    if (model == nullptr) {
        return -1;
    }
    try {
        return Standin::RunAipp(operation, *model, inputs, paras, inputCount, outputs, outputCount);
    } catch (const std::exception &e) {
        VO_LOGE("%s: %s", operation, e.what());
        return -1;
    }
}

// A null model name clears all reports. A negative index or a null shape is ignored without a log
// line; otherwise shape must point to four values. The model need not be loaded, as names are
// compared when tensor information is asked for. The catch keeps exceptions from leaving through
// the C interface.
extern "C" void VoInferenceStandinReportTensorShape(const char *modelName, int output, int index, const int32_t *shape)
{
    try {
        if (modelName == nullptr) {
            Standin::ReportedShapes::Get().Clear();
            return;
        }
        if (index < 0 || shape == nullptr) {
            return;
        }
        Standin::ReportedShapes::Get().Add(
            Standin::ReportedShape{modelName, output != 0, static_cast<size_t>(index),
                                   Standin::Shape{shape[0], shape[1], shape[2], shape[3]}});
    } catch (const std::exception &e) {
        VO_LOGE("VoInferenceStandinReportTensorShape: %s", e.what());
    }
}

// C linkage keeps the name unmangled, so a host program can find the function by symbol lookup.
// The sink and its user pointer are passed on unchanged.
extern "C" void VoInferenceStandinSetLogSink(Platform::LogSink sink, void *user)
{
    Platform::SetLogSink(sink, user);
}

extern "C" void VoInferenceStandinSetLogThreshold(Platform::LogLevel level)
{
    Platform::SetLogThreshold(level);
}
