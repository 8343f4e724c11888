/*
 * Turns NV21 frames into the normalized planar float inputs of a model, as a 160-byte parameter
 * block describes, and then runs the model. Parse decodes the block, Check fills in the stages
 * that are switched off and refuses values that do not fit, and Prepare does crop, resize,
 * padding, colour conversion and normalization in one pass. Prepare has no bounds checks and
 * relies on Check having passed. RunAipp does this for the inputs of a model, while the C function
 * at the end exposes the preparation alone.
 */
#include "standin_aipp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "standin_handles.h"
#include "vo_log.h"

namespace Standin {
namespace {

constexpr int kChannels = 3;

// Copies the bytes, so an unaligned offset is fine; the value is taken in the host's byte order.
// The caller must keep the offset inside the block.
template <typename T> T Read(const uint8_t *block, size_t offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof(T));
    return value;
}

// Widens an IEEE half-precision value. 0x3C00 has exponent 15 and mantissa 0, so it becomes 1024 *
// 2^(15 - 25) = 1.
float HalfToFloat(uint16_t bits)
{
    int sign = (bits >> 15) != 0 ? -1 : 1;
    int exponent = (bits >> 10) & 0x1F;
    int mantissa = bits & 0x3FF;
    // Zero and subnormal values have no implicit leading 1024: bits 0x0001 give 2^-24.
    if (exponent == 0) {
        return static_cast<float>(sign) * std::ldexp(static_cast<float>(mantissa), -24);
    }
    if (exponent == 31) {
        return mantissa == 0 ? static_cast<float>(sign) * INFINITY : NAN;
    }
    return static_cast<float>(sign) * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

// The decoded block. After Check the switches no longer matter, because disabled stages have been
// given values that do nothing.
struct AippBlock {
    int32_t sourceWidth, sourceHeight;
    int16_t matrix[9];
    uint8_t offsets[3];
    bool crop, resize, padding;
    int32_t cropX, cropY, cropWidth, cropHeight;
    int32_t resizeInWidth, resizeInHeight, resizeOutWidth, resizeOutHeight;
    int32_t padTop, padBottom, padLeft, padRight;
    float mean[kChannels], minimum[kChannels], factor[kChannels];
};

// Copies fields without judging them; Check must follow before any value is used as a size or an
// index.
AippBlock Parse(const uint8_t *block)
{
    AippBlock b{};
    b.sourceWidth = Read<int32_t>(block, 8);
    b.sourceHeight = Read<int32_t>(block, 12);
    for (int i = 0; i < 9; ++i) {
        // Nine signed values, row by row: one row per output channel, one column each for Y, U and
        // V.
        b.matrix[i] = Read<int16_t>(block, 16 + 2 * i);
    }
    std::memcpy(b.offsets, block + 43, 3);
    b.crop = block[64] != 0;
    b.resize = block[65] != 0;
    b.padding = block[66] != 0;
    b.cropX = Read<int32_t>(block, 72);
    b.cropY = Read<int32_t>(block, 76);
    b.cropWidth = Read<int32_t>(block, 80);
    b.cropHeight = Read<int32_t>(block, 84);
    b.resizeInWidth = Read<int32_t>(block, 88);
    b.resizeInHeight = Read<int32_t>(block, 92);
    b.resizeOutWidth = Read<int32_t>(block, 96);
    b.resizeOutHeight = Read<int32_t>(block, 100);
    b.padTop = Read<int32_t>(block, 104);
    b.padBottom = Read<int32_t>(block, 108);
    b.padLeft = Read<int32_t>(block, 112);
    b.padRight = Read<int32_t>(block, 116);
    for (int c = 0; c < kChannels; ++c) {
        // Each group has three 16-bit values, and the groups start 8 bytes apart, which leaves two
        // unread bytes after each.
        b.mean[c] = Read<int16_t>(block, 120 + 2 * c);
        b.minimum[c] = Read<int16_t>(block, 128 + 2 * c);
        b.factor[c] = HalfToFloat(Read<uint16_t>(block, 136 + 2 * c));
    }
    return b;
}

// Applies the switches and checks that every field fits the image and the
// output; the sums are taken in 64 bits so that no field can wrap them.
bool Check(AippBlock &b, int32_t imageWidth, int32_t imageHeight, int32_t outWidth, int32_t outHeight,
           std::string &error)
{
    // The source may be smaller than the image buffer, for instance 640 x 480 in one made for 768
    // x 768. Staying within both sides keeps the reads inside the buffer, and even sides keep the
    // 2 x 2 chroma pairs whole.
    if (b.sourceWidth <= 0 || b.sourceHeight <= 0 || b.sourceWidth > imageWidth || b.sourceHeight > imageHeight ||
        b.sourceWidth % 2 != 0 || b.sourceHeight % 2 != 0) {
        error = "source size " + std::to_string(b.sourceWidth) + " x " + std::to_string(b.sourceHeight) +
                " is not an even size within the " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) +
                " image";
        return false;
    }
    // With the switch off, whatever the block holds in these fields is overwritten with the full
    // source, so Prepare needs no separate path.
    if (!b.crop) {
        b.cropX = 0;
        b.cropY = 0;
        b.cropWidth = b.sourceWidth;
        b.cropHeight = b.sourceHeight;
    }
    if (b.cropX < 0 || b.cropY < 0 || b.cropWidth <= 0 || b.cropHeight <= 0 ||
        int64_t{b.cropX} + b.cropWidth > b.sourceWidth || int64_t{b.cropY} + b.cropHeight > b.sourceHeight) {
        error = "crop " + std::to_string(b.cropWidth) + " x " + std::to_string(b.cropHeight) + " at (" +
                std::to_string(b.cropX) + ", " + std::to_string(b.cropY) + ") is not inside the source";
        return false;
    }
    if (!b.resize) {
        b.resizeInWidth = b.cropWidth;
        b.resizeInHeight = b.cropHeight;
        b.resizeOutWidth = b.cropWidth;
        b.resizeOutHeight = b.cropHeight;
    }
    // The resize input has to repeat the crop size exactly; the positive output size also keeps
    // Taps from dividing by zero.
    if (b.resizeInWidth != b.cropWidth || b.resizeInHeight != b.cropHeight || b.resizeOutWidth <= 0 ||
        b.resizeOutHeight <= 0) {
        error = "resize from " + std::to_string(b.resizeInWidth) + " x " + std::to_string(b.resizeInHeight) + " to " +
                std::to_string(b.resizeOutWidth) + " x " + std::to_string(b.resizeOutHeight) +
                " does not start from the crop";
        return false;
    }
    if (!b.padding) {
        b.padTop = b.padBottom = b.padLeft = b.padRight = 0;
    }
    // Padding and resized picture must fill the output exactly: 168 + 432 + 168 rows make 768.
    // This is what lets Prepare write the whole output without gaps or overruns.
    if (b.padTop < 0 || b.padBottom < 0 || b.padLeft < 0 || b.padRight < 0 ||
        int64_t{b.padLeft} + b.resizeOutWidth + b.padRight != outWidth ||
        int64_t{b.padTop} + b.resizeOutHeight + b.padBottom != outHeight) {
        error = "resized " + std::to_string(b.resizeOutWidth) + " x " + std::to_string(b.resizeOutHeight) +
                " with padding " + std::to_string(b.padTop) + ", " + std::to_string(b.padBottom) + ", " +
                std::to_string(b.padLeft) + ", " + std::to_string(b.padRight) + " is not the model input " +
                std::to_string(outWidth) + " x " + std::to_string(outHeight);
        return false;
    }
    for (int c = 0; c < kChannels; ++c) {
        // An infinite or NaN factor would spread to the output pixels, and HalfToFloat can return
        // both.
        if (!std::isfinite(b.factor[c])) {
            error = "factor of channel " + std::to_string(c) + " is not a number";
            return false;
        }
    }
    return true;
}

// Source indices and weight of the two samples along one axis of the crop;
// the chroma index is that of the pixel's 2 x 2 pair.
struct Tap {
    size_t first;
    size_t second;
    size_t firstChroma;
    size_t secondChroma;
    float weight; // of second
};

// Luma indices are pixels, chroma indices are pairs (x / 2 or y / 2).
void Taps(int32_t start, int32_t size, int32_t outSize, std::vector<Tap> &taps)
{
    taps.resize(static_cast<size_t>(outSize));
    double step = static_cast<double>(size) / outSize;
    for (int32_t i = 0; i < outSize; ++i) {
        // Enlarging puts the first positions below 0: from 2 to 4 pixels, index 0 lands at -0.25.
        // The clamp repeats the edge pixel and also makes the cast below round down.
        double position = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(size - 1));
        auto lower = static_cast<int32_t>(position);
        // Stops at the last pixel of the crop, so pixels beside the crop do not blend in.
        int32_t upper = std::min(lower + 1, size - 1);
        auto first = static_cast<size_t>(start + lower);
        auto second = static_cast<size_t>(start + upper);
        // Halving comes after the crop start was added, so an odd start still finds its pair:
        // pixel 3 belongs to pair 1. Chroma is blended with the luma weight, and two pixels of one
        // pair simply use it twice.
        taps[static_cast<size_t>(i)] = {first, second, first / 2, second / 2, static_cast<float>(position - lower)};
    }
}

// Kept between runs, so that a frame allocates nothing once the sizes were seen.
thread_local std::vector<Tap> t_columns;
// Separate for each thread, so simultaneous preparations do not overwrite one another's samples.
thread_local std::vector<Tap> t_rows;

void Prepare(const AippBlock &b, const uint8_t *image, int32_t outWidth, int32_t outHeight, float *out)
{
    std::vector<Tap> &columns = t_columns;
    std::vector<Tap> &rows = t_rows;
    Taps(b.cropX, b.cropWidth, b.resizeOutWidth, columns);
    Taps(b.cropY, b.cropHeight, b.resizeOutHeight, rows);
    const size_t stride = static_cast<size_t>(b.sourceWidth);
    const uint8_t *luma = image;
    // Chroma follows the rows of the source size, not of the buffer size. Its rows have the same
    // stride as luma, as one two-byte pair covers two pixels.
    const uint8_t *chroma = image + stride * static_cast<size_t>(b.sourceHeight);
    const size_t plane = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);
    float padded[kChannels];
    float scale[kChannels];
    float shift[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        // Padding is a channel value of 0 put through the same normalization as a pixel: mean 127,
        // minimum 0 and factor 1/128 give -0.9921875.
        padded[c] = (0.0F - b.mean[c] - b.minimum[c]) * b.factor[c];
        scale[c] = b.factor[c];
        shift[c] = b.mean[c] + b.minimum[c];
    }
    float matrix[9];
    for (int i = 0; i < 9; ++i) {
        // The coefficients are fixed-point with 256 as 1.0, so -128 means -0.5.
        matrix[i] = b.matrix[i] / 256.0F;
    }
    for (int32_t r = 0; r < outHeight; ++r) {
        float *row[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            row[c] = out + c * plane + static_cast<size_t>(r) * static_cast<size_t>(outWidth);
        }
        int32_t rr = r - b.padTop;
        bool inside = rr >= 0 && rr < b.resizeOutHeight;
        // In a row of top or bottom padding, begin and end both equal outWidth: the first loop
        // fills the whole row and the second does nothing.
        int32_t begin = inside ? b.padLeft : outWidth;
        int32_t end = inside ? b.padLeft + b.resizeOutWidth : outWidth;
        for (int32_t col = 0; col < begin; ++col) {
            for (int c = 0; c < kChannels; ++c) {
                row[c][col] = padded[c];
            }
        }
        for (int32_t col = end; col < outWidth; ++col) {
            for (int c = 0; c < kChannels; ++c) {
                row[c][col] = padded[c];
            }
        }
        if (!inside) {
            continue;
        }
        const Tap &ty = rows[static_cast<size_t>(rr)];
        const uint8_t *luma0 = luma + ty.first * stride;
        const uint8_t *luma1 = luma + ty.second * stride;
        const uint8_t *chroma0 = chroma + ty.firstChroma * stride;
        const uint8_t *chroma1 = chroma + ty.secondChroma * stride;
        const float wy1 = ty.weight;
        const float wy0 = 1.0F - wy1;
        for (int32_t col = begin; col < end; ++col) {
            const Tap &tx = columns[static_cast<size_t>(col - b.padLeft)];
            const float wx1 = tx.weight;
            const float wx0 = 1.0F - wx1;
            const size_t x0 = tx.first;
            const size_t x1 = tx.second;
            // A pair takes two bytes: pixel column 5 is in pair 2, with V at byte 4 and U at byte
            // 5.
            const size_t c0 = tx.firstChroma * 2;
            const size_t c1 = tx.secondChroma * 2;
            // V comes first in each pair, U second.
            float y = wy0 * (wx0 * luma0[x0] + wx1 * luma0[x1]) + wy1 * (wx0 * luma1[x0] + wx1 * luma1[x1]);
            float u = wy0 * (wx0 * chroma0[c0 + 1] + wx1 * chroma0[c1 + 1]) +
                      wy1 * (wx0 * chroma1[c0 + 1] + wx1 * chroma1[c1 + 1]);
            float v = wy0 * (wx0 * chroma0[c0] + wx1 * chroma0[c1]) + wy1 * (wx0 * chroma1[c0] + wx1 * chroma1[c1]);
            y -= b.offsets[0];
            u -= b.offsets[1];
            v -= b.offsets[2];
            for (int c = 0; c < kChannels; ++c) {
                const float *m = matrix + 3 * c;
                // Limits the converted colour to the 8-bit range before normalization, so shift
                // and scale see the same range as for the padding value.
                float value = std::clamp(m[0] * y + m[1] * u + m[2] * v, 0.0F, 255.0F);
                row[c][col] = (value - shift[c]) * scale[c];
            }
        }
    }
}

bool PrepareChecked(const uint8_t *block, const uint8_t *image, int32_t imageWidth, int32_t imageHeight,
                    int32_t outWidth, int32_t outHeight, float *out, std::string &error)
{
    if (outWidth <= 0 || outHeight <= 0) {
        error = "the model input has no pixels";
        return false;
    }
    AippBlock b = Parse(block);
    if (!Check(b, imageWidth, imageHeight, outWidth, outHeight, error)) {
        return false;
    }
    Prepare(b, image, outWidth, outHeight, out);
    return true;
}

} // namespace

int RunAipp(const char *operation, Model &model, ZEPH_TensorBuffer *inputs[], ZEPH_TensorAippPara *paras[],
            int inputCount, ZEPH_TensorBuffer *outputs[], int outputCount)
{
    const std::vector<Shape> &shapes = model.InputShapes();
    if (inputs == nullptr || paras == nullptr || inputCount != static_cast<int>(shapes.size())) {
        VO_LOGE("%s: model %s takes %zu image inputs with their parameter blocks, not %d", operation,
                model.Name().c_str(), shapes.size(), inputCount);
        return -1;
    }
    std::vector<std::vector<float>> &prepared = model.Scratch();
    // Sized once before the loop, because data keeps pointers into these vectors and a later
    // resize of the outer vector could invalidate what it refers to. The buffers stay with the
    // model for reuse.
    prepared.resize(shapes.size());
    std::vector<const float *> data;
    for (int i = 0; i < inputCount; ++i) {
        const HandleRegistry &live = HandleRegistry::Get();
        // Liveness is tested before the kind is read, as that read dereferences the handle.
        if (!live.Has(inputs[i]) || inputs[i]->kind != ZEPH_TensorBuffer::Kind::Image || !live.Has(paras[i])) {
            VO_LOGE("%s: input %d of model %s is not a live image buffer with a live parameter handle", operation, i,
                    model.Name().c_str());
            return -1;
        }
        const Shape &shape = shapes[static_cast<size_t>(i)];
        if (shape[0] != 1 || shape[1] != kChannels) {
            VO_LOGE("%s: input %d of model %s is not one three-channel image", operation, i, model.Name().c_str());
            return -1;
        }
        prepared[static_cast<size_t>(i)].resize(static_cast<size_t>(ElementCount(shape)));
        std::string error;
        const uint8_t *image = reinterpret_cast<const uint8_t *>(inputs[i]->storage.data());
        // The two sides order their axes differently: image dims hold width at 1 and height at 2,
        // the model shape holds height at 2 and width at 3.
        if (!PrepareChecked(paras[i]->block, image, inputs[i]->dims[1], inputs[i]->dims[2], shape[3], shape[2],
                            prepared[static_cast<size_t>(i)].data(), error)) {
            VO_LOGE("%s: model %s, parameter block %d: %s", operation, model.Name().c_str(), i, error.c_str());
            return -1;
        }
        data.push_back(prepared[static_cast<size_t>(i)].data());
    }
    return RunPrepared(operation, model, data, outputs, outputCount);
}

} // namespace Standin

// The caller vouches for the sizes: image needs imageWidth * imageHeight * 3 / 2 bytes and out
// needs 3 * outWidth * outHeight floats. A null block, image or out gives false with an empty
// reason.
extern "C" bool VoInferenceStandinPrepareAipp(const uint8_t *block, const uint8_t *image, int32_t imageWidth,
                                              int32_t imageHeight, int32_t outWidth, int32_t outHeight, float *out,
                                              char *error, size_t errorSize)
{
    std::string reason;
    bool ok = false;
    try {
        ok = block != nullptr && image != nullptr && out != nullptr &&
             Standin::PrepareChecked(block, image, imageWidth, imageHeight, outWidth, outHeight, out, reason);
    } catch (const std::exception &e) {
        reason = e.what();
    }
    if (!ok && error != nullptr && errorSize > 0) {
        // Cuts a long reason to errorSize and still terminates it. On success the error buffer is
        // left untouched.
        std::snprintf(error, errorSize, "%s", reason.c_str());
    }
    return ok;
}
