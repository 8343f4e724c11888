#include "ai/ai_pre_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/log_capture.h"
#include "support/nv21_frame.h"
#include "utils/ai_tk_utils.h"

namespace {

using TestSupport::Nv21Frame;
using Tracking::AiParamTrans;
using Tracking::AiPreProcess;
using Tracking::CropRoi;

TEST(AiPreProcessTest, CalcRoiSquareCrops)
{
    struct Case {
        bool isTemplate;
        float cx, cy, w, h;
        CropRoi crop;
        float scale; // 0: not written
    };
    const float scale40x20 = 127.0F / std::sqrt(70.0F * 50.0F);
    const Case cases[] = {
        // 40 x 20: p 30, sz 59.16; the search side is sz * 198 / 127 = 92.23.
        {true, 120, 110, 40, 20, {90, 80, 148, 138}, 0.0F},
        {false, 120, 110, 40, 20, {74, 64, 165, 155}, scale40x20},
        // 64 x 64: sz 128, search 199.56.
        {true, 100, 100, 64, 64, {36, 36, 163, 163}, 0.0F},
        {false, 100, 100, 64, 64, {-1, -1, 198, 198}, 127.0F / 128.0F}, // -0.5 rounds away from zero
    };
    const AiPreProcess pre;
    for (const Case &c : cases) {
        AiParamTrans trans = {};
        trans.isTemplate = c.isTemplate;
        trans.target = {c.cx, c.cy, c.w, c.h};
        CropRoi crop = {};
        pre.CalcRoi(crop, trans);
        const char *kind = c.isTemplate ? "template" : "search";
        EXPECT_EQ(crop.left, c.crop.left) << kind << " " << c.w << "x" << c.h;
        EXPECT_EQ(crop.top, c.crop.top) << kind << " " << c.w << "x" << c.h;
        EXPECT_EQ(crop.right, c.crop.right) << kind << " " << c.w << "x" << c.h;
        EXPECT_EQ(crop.bottom, c.crop.bottom) << kind << " " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(trans.scale, c.scale) << kind << " " << c.w << "x" << c.h;
    }
}

TEST(AiPreProcessTest, CalcRoiOfExtremeBoxesStaysInRange)
{
    // Boxes a host may send: sides near the int32 limit, or negative sides
    // whose context size is not a number. The crop stays a square of at most
    // 2^30 pixels (none for the latter), with no overflow on the way.
    const float big = 2147483647.0F;
    const Tracking::TrackingRoi targets[] = {{big, big, big, big}, {-big, -big, big, big}, {10, 10, 20, -30}};
    const AiPreProcess pre;
    TestSupport::LogCapture log; // tiny scales are replaced by the division guard
    for (const Tracking::TrackingRoi &target : targets) {
        for (bool isTemplate : {true, false}) {
            AiParamTrans trans = {};
            trans.isTemplate = isTemplate;
            trans.target = target;
            CropRoi crop = {};
            pre.CalcRoi(crop, trans);
            const int64_t side = int64_t{crop.right} - crop.left + 1;
            EXPECT_EQ(side, int64_t{crop.bottom} - crop.top + 1) << target.x << " " << target.height;
            EXPECT_GE(side, 0) << target.x << " " << target.height;
            EXPECT_LE(side, int64_t{1} << 30) << target.x << " " << target.height;
        }
    }
}

// 160 x 120 grey frame (luma 60, neutral chroma, so R = G = B = luma) with a
// bright 40 x 20 block at 30, 20.
class AiPreProcessFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mPre.Create(), 0); }

    static constexpr TKRect kBlock = {30, 20, 40, 20};

    Nv21Frame mFrame{160, 120,
                     [](int x, int y) {
                         return static_cast<uint8_t>(x >= kBlock.x && x < kBlock.x + kBlock.width && y >= kBlock.y &&
                                                             y < kBlock.y + kBlock.height
                                                         ? 200
                                                         : 60);
                     },
                     [](int, int) { return 127; }, [](int, int) { return 127; }};
    AiPreProcess mPre;

    Tracking::TrackerInput Input(int angle)
    {
        Tracking::TrackerInput input;
        input.width = mFrame.Width();
        input.height = mFrame.Height();
        input.imageData = mFrame.Data();
        input.rotateAngle = angle;
        return input;
    }
};

TEST_F(AiPreProcessFrameTest, CropsComeFromTheRotatedFrameAtEveryAngle)
{
    struct Case {
        int angle;
        int width, height;
        float cx, cy; // target centre in the rotated frame
    };
    const Case cases[] = {
        {0, 160, 120, 50, 30},
        {90, 120, 160, 89, 50},
        {180, 160, 120, 109, 89},
        {270, 120, 160, 30, 109},
    };
    for (const Case &c : cases) {
        AiParamTrans trans = {};
        trans.isTemplate = true;
        std::vector<float> out(3 * 127 * 127, -1.0F);
        mPre.PreProcessCore(Input(c.angle), kBlock, trans, out.data());
        EXPECT_EQ(trans.width, c.width) << c.angle;
        EXPECT_EQ(trans.height, c.height) << c.angle;
        EXPECT_EQ(trans.rotateAngle, c.angle);
        EXPECT_FLOAT_EQ(trans.target.x, c.cx) << c.angle;
        EXPECT_FLOAT_EQ(trans.target.y, c.cy) << c.angle;
        // The long side of the block lies along the rotated frame's axis.
        EXPECT_FLOAT_EQ(trans.target.width, c.angle % 180 == 0 ? 40.0F : 20.0F) << c.angle;

        // The crop (59 a side around the block) is sampled into 127 x 127:
        // its centre is on the block, its corner on the background, in every plane.
        const int centre = 63 * 127 + 63;
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(out[p * 127 * 127 + centre], 200.0F, 1e-3) << c.angle << " plane " << p;
            EXPECT_NEAR(out[p * 127 * 127], 60.0F, 1e-3) << c.angle << " plane " << p;
        }
    }
}

TEST_F(AiPreProcessFrameTest, CropPastTheImageIsFilledWithMidGrey)
{
    // A box in the top-left corner: the search crop starts left of and above
    // the frame. Those samples are mid-grey whatever the input held before,
    // so the network input depends on this frame alone.
    for (float held : {-1.0F, 0.0F, 255.0F}) {
        AiParamTrans trans = {};
        trans.isTemplate = false;
        std::vector<float> out(3 * 198 * 198, held);
        mPre.PreProcessCore(Input(0), TKRect{0, 0, 40, 20}, trans, out.data());
        EXPECT_EQ(out[0], 128.0F) << held;
        EXPECT_EQ(out[2 * 198 * 198 + 197 * 198], 128.0F) << "blue plane, bottom-left: left of the frame, " << held;
        EXPECT_NEAR(out[197 * 198 + 197], 60.0F, 1e-3) << "bottom-right lies inside the frame, " << held;
    }
}

// The crop converts only the pixels the resampler reads: the network input
// must be what converting the whole rotated frame gives, wherever the box is.
TEST(AiPreProcessRegionTest, InputEqualsTheWholeFrameConversion)
{
    const Nv21Frame frame(
        200, 150, [](int x, int y) { return static_cast<uint8_t>((x * 37 + y * 101) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 53 + cy * 7) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 11 + cy * 89) % 256); });
    const TKRect boxes[] = {
        {80, 60, 30, 20},  {0, 0, 40, 20},     {-30, -20, 50, 40}, {170, 120, 40, 40},
        {190, 10, 9, 140}, {-500, 40, 20, 20}, {20, 148, 30, 2},   {0, 0, 200, 150},
    };
    AiPreProcess pre;
    ASSERT_EQ(pre.Create(), 0);
    for (int angle : {0, 90, 180, 270}) {
        for (const TKRect &box : boxes) {
            for (bool isTemplate : {true, false}) {
                Tracking::TrackerInput input;
                input.width = frame.Width();
                input.height = frame.Height();
                input.imageData = const_cast<uint8_t *>(frame.Data());
                input.rotateAngle = angle;
                AiParamTrans trans = {};
                trans.isTemplate = isTemplate;
                const int side = isTemplate ? 127 : 198;
                std::vector<float> got(3 * side * side, -1.0F);
                pre.PreProcessCore(input, box, trans, got.data());

                std::vector<uint8_t> rotated(frame.Size());
                Tracking::AiTkUtils::RotateImage(frame.Data(), rotated.data(), angle, frame.Width(), frame.Height());
                std::vector<uint8_t> rgb(static_cast<size_t>(trans.width) * trans.height * 3);
                Tracking::AiTkUtils::YUVnv21ToRGB(rotated.data(), rotated.data() + trans.width * trans.height,
                                                  rgb.data(), trans.width, trans.height);
                AiParamTrans again = trans;
                CropRoi crop = {};
                pre.CalcRoi(crop, again);
                std::vector<float> expected(3 * side * side, 128.0F);
                Tracking::AiTkUtils::BilinearResize(rgb.data(), expected.data(), {trans.width, trans.height}, crop,
                                                    side);
                ASSERT_EQ(0, std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)))
                    << "angle " << angle << " box " << box.x << "," << box.y << " " << box.width << "x" << box.height
                    << (isTemplate ? " template" : " search");
            }
        }
    }
}

} // namespace
