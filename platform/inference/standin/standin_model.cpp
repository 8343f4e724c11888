#include "standin_model.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <sstream>

#include "onnx_graph_reader.h"

namespace Standin {

// The network with the blobs every run reuses: inputs of the declared shapes
// that each run's data is copied into, the output names in the form
// forward() takes and the result headers it assigns, so that after the first
// run only OpenCV's own per-layer work allocates.
struct Model::Network {
    cv::dnn::Net net;
    std::vector<cv::Mat> inputs;
    std::vector<cv::String> outputNames;
    std::vector<cv::Mat> results;
};

namespace {

// Largest tensor a model may declare: far above any tracker's, small enough
// that the element count fits an int32 byte size.
constexpr int64_t kMaxElements = int64_t{1} << 26;

std::string ShapeText(const std::vector<int64_t> &dims)
{
    std::ostringstream text;
    text << '[';
    for (size_t i = 0; i < dims.size(); ++i) {
        text << (i > 0 ? "x" : "") << dims[i];
    }
    text << ']';
    return text.str();
}

std::string GraphText(const DeclaredGraph &graph)
{
    std::string text = "inputs";
    for (const DeclaredTensor &tensor : graph.inputs) {
        text += " " + ShapeText(tensor.dims);
    }
    text += ", outputs";
    for (const DeclaredTensor &tensor : graph.outputs) {
        text += " " + ShapeText(tensor.dims);
    }
    return text;
}

// The four ints the service reports: shorter shapes get leading ones, a
// symbolic batch is 1. False for more than four axes, an unknown size or
// more than kMaxElements in all. The count is checked after every axis: each
// factor is at most kMaxElements, so the running product of two stays far
// inside int64, where four such axes at once would not.
bool ToShape(const std::vector<int64_t> &dims, Shape &shape)
{
    if (dims.empty() || dims.size() > 4) {
        return false;
    }
    shape = {1, 1, 1, 1};
    size_t offset = 4 - dims.size();
    int64_t count = 1;
    for (size_t i = 0; i < dims.size(); ++i) {
        int64_t dim = dims[i];
        if (dim <= 0 && i == 0) {
            dim = 1;
        }
        if (dim <= 0 || dim > kMaxElements) {
            return false;
        }
        count *= dim;
        if (count > kMaxElements) {
            return false;
        }
        shape[offset + i] = static_cast<int32_t>(dim);
    }
    return true;
}

bool Matches(const ModelLayout &layout, const std::vector<Shape> &inputs, const std::vector<Shape> &outputs)
{
    if (layout.inputs.size() != inputs.size() || layout.outputCounts.size() != outputs.size()) {
        return false;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        for (size_t axis = 0; axis < 4; ++axis) {
            if (layout.inputs[i][axis] != 0 && layout.inputs[i][axis] != inputs[i][axis]) {
                return false;
            }
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (layout.outputCounts[i] != 0 && layout.outputCounts[i] != ElementCount(outputs[i])) {
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

int64_t ElementCount(const Shape &shape)
{
    int64_t count = 1;
    for (int32_t dim : shape) {
        count *= dim;
    }
    return count;
}

const std::vector<ModelLayout> &KnownLayouts()
{
    // Siamese init: the 127 template crop to template features of any shape.
    // Siamese update: template features and the 198 search crop to 405
    // logits (5 anchors x 9 x 9) and 1620 regression values (4 planes).
    // Saliency: the 256 search and 128 template inputs to 256 x 4 distances
    // and 256 scores.
    static const std::vector<ModelLayout> layouts = {
        {"Siamese init", "InitModel", {{1, 3, 127, 127}}, {0}},
        {"Siamese update", "UpdateModel", {{0, 0, 0, 0}, {1, 3, 198, 198}}, {405, 1620}},
        {"saliency", "FearModel", {{1, 3, 256, 256}, {1, 3, 128, 128}}, {1024, 256}},
    };
    return layouts;
}

Model::Model() = default;
Model::~Model() = default;

std::unique_ptr<Model> Model::Load(const std::string &name, const std::string &path, std::string &error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        error = "cannot read the model file";
        return nullptr;
    }
    DeclaredGraph graph;
    if (!ReadDeclaredGraph(bytes.data(), bytes.size(), graph, error)) {
        error = "not a valid model file: " + error;
        return nullptr;
    }
    std::unique_ptr<Model> model(new Model());
    model->mName = name;
    auto takeShapes = [&graph, &error](const std::vector<DeclaredTensor> &tensors, std::vector<std::string> &names,
                                       std::vector<Shape> &shapes) {
        for (const DeclaredTensor &tensor : tensors) {
            Shape shape{};
            if (!ToShape(tensor.dims, shape)) {
                error = "unsupported shapes (more than four axes, a size unknown or above " +
                        std::to_string(kMaxElements) + " values in a tensor), " + GraphText(graph);
                return false;
            }
            names.push_back(tensor.name);
            shapes.push_back(shape);
        }
        return true;
    };
    if (!takeShapes(graph.inputs, model->mInputNames, model->mInputShapes) ||
        !takeShapes(graph.outputs, model->mOutputNames, model->mOutputShapes)) {
        return nullptr;
    }
    const ModelLayout *named = nullptr;
    for (const ModelLayout &layout : KnownLayouts()) {
        if (name == layout.modelName) {
            named = &layout;
        }
    }
    for (const ModelLayout &layout : KnownLayouts()) {
        if ((named == nullptr || named == &layout) && Matches(layout, model->mInputShapes, model->mOutputShapes)) {
            model->mLayout = &layout;
            break;
        }
    }
    if (model->mLayout == nullptr) {
        error = (named != nullptr ? std::string("not the shapes of a ") + named->role + " model, "
                                  : std::string("shapes of no tracker's model, ")) +
                GraphText(graph);
        return nullptr;
    }

    model->mNet.reset(new Network());
    try {
        model->mNet->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        model->mNet->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        model->mNet->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    } catch (const std::exception &e) {
        error = std::string("the executor cannot load it: ") + e.what();
        return nullptr;
    } catch (...) {
        error = "the executor cannot load it";
        return nullptr;
    }
    if (model->mNet->net.empty()) {
        error = "the executor cannot load it";
        return nullptr;
    }
    for (const Shape &shape : model->mInputShapes) {
        model->mNet->inputs.emplace_back(4, shape.data(), CV_32F, cv::Scalar(0.0));
    }
    model->mNet->outputNames.assign(model->mOutputNames.begin(), model->mOutputNames.end());
    model->mNet->results.resize(model->mOutputNames.size());

    // One run on zeros, so that a graph whose outputs are not what it
    // declares fails here rather than on every frame.
    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> outputData;
    std::vector<const float *> inputs;
    std::vector<float *> outputs;
    for (const Shape &shape : model->mInputShapes) {
        inputData.emplace_back(static_cast<size_t>(ElementCount(shape)), 0.0F);
        inputs.push_back(inputData.back().data());
    }
    for (const Shape &shape : model->mOutputShapes) {
        outputData.emplace_back(static_cast<size_t>(ElementCount(shape)), 0.0F);
        outputs.push_back(outputData.back().data());
    }
    if (!model->Run(inputs, outputs, error)) {
        error = "a trial run failed: " + error;
        return nullptr;
    }
    return model;
}

bool Model::Run(const std::vector<const float *> &inputs, const std::vector<float *> &outputs, std::string &error)
{
    if (inputs.size() != mInputShapes.size() || outputs.size() != mOutputShapes.size()) {
        error = "wrong number of tensors";
        return false;
    }
    try {
        for (size_t i = 0; i < inputs.size(); ++i) {
            // An input of the shape the network saw before is copied into
            // the network's own blob, not reallocated.
            cv::Mat &blob = mNet->inputs[i];
            std::copy(inputs[i], inputs[i] + blob.total(), blob.ptr<float>());
            mNet->net.setInput(blob, mInputNames[i]);
        }
        std::vector<cv::Mat> &results = mNet->results;
        mNet->net.forward(results, mNet->outputNames);
        if (results.size() != outputs.size()) {
            error = "the network gave the wrong number of outputs";
            return false;
        }
        for (size_t i = 0; i < results.size(); ++i) {
            const cv::Mat &result = results[i];
            if (result.type() != CV_32F || !result.isContinuous() ||
                static_cast<int64_t>(result.total()) != ElementCount(mOutputShapes[i])) {
                std::ostringstream text;
                text << "output " << i << " has " << result.total() << " values, not "
                     << ElementCount(mOutputShapes[i]);
                error = text.str();
                return false;
            }
            const float *source = result.ptr<float>();
            std::copy(source, source + result.total(), outputs[i]);
        }
    } catch (const std::exception &e) {
        error = std::string("the executor failed: ") + e.what();
        return false;
    } catch (...) {
        error = "the executor failed";
        return false;
    }
    return true;
}

} // namespace Standin
