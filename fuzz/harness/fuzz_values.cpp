/*
 * Turns input bytes into the numbers, boxes and pictures of a frame. The number and box functions
 * spend a byte on choosing how a value is made, from edge tables, narrow ranges or raw bits, so
 * how many bytes a value takes can depend on that byte. Scene keeps a moving square, and MakeFrame
 * paints it into a fresh buffer through Fill. Pixels follow from the scene, size and salt alone,
 * so an input replays with the same pictures.
 */
#include "harness/fuzz_values.h"

#include <cfloat>
#include <climits>
#include <limits>

namespace FuzzHarness {
namespace {

const int32_t kSpecialInts[] = {
    0,  1,  -1, 2,  3,       16,         100,     767,     768,     769,         21,          24,
    25, 29, 30, 31, 1 << 25, -(1 << 25), 1 << 30, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 65535,
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenorm = std::numeric_limits<float>::denorm_min();
const float kSpecialFloats[] = {0.0F,    -0.0F,  1.0F,  -1.0F,   0.5F,   1.0000001F, 2.0F,    9.95F,
                                10.0F,   0.14F,  0.15F, 0.18F,   0.236F, 0.3F,       FLT_MAX, -FLT_MAX,
                                FLT_MIN, 1e-30F, 1e30F, kDenorm, kNaN,   -kNaN,      kInf,    -kInf};

const int32_t kUnusableSides[] = {0, -1, -2, -7, -320, -(1 << 20), INT_MIN, INT_MIN + 1};

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343U ^ y * 0xD8163841U ^ seed * 0xCB1AB31FU;
    h ^= h >> 13;
    h *= 0x5BD1E995U;
    h ^= h >> 15;
    return h;
}

} // namespace

int32_t DrawInt(FuzzReader &r)
{
    switch (r.Below(4)) {
        case 0:
            return r.Pick(kSpecialInts);
        case 1:
            return static_cast<int8_t>(r.U8());
        case 2:
            return static_cast<int16_t>(r.U16());
        default:
            return r.I32();
    }
}

float DrawFloat(FuzzReader &r)
{
    switch (r.Below(4)) {
        case 0:
            return r.Pick(kSpecialFloats);
        case 1:
            return static_cast<float>(r.U8()) / 64.0F;
        case 2:
            return static_cast<float>(static_cast<int16_t>(r.U16())) / 1000.0F;
        default:
            return r.RawFloat();
    }
}

int32_t DrawSide(FuzzReader &r)
{
    // Bytes 0 to 7 give an unusable side, 8 to 207 a side of 1 to 720, and 208 to 255 a side of 1
    // to 1024.
    uint8_t mode = r.U8();
    if (mode < 8) {
        return r.Pick(kUnusableSides);
    }
    // The common sides decode as they did when 720 was the largest, so saved inputs keep their frames.
    return 1 + r.U16() % (mode < 208 ? 720 : kMaxFrameSide);
}

void DrawSize(FuzzReader &r, int32_t &width, int32_t &height)
{
    width = DrawSide(r);
    height = DrawSide(r);
    if (width > 0 && height > 0 && static_cast<int64_t>(width) * height > kMaxFrameArea) {
        // Only the height gives way: 1024 x 1000 is too large, so the height becomes 786432 / 1024
        // = 768.
        height = kMaxFrameArea / width > 0 ? kMaxFrameArea / width : 1;
    }
}

TKRect DrawRect(FuzzReader &r, int32_t frameWidth, int32_t frameHeight)
{
    // The fallback of 64 keeps the modulo below from dividing by zero when the frame size is
    // unusable.
    const int32_t w = frameWidth > 0 ? frameWidth : 64;
    const int32_t h = frameHeight > 0 ? frameHeight : 64;
    switch (r.Below(8)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            TKRect rect;
            // For w = 160 this is 0 to 240 less 40, so x runs from -40 to 200 and a box can lie
            // partly or fully outside the frame.
            rect.x = static_cast<int32_t>(r.U16() % (w + w / 2 + 1)) - w / 4;
            rect.y = static_cast<int32_t>(r.U16() % (h + h / 2 + 1)) - h / 4;
            rect.width = 1 + r.U16() % w;
            rect.height = 1 + r.U16() % h;
            return rect;
        }
        case 5:
        case 6:
            // Braces evaluate left to right, so the four draws take the input's bytes in the order
            // written.
            return TKRect{DrawInt(r), DrawInt(r), DrawInt(r), DrawInt(r)};
        default:
            return TKRect{0, 0, 0, 0};
    }
}

int32_t DrawLabel(FuzzReader &r)
{
    uint8_t mode = r.U8();
    return mode < 224 ? mode % 32 : DrawInt(r);
}

void Scene::Draw(FuzzReader &r)
{
    seed = r.U32();
    objectX = r.U16() % kMaxFrameSide;
    objectY = r.U16() % kMaxFrameSide;
    objectSide = 4 + r.U8();
    // The remainder keeps its sign, so a step is -7 to 7 pixels a frame.
    stepX = static_cast<int8_t>(r.U8()) % 8;
    stepY = static_cast<int8_t>(r.U8()) % 8;
}

void Scene::Fill(std::vector<uint8_t> &bytes, int32_t width, int32_t height, uint32_t salt) const
{
    const size_t lumaSize = static_cast<size_t>(width) * height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool inObject = x >= objectX && y >= objectY && x < objectX + objectSide && y < objectY + objectSide;
            // The salt changes only the background, so two frames with different salts still show
            // the same square.
            uint32_t h =
                inObject ? Hash((x - objectX) / 3, (y - objectY) / 3, seed + 7) : Hash(x / 8, y / 8, seed ^ salt);
            // The square is 230 or 20 against a background of 64 to 191, so it stands out at
            // either value.
            bytes[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(inObject ? (h & 1U ? 230 : 20) : 64 + h % 128);
        }
    }
    for (size_t b = lumaSize; b < bytes.size(); ++b) {
        // Chroma stays near neutral: 128 plus 0 to 31, less 16, gives 112 to 143.
        bytes[b] = static_cast<uint8_t>(128 + Hash(static_cast<uint32_t>(b), 0, seed) % 32 - 16);
    }
}

std::unique_ptr<std::vector<uint8_t>> MakeFrame(const Scene &scene, int32_t width, int32_t height, uint32_t salt)
{
    if (width <= 0 || height <= 0) {
        return std::make_unique<std::vector<uint8_t>>(16, 128);
    }
    auto bytes = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(width) * height * 3 / 2);
    scene.Fill(*bytes, width, height, salt);
    return bytes;
}

} // namespace FuzzHarness
