// Reads the declared inputs and outputs of an ONNX model from its bytes: the
// names and shapes the graph states, without the weights.
#ifndef PLATFORM_INFERENCE_STANDIN_ONNX_GRAPH_READER_H
#define PLATFORM_INFERENCE_STANDIN_ONNX_GRAPH_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Standin {

struct DeclaredTensor {
    std::string name;
    // One entry per axis; -1 where the graph gives a symbolic or no size.
    std::vector<int64_t> dims;
};

struct DeclaredGraph {
    std::vector<DeclaredTensor> inputs; // initializers listed as inputs are left out
    std::vector<DeclaredTensor> outputs;
};

// False when the bytes are not a well-formed model with a graph.
bool ReadDeclaredGraph(const uint8_t *data, size_t size, DeclaredGraph &graph, std::string &error);

} // namespace Standin

#endif // PLATFORM_INFERENCE_STANDIN_ONNX_GRAPH_READER_H
