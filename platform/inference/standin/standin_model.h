// One model loaded by the stand-in: the OpenCV network, its tensors as the
// file declares them, and the checks that it has the layout of a model the
// trackers bind.
#ifndef PLATFORM_INFERENCE_STANDIN_STANDIN_MODEL_H
#define PLATFORM_INFERENCE_STANDIN_STANDIN_MODEL_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Standin {

using Shape = std::array<int32_t, 4>;

int64_t ElementCount(const Shape &shape);

// The layouts a model may have: what the trackers bind. A model loaded under
// a tracker's model name must have that tracker's layout, one under another
// name any of them. A zero in an input shape accepts any positive size; an
// output is fixed by its element count (zero accepts any).
struct ModelLayout {
    const char *role;
    const char *modelName;
    std::vector<Shape> inputs;
    std::vector<int64_t> outputCounts;
};
const std::vector<ModelLayout> &KnownLayouts();

class Model {
public:
    ~Model();

    // Reads, checks and loads the file; null with the reason in error.
    static std::unique_ptr<Model> Load(const std::string &name, const std::string &path, std::string &error);

    const std::string &Name() const { return mName; }
    const ModelLayout &Layout() const { return *mLayout; }
    const std::vector<Shape> &InputShapes() const { return mInputShapes; }
    const std::vector<Shape> &OutputShapes() const { return mOutputShapes; }

    // Inputs and outputs as float arrays of exactly the model's shapes.
    bool Run(const std::vector<const float *> &inputs, const std::vector<float *> &outputs, std::string &error);

private:
    Model();

    std::string mName;
    const ModelLayout *mLayout = nullptr;
    struct Network; // the OpenCV network, kept out of this header
    std::unique_ptr<Network> mNet;
    std::vector<std::string> mInputNames;
    std::vector<std::string> mOutputNames;
    std::vector<Shape> mInputShapes;
    std::vector<Shape> mOutputShapes;
};

} // namespace Standin

#endif // PLATFORM_INFERENCE_STANDIN_STANDIN_MODEL_H
