/*
 * Walks the protocol-buffer bytes of an ONNX model and collects the names and shapes of its graph
 * inputs and outputs, skipping everything else. Reader is a cursor over a byte range, ForEachField
 * feeds its fields to a visitor, and nested messages are handled by running the same walk on a
 * sub-range. ReadDeclaredGraph finds the graph, gathers its tensors and then removes inputs that
 * are initializers. A false result at any depth ends the whole walk, so malformed bytes surface as
 * one error.
 */
#include "onnx_graph_reader.h"

#include <set>

namespace Standin {
namespace {

// Protocol-buffer wire format: just enough to walk the fields of the graph.
enum WireType { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// Field numbers of the ONNX messages read here.
constexpr uint32_t kModelGraph = 7;
constexpr uint32_t kGraphInitializer = 5;
constexpr uint32_t kGraphInput = 11;
constexpr uint32_t kGraphOutput = 12;
constexpr uint32_t kTensorName = 8;
// The numbers below nest: a shape is reached through value info field 2, type field 1 and tensor
// type field 2, and a fixed size is field 1 inside each dimension.
constexpr uint32_t kValueInfoName = 1;
constexpr uint32_t kValueInfoType = 2;
constexpr uint32_t kTypeTensor = 1;
constexpr uint32_t kTensorTypeShape = 2;
constexpr uint32_t kShapeDim = 1;
constexpr uint32_t kDimValue = 1;

// Borrows the bytes, which must outlive it and its copies. Copies move independently, so passing
// one by value leaves the caller's position alone.
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : mPos(data), mEnd(data + size) {}

    bool AtEnd() const { return mPos == mEnd; }

    // Adds seven bits per byte, lowest first, while the top bit says that more follow: 0x96 0x01
    // gives 22 + (1 << 7) = 150. Fails when the range ends early or when ten bytes pass without a
    // last one.
    bool Varint(uint64_t &value)
    {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (mPos == mEnd) {
                return false;
            }
            uint8_t byte = *mPos++;
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        return false;
    }

    // Reads one field key and, for length-delimited fields, the sub-range.
    bool Field(uint32_t &number, uint32_t &type, Reader &payload, uint64_t &scalar)
    {
        uint64_t key = 0;
        if (!Varint(key)) {
            return false;
        }
        // The low three bits are the wire type and the rest is the field number: key 0x3A is 58,
        // so number 7 and type 2, the graph of a model.
        number = static_cast<uint32_t>(key >> 3);
        type = static_cast<uint32_t>(key & 7);
        switch (type) {
            case kVarint:
                return Varint(scalar);
            case kFixed64:
                return Skip(8);
            case kFixed32:
                return Skip(4);
            case kLengthDelimited: {
                uint64_t length = 0;
                // Compared as 64-bit values before the length is narrowed or added, so a huge
                // length cannot carry the cursor past the end.
                if (!Varint(length) || length > static_cast<uint64_t>(mEnd - mPos)) {
                    return false;
                }
                payload = Reader(mPos, static_cast<size_t>(length));
                mPos += length;
                return true;
            }
            // Group markers and undefined wire types are refused, since their size is unknown and
            // the walk could not continue.
            default:
                return false;
        }
    }

    std::string Text() const { return std::string(reinterpret_cast<const char *>(mPos), mEnd - mPos); }

private:
    bool Skip(size_t count)
    {
        if (count > static_cast<size_t>(mEnd - mPos)) {
            return false;
        }
        mPos += count;
        return true;
    }

    const uint8_t *mPos;
    const uint8_t *mEnd;
};

// Calls visit(number, type, payload, scalar) for every field; false when the
// bytes are malformed or visit says so.
template <typename Visit> bool ForEachField(Reader reader, Visit visit)
{
    uint32_t number = 0;
    uint32_t type = 0;
    Reader payload(nullptr, 0);
    // Payload and scalar keep their last value when a field of another type is read, so a visitor
    // must test the type before using either.
    uint64_t scalar = 0;
    while (!reader.AtEnd()) {
        if (!reader.Field(number, type, payload, scalar) || !visit(number, type, payload, scalar)) {
            return false;
        }
    }
    return true;
}

// Appends one entry per dimension, so the axis order is kept. A dimension without a fixed size
// leaves dim at -1.
bool ReadShape(Reader reader, std::vector<int64_t> &dims)
{
    return ForEachField(reader, [&dims](uint32_t number, uint32_t type, Reader payload, uint64_t) {
        if (number != kShapeDim || type != kLengthDelimited) {
            return true;
        }
        int64_t dim = -1;
        bool ok = ForEachField(payload, [&dim](uint32_t field, uint32_t fieldType, Reader, uint64_t scalar) {
            if (field == kDimValue && fieldType == kVarint) {
                dim = static_cast<int64_t>(scalar);
            }
            return true;
        });
        dims.push_back(dim);
        return ok;
    });
}

// The last sub-message with the given field number; present says if any.
bool FindMessage(Reader reader, uint32_t wanted, Reader &found, bool &present)
{
    present = false;
    return ForEachField(reader, [&](uint32_t number, uint32_t type, Reader payload, uint64_t) {
        if (number == wanted && type == kLengthDelimited) {
            found = payload;
            present = true;
        }
        return true;
    });
}

// A type that is not a tensor, or a tensor without a shape, is accepted and leaves dims empty;
// malformed bytes alone make it fail.
bool ReadValueInfo(Reader reader, DeclaredTensor &tensor)
{
    return ForEachField(reader, [&tensor](uint32_t number, uint32_t type, Reader payload, uint64_t) {
        if (type != kLengthDelimited) {
            return true;
        }
        if (number == kValueInfoName) {
            tensor.name = payload.Text();
            return true;
        }
        if (number != kValueInfoType) {
            return true;
        }
        Reader tensorType(nullptr, 0);
        Reader shape(nullptr, 0);
        bool present = false;
        if (!FindMessage(payload, kTypeTensor, tensorType, present)) {
            return false;
        }
        if (!present) {
            return true;
        }
        if (!FindMessage(tensorType, kTensorTypeShape, shape, present)) {
            return false;
        }
        return !present || ReadShape(shape, tensor.dims);
    });
}

} // namespace

// The result is reset first, so nothing from an earlier call remains. After a failure the graph
// may be partly filled and must not be used.
bool ReadDeclaredGraph(const uint8_t *data, size_t size, DeclaredGraph &graph, std::string &error)
{
    graph = DeclaredGraph();
    Reader graphReader(nullptr, 0);
    bool present = false;
    if (!FindMessage(Reader(data, size), kModelGraph, graphReader, present)) {
        error = "not a model file";
        return false;
    }
    if (!present) {
        error = "no graph in the model";
        return false;
    }
    std::set<std::string> initializers;
    // Inputs are held back because initializers may follow them in the bytes; filtering has to
    // wait until the whole graph has been walked.
    std::vector<DeclaredTensor> inputs;
    bool wellFormed = ForEachField(graphReader, [&](uint32_t number, uint32_t type, Reader payload, uint64_t) {
        if (type != kLengthDelimited) {
            return true;
        }
        if (number == kGraphInitializer) {
            std::string name;
            bool ok = ForEachField(payload, [&name](uint32_t field, uint32_t fieldType, Reader text, uint64_t) {
                if (field == kTensorName && fieldType == kLengthDelimited) {
                    name = text.Text();
                }
                return true;
            });
            initializers.insert(name);
            return ok;
        }
        if (number == kGraphInput || number == kGraphOutput) {
            DeclaredTensor tensor;
            if (!ReadValueInfo(payload, tensor)) {
                return false;
            }
            (number == kGraphInput ? inputs : graph.outputs).push_back(tensor);
        }
        return true;
    });
    if (!wellFormed) {
        error = "malformed graph";
        return false;
    }
    for (const DeclaredTensor &input : inputs) {
        // A name that is also an initializer already has its value in the model, so the caller is
        // not asked to supply it.
        if (initializers.count(input.name) == 0) {
            graph.inputs.push_back(input);
        }
    }
    if (graph.inputs.empty() || graph.outputs.empty()) {
        error = "the graph declares no inputs or no outputs";
        return false;
    }
    return true;
}

} // namespace Standin
