// The stand-in's pre-processing stage against a plain per-pixel form of the
// same rules, its refusal of blocks that do not fit, and the saliency model
// run through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "inference/standin/standin_aipp.h"
#include "inference/standin/standin_test_support.h"
#include "support/model_files.h"
#include "support/nv21_frame.h"

namespace {

using StandinTest::LoadedModel;
using StandinTest::StandinLog;
using TestSupport::Nv21Frame;

// The fields of one parameter block, with the values the saliency tracker
// writes at construction.
struct Block {
    int32_t sourceWidth = 768, sourceHeight = 768;
    // Three rows of three weights in units of 1/256, one row per output channel; the columns apply
    // to luma and the two chroma samples. 298 stands for 298 / 256, about 1.16.
    int16_t matrix[9] = {298, 0, 409, 298, -100, -208, 298, 516, 0};
    // Subtracted from luma and the two chroma samples before the matrix is applied.
    uint8_t offsets[3] = {16, 128, 128};
    // Index 2 switches padding. With all three at zero the whole source is the result and the
    // region fields are ignored.
    uint8_t switches[3] = {1, 1, 1};
    int32_t crop[4] = {0, 0, 768, 768}; // x, y, width, height
    int32_t resizeIn[2] = {768, 768};   // width, height
    int32_t resizeOut[2] = {256, 256};  // width, height
    int32_t padding[4] = {0, 0, 0, 0};  // top, bottom, left, right
    int16_t mean[4] = {123, 117, 104, 0};
    int16_t minimum[4] = {0, 0, 0, 0};
    // Half-precision bit patterns, not integers: 0x2462 has exponent 9 and mantissa 98, so it is
    // (1024 + 98) / 65536, about 0.0171.
    uint16_t factor[4] = {0x2462, 0x247B, 0x2476, 0x2000};

    // Crop, resize from the crop, and padding in one go.
    Block &Region(int32_t x, int32_t y, int32_t w, int32_t h, int32_t outW, int32_t outH, int32_t top = 0,
                  int32_t bottom = 0, int32_t left = 0, int32_t right = 0)
    {
        crop[0] = x, crop[1] = y, crop[2] = w, crop[3] = h;
        // The resize input has to repeat the crop size, so it is derived here and cannot drift
        // from the crop by accident.
        resizeIn[0] = w, resizeIn[1] = h;
        resizeOut[0] = outW, resizeOut[1] = outH;
        padding[0] = top, padding[1] = bottom, padding[2] = left, padding[3] = right;
        // Returned so that a test can spoil one field afterwards, as the resizeIn[0] = 99 case
        // does.
        return *this;
    }

    // Lays the fields out at the fixed byte offsets the service reads, in the byte order of the
    // host. Bytes that no field covers stay zero.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(kZephAippParaSize, 0);
        bytes[0] = bytes[1] = bytes[2] = 1;
        bytes[4] = 1;
        // Copies without a bounds check, so offset plus size must stay within the block. The
        // highest end used here is 136 + 8 = 144.
        auto put = [&bytes](size_t offset, const void *data, size_t size) {
            std::memcpy(bytes.data() + offset, data, size);
        };
        put(8, &sourceWidth, 4);
        put(12, &sourceHeight, 4);
        // Nine 16-bit values fill bytes 16 to 33. A changed element type would change sizeof and
        // spill into other fields.
        put(16, matrix, sizeof(matrix));
        put(43, offsets, 3);
        put(64, switches, 3);
        put(72, crop, sizeof(crop));
        put(88, resizeIn, sizeof(resizeIn));
        put(96, resizeOut, sizeof(resizeOut));
        put(104, padding, sizeof(padding));
        put(120, mean, sizeof(mean));
        put(128, minimum, sizeof(minimum));
        put(136, factor, sizeof(factor));
        return bytes;
    }
};

// Decodes a finite half-precision number; an exponent of 31 (infinity or not a number) has no
// special case, so Reference needs finite factors. 0x3C00 has exponent 15 and mantissa 0, giving
// 1024 * 2^-10 = 1.0.
double Half(uint16_t bits)
{
    int exponent = (bits >> 10) & 0x1F;
    double mantissa = bits & 0x3FF;
    // The exponent is biased by 15 and the mantissa has 10 fraction bits, hence 25. Exponent 0
    // marks a subnormal, which has no implied leading 1024 and a fixed scale of 2^-24.
    double value = exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(mantissa + 1024.0, exponent - 25);
    return (bits & 0x8000) != 0 ? -value : value;
}

// The rules written out pixel by pixel, in double precision.
std::vector<float> Reference(const Block &b, const Nv21Frame &frame, int outW, int outH)
{
    // Planar layout: the whole first channel, then the second, then the third.
    std::vector<float> out(static_cast<size_t>(3) * outW * outH);
    auto sample = [&](int x, int y, int k) -> double {
        if (k == 0) {
            return frame.Luma(x, y);
        }
        // Two columns and two rows share one chroma pair. For x = 5 and y = 3 the pair starts at
        // byte 4 of chroma row 1.
        int pair = (x / 2) * 2;
        return k == 1 ? frame.Chroma(pair + 1, y / 2) : frame.Chroma(pair, y / 2);
    };
    for (int r = 0; r < outH; ++r) {
        for (int c = 0; c < outW; ++c) {
            // Padding pixels keep this black value but still go through mean and factor below, so
            // with the default block the first channel becomes (0 - 123) * 0.0171, about -2.11,
            // not 0.
            double rgb[3] = {0, 0, 0};
            int rr = r - b.padding[0];
            int cc = c - b.padding[2];
            if (rr >= 0 && cc >= 0 && rr < b.resizeOut[1] && cc < b.resizeOut[0]) {
                // Maps pixel centres, not corners. With a crop 140 wide resized to 128, column 0
                // lands at 0.5 * 140 / 128 - 0.5, about 0.047.
                double u = (cc + 0.5) * b.crop[2] / b.resizeOut[0] - 0.5;
                double v = (rr + 0.5) * b.crop[3] / b.resizeOut[1] - 0.5;
                // Enlarging can put a position before the first sample: 21 pixels to 200 gives
                // about -0.45 for column 0. Clamping repeats the border sample instead of reading
                // outside the crop.
                u = std::fmin(std::fmax(u, 0.0), b.crop[2] - 1.0);
                v = std::fmin(std::fmax(v, 0.0), b.crop[3] - 1.0);
                int x0 = static_cast<int>(std::floor(u));
                int y0 = static_cast<int>(std::floor(v));
                // The right neighbour stops at the crop's edge, not the frame's, so pixels just
                // outside the crop never blend in.
                int x1 = std::min(x0 + 1, b.crop[2] - 1);
                int y1 = std::min(y0 + 1, b.crop[3] - 1);
                double fx = u - x0;
                double fy = v - y0;
                double yuv[3];
                for (int k = 0; k < 3; ++k) {
                    int ax = b.crop[0];
                    int ay = b.crop[1];
                    // Bilinear blend of four samples, relative to the crop's origin in the frame.
                    // The weights sum to 1, so subtracting the offset after the blend equals
                    // subtracting it from each sample.
                    yuv[k] = (1 - fy) * ((1 - fx) * sample(ax + x0, ay + y0, k) + fx * sample(ax + x1, ay + y0, k)) +
                             fy * ((1 - fx) * sample(ax + x0, ay + y1, k) + fx * sample(ax + x1, ay + y1, k)) -
                             b.offsets[k];
                }
                for (int ch = 0; ch < 3; ++ch) {
                    double value = 0;
                    for (int k = 0; k < 3; ++k) {
                        value += b.matrix[3 * ch + k] * yuv[k] / 256.0;
                    }
                    // Clamped to the 8-bit range before mean and factor; clamping later would let
                    // overshoot from the matrix through.
                    rgb[ch] = std::fmin(std::fmax(value, 0.0), 255.0);
                }
            }
            for (int ch = 0; ch < 3; ++ch) {
                out[(static_cast<size_t>(ch) * outH + r) * outW + c] =
                    static_cast<float>((rgb[ch] - b.mean[ch] - b.minimum[ch]) * Half(b.factor[ch]));
            }
        }
    }
    return out;
}

// Luma and chroma change along both axes at different rates, so swapped axes, swapped chroma bytes
// or a crop that is off by a pixel alter the result. The chroma values stay within 60 to 199 and
// 51 to 200.
Nv21Frame Scene(int width, int height)
{
    return Nv21Frame(
        width, height, [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 31) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>(60 + (cx * 5 + cy * 3) % 140); },
        [](int cx, int cy) { return static_cast<uint8_t>(200 - (cx * 2 + cy * 7) % 150); });
}

// Runs the stage on one image and returns its verdict. The output is filled with -1 first, which
// lets a caller see whether a refused block wrote anything.
bool Prepare(const Block &block, const Nv21Frame &frame, int imageW, int imageH, int outW, int outH,
             std::vector<float> &out, std::string &error)
{
    std::vector<uint8_t> bytes = block.Bytes();
    out.assign(static_cast<size_t>(3) * outW * outH, -1.0F);
    // Zeroed so that error becomes an empty string when the stage writes no reason.
    char reason[256] = {};
    bool ok = VoInferenceStandinPrepareAipp(bytes.data(), frame.Data(), imageW, imageH, outW, outH, out.data(), reason,
                                            sizeof(reason));
    error = reason;
    return ok;
}

TEST(StandinAippTest, PreparedInputsFollowTheBlockPixelByPixel)
{
    struct Case {
        const char *what;
        int frameW, frameH, outW, outH;
        std::function<void(Block &)> set;
    };
    // Padding plus resize output has to equal the requested output on both axes: the second case
    // has 8 + 120 = 128 across and 100 + 28 = 128 down, the third 28 + 200 + 28 = 256 and 80 + 96
    // + 80 = 256.
    const Case cases[] = {
        {"template crop, shrunk", 640, 480, 128, 128, [](Block &b) { b.Region(180, 140, 140, 70, 128, 128); }},
        {"padded on the left and bottom", 640, 480, 128, 128,
         [](Block &b) { b.Region(0, 300, 132, 180, 120, 100, 0, 28, 8, 0); }},
        {"enlarged, odd start", 320, 240, 256, 256,
         [](Block &b) { b.Region(33, 17, 21, 11, 200, 96, 80, 80, 28, 28); }},
        {"whole source, switches off", 128, 96, 128, 96,
         [](Block &b) {
             b.switches[0] = b.switches[1] = b.switches[2] = 0;
             b.Region(999, 999, -1, -1, 0, 0, -5, -5, -5, -5); // ignored when switched off
         }},
        {"other matrix, means and factors", 64, 64, 32, 32,
         [](Block &b) {
             b.Region(0, 0, 64, 64, 32, 32);
             b.matrix[1] = 50;
             b.matrix[8] = -30;
             b.offsets[0] = 0;
             b.mean[1] = -20;
             b.minimum[2] = 10;
             b.factor[0] = 0x3C00; // 1.0
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Nv21Frame frame = Scene(c.frameW, c.frameH);
        Block block;
        block.sourceWidth = c.frameW;
        block.sourceHeight = c.frameH;
        // Applied after the source size is set, so a case may override anything in the block.
        c.set(block);
        std::vector<float> prepared;
        std::string error;
        ASSERT_TRUE(Prepare(block, frame, c.frameW, c.frameH, c.outW, c.outH, prepared, error)) << error;
        // Reference ignores the switches, so once the stage has run on the nonsense region, the
        // block is rewritten to what switched-off stages amount to: the whole source at its own
        // size.
        if (block.switches[0] == 0) {
            block.Region(0, 0, c.frameW, c.frameH, c.frameW, c.frameH);
        }
        std::vector<float> expected = Reference(block, frame, c.outW, c.outH);
        size_t wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            // Mismatches are counted, so a wrong rule gives one failure and not one per value. The
            // tolerance covers the difference between the stage's arithmetic and the
            // double-precision reference.
            wrong += std::fabs(prepared[i] - expected[i]) > 1e-3F ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0U) << "first value " << prepared[0] << " against " << expected[0];
    }
}

TEST(StandinAippTest, BlocksThatDoNotFitAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(Block &)> set;
    };
    // The largest int32_t. Added to itself in 32 bits it wraps to -2, which would pass a plain
    // test of the right edge against the width.
    const int32_t kBig = 0x7FFFFFFF;
    const Case cases[] = {
        {"source larger than the image", [](Block &b) { b.sourceWidth = 770; }},
        {"odd source", [](Block &b) { b.sourceHeight = 479; }},
        {"no source", [](Block &b) { b.sourceWidth = 0; }},
        {"crop left of the source", [](Block &b) { b.Region(-2, 0, 100, 100, 256, 256); }},
        {"crop past the right edge", [](Block &b) { b.Region(600, 0, 42, 100, 256, 256); }},
        {"crop past the bottom edge", [](Block &b) { b.Region(0, 400, 100, 82, 256, 256); }},
        {"empty crop", [](Block &b) { b.Region(0, 0, 0, 100, 256, 256); }},
        {"crop that wraps", [kBig](Block &b) { b.Region(kBig, 0, kBig, 100, 256, 256); }},
        {"resize not from the crop", [](Block &b) { b.Region(0, 0, 100, 100, 256, 256).resizeIn[0] = 99; }},
        {"no resize output", [](Block &b) { b.Region(0, 0, 100, 100, 0, 256, 0, 0, 128, 128); }},
        {"sizes that do not add up", [](Block &b) { b.Region(0, 0, 100, 100, 250, 256, 0, 0, 2, 2); }},
        {"negative padding", [](Block &b) { b.Region(0, 0, 100, 100, 260, 256, 0, 0, -4, 0); }},
        {"padding that wraps", [kBig](Block &b) { b.Region(0, 0, 100, 100, 256, 256, kBig, 2 - kBig); }},
        {"padding switched off, sizes short",
         [](Block &b) {
             // 8 + 240 + 8 = 256 would fit, but with padding switched off only the 240 columns
             // count, and they fall short of the model's 256.
             b.Region(0, 0, 100, 100, 240, 256, 0, 0, 8, 8);
             b.switches[2] = 0;
         }},
        {"factor not a number", [](Block &b) { b.factor[1] = 0x7E00; }},
    };
    Nv21Frame frame = Scene(640, 480);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Block block;
        block.sourceWidth = 640;
        block.sourceHeight = 480;
        // A full-frame region whose sizes add up, from which each case then departs.
        block.Region(0, 0, 640, 480, 256, 256);
        c.set(block);
        std::vector<float> prepared;
        std::string error;
        // The image is exactly the frame, so any read past it shows in the sanitizer build.
        EXPECT_FALSE(Prepare(block, frame, 640, 480, 256, 256, prepared, error));
        EXPECT_FALSE(error.empty());
        // Prepare's fill value is still there, so the refusal came before the first output value.
        EXPECT_EQ(prepared[0], -1.0F) << "nothing is written";
    }
}

// The default saliency model through runAippModel: a textured region of the
// template frame is found in a frame where it moved, with a score above 3.
class StandinSaliencyTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // The model is loaded while the fixture is constructed; a failed load is reported here and the
    // test body does not run.
    void SetUp() override
    {
        ASSERT_EQ(mModel.loadResult, 0);
        for (int i = 0; i < 2; ++i) {
            // Larger than the test frame: 768 * 768 * 3 / 2 = 884736 bytes against 460800 for 640
            // x 480. The frame is packed at the start, and the block's source size tells how to
            // read it.
            mImages[i] = mProxy->ZEPH_ImageBuffer_create(1, 768, 768, 0);
            mParas[i] = mProxy->ZEPH_TensorAipp_create(1);
        }
        // Four distances for each of 256 cells, and below one score per cell of the 16 x 16 grid.
        mOutputs[0] = mProxy->ZEPH_TensorBuffer_create(1, 1, 256, 4);
        mOutputs[1] = mProxy->ZEPH_TensorBuffer_create(1, 1, 16, 16);
    }
    void TearDown() override
    {
        // Also runs when SetUp stops early; handles not created by then are still null, which the
        // service ignores.
        for (int i = 0; i < 2; ++i) {
            mProxy->ZEPH_TensorBuffer_destroy(mImages[i]);
            mProxy->ZEPH_TensorAipp_destroy(mParas[i]);
            mProxy->ZEPH_TensorBuffer_destroy(mOutputs[i]);
        }
    }

    // A frame with a 60 x 40 texture at (x, y) over a smooth background.
    static Nv21Frame Frame(int x, int y)
    {
        auto inside = [x, y](int px, int py) { return px >= x && py >= y && px < x + 60 && py < y + 40; };
        return Nv21Frame(
            kWidth, kHeight,
            [inside, x, y](int px, int py) {
                if (!inside(px, py)) {
                    return static_cast<uint8_t>(100 + (px + py) / 16);
                }
                // Hashes the position relative to the texture's corner, so the same pattern moves
                // along with (x, y). The unsigned factors make negative or large products wrap in
                // a defined way.
                uint32_t h = static_cast<uint32_t>((px - x) * 73856093U) ^ static_cast<uint32_t>((py - y) * 19349663U);
                // Multiplication binds tighter than the shift, so this takes the top 8 bits of the
                // wrapped product and yields 40 to 219.
                return static_cast<uint8_t>(40 + (h * 2654435761U >> 24) % 180);
            },
            [](int, int) { return static_cast<uint8_t>(128); }, [](int, int) { return static_cast<uint8_t>(128); });
    }

    // The region a box of (x, y, w, h) gives with a context factor, resized
    // to side (the box stays inside the frame here, so there is no padding).
    static Block Region(int x, int y, int w, int h, double factor, int side)
    {
        Block block;
        block.sourceWidth = kWidth;
        block.sourceHeight = kHeight;
        // Rounded down to even, since chroma is shared by pairs of pixels. Box (290, 210, 60, 40)
        // with factor 5 gives a 300 x 200 crop starting at (170, 130).
        int cw = static_cast<int>(w * factor) & ~1;
        int ch = static_cast<int>(h * factor) & ~1;
        int x0 = std::max(0, (x - (cw - w) / 2)) & ~1;
        int y0 = std::max(0, (y - (ch - h) / 2)) & ~1;
        // Frame size and start are both even, so cutting the crop at the frame's edge keeps it
        // even.
        cw = std::min(cw, kWidth - x0);
        ch = std::min(ch, kHeight - y0);
        return block.Region(x0, y0, cw, ch, side, side);
    }

    // Index 0 is the search image and index 1 the template, in the order of the model's inputs.
    // Results land in mOutputs and are overwritten by the next run.
    int Run(const Nv21Frame &current, const Nv21Frame &templateFrame, const Block &currentBlock,
            const Block &templateBlock)
    {
        const Nv21Frame *frames[2] = {&current, &templateFrame};
        const Block *blocks[2] = {&currentBlock, &templateBlock};
        for (int i = 0; i < 2; ++i) {
            std::memcpy(mProxy->ZEPH_TensorBuffer_getRawBuffer(mImages[i]), frames[i]->Data(), frames[i]->Size());
            std::vector<uint8_t> bytes = blocks[i]->Bytes();
            std::memcpy(mProxy->ZEPH_TensorAipp_getRawBuffer(mParas[i]), bytes.data(), bytes.size());
        }
        return mProxy->ZEPH_ModelManager_runAippModel(mModel.manager, mImages, mParas, 2, mOutputs, 2, 1000,
                                                      "FearModel");
    }

    AiModelManagerProxy *mProxy = AiModelManagerProxy::GetInstance();
    LoadedModel mModel{"FearModel", TestSupport::ModelPath("fear_aipp.omc")};
    ZEPH_TensorBuffer *mImages[2] = {};
    ZEPH_TensorAippPara *mParas[2] = {};
    ZEPH_TensorBuffer *mOutputs[2] = {};
};

TEST_F(StandinSaliencyTest, TheRegionIsFoundWhereItMovedWithAScoreAboveThree)
{
    const int x = 290;
    const int y = 210;
    Nv21Frame templateFrame = Frame(x, y);
    Block templateBlock = Region(x, y, 60, 40, 1.4, 128);
    // Cut around the old position while the texture moves, as in tracking. It spans 170 to 470
    // across and 130 to 330 down, so each shifted texture below stays inside.
    Block searchBlock = Region(x, y, 60, 40, 5.0, 256);
    struct Case {
        int dx, dy;
    };
    for (const Case &c : {Case{0, 0}, Case{12, -6}, Case{-30, 20}, Case{50, 30}}) {
        SCOPED_TRACE(testing::Message() << "moved " << c.dx << ", " << c.dy);
        ASSERT_EQ(Run(Frame(x + c.dx, y + c.dy), templateFrame, searchBlock, templateBlock), 0);
        const float *distances = static_cast<const float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mOutputs[0]));
        const float *scores = static_cast<const float *>(mProxy->ZEPH_TensorBuffer_getRawBuffer(mOutputs[1]));
        int best = 0;
        for (int i = 1; i < 256; ++i) {
            best = scores[i] > scores[best] ? i : best;
        }
        EXPECT_GT(scores[best], 3.0F);
        // Back into frame pixels as the tracker decodes a cell.
        double sx = static_cast<double>(searchBlock.crop[2]) / 256;
        double sy = static_cast<double>(searchBlock.crop[3]) / 256;
        // Cells are 16 input pixels apart, and the distances reach left, up, right and down from
        // them. Unmoved, the texture's centre falls on cell (8, 8): an exact left distance of 25.6
        // gives (128 - 25.6) * 300 / 256 + 170 = 290.
        double x1 = (16 * (best % 16) - distances[4 * best]) * sx + searchBlock.crop[0];
        double y1 = (16 * (best / 16) - distances[4 * best + 1]) * sy + searchBlock.crop[1];
        double x2 = (16 * (best % 16) + distances[4 * best + 2]) * sx + searchBlock.crop[0];
        double y2 = (16 * (best / 16) + distances[4 * best + 3]) * sy + searchBlock.crop[1];
        EXPECT_NEAR(x1, x + c.dx, 4.0);
        EXPECT_NEAR(y1, y + c.dy, 4.0);
        EXPECT_NEAR(x2 - x1, 60.0, 4.0);
        EXPECT_NEAR(y2 - y1, 40.0, 4.0);
    }
}

TEST_F(StandinSaliencyTest, ABadBlockOrWrongBuffersFailTheRun)
{
    Nv21Frame frame = Frame(100, 100);
    Block good = Region(100, 100, 60, 40, 5.0, 256);
    Block templateBlock = Region(100, 100, 60, 40, 1.4, 128);
    Block outside = good;
    // The crop is 300 wide, so starting at 630 it runs to 930, past the 640-pixel source.
    outside.crop[0] = kWidth - 10;
    StandinLog log;
    EXPECT_NE(Run(frame, frame, outside, templateBlock), 0);
    EXPECT_TRUE(log.Contains("is not inside the source"));
    // The template block on the search input: sizes that do not add up.
    EXPECT_NE(Run(frame, frame, templateBlock, templateBlock), 0);
    EXPECT_TRUE(log.Contains("is not the model input 256 x 256"));

    // The same buffers and blocks succeed here, so each failure below comes from the one argument
    // that is changed.
    ASSERT_EQ(Run(frame, frame, good, templateBlock), 0);
    // Tensor buffers where images are expected; the handles themselves are live.
    ZEPH_TensorBuffer *tensors[2] = {mOutputs[0], mOutputs[1]};
    EXPECT_NE(
        mProxy->ZEPH_ModelManager_runAippModel(mModel.manager, tensors, mParas, 2, mOutputs, 2, 1000, "FearModel"), 0);
    ZEPH_TensorAippPara *noParas[2] = {mParas[0], nullptr};
    EXPECT_NE(
        mProxy->ZEPH_ModelManager_runAippModel(mModel.manager, mImages, noParas, 2, mOutputs, 2, 1000, "FearModel"), 0);
    EXPECT_NE(
        mProxy->ZEPH_ModelManager_runAippModel(mModel.manager, mImages, mParas, 1, mOutputs, 2, 1000, "FearModel"), 0);
    EXPECT_NE(
        mProxy->ZEPH_ModelManager_runAippModel(mModel.manager, mImages, mParas, 2, mOutputs, 1, 1000, "FearModel"), 0);
}

} // namespace
