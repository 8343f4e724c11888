#include "ai/ai_post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tracking::AiParamTrans;
using Tracking::AiPostProcess;
using Tracking::kAiCellNum;
using Tracking::kAiRegressionNum;

int Cell(int anchor, int row, int col)
{
    return anchor * 81 + row * 9 + col;
}

struct Outcome {
    TKRect box;
    float score;
    AiParamTrans trans;
};

class AiPostProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mPost.Create(), 0); }

    // Target centre and size in frame pixels of a frame width x height, and the
    // crop's scale from frame to crop pixels.
    static AiParamTrans Trans(float cx, float cy, float w, float h, int width = 400, int height = 300,
                              float scale = 1.0F)
    {
        AiParamTrans trans = {};
        trans.width = width;
        trans.height = height;
        trans.scale = scale;
        trans.target = {cx, cy, w, h};
        return trans;
    }

    // Logits strongly favouring one cell, everything else far below.
    static std::vector<float> OneCell(int cell)
    {
        std::vector<float> cls(kAiCellNum, -20.0F);
        cls[cell] = 20.0F;
        return cls;
    }

    Outcome Run(const std::vector<float> &cls, std::vector<float> reg, AiParamTrans trans)
    {
        Outcome outcome = {{-1, -1, -1, -1}, -1.0F, trans};
        mPost.PostProcessCore(cls.data(), reg.data(), outcome.box, outcome.score, outcome.trans);
        return outcome;
    }

    AiPostProcess mPost;
};

TEST_F(AiPostProcessTest, AnchorsOnTheGrid)
{
    mPost.GetAnchorResult();
    const float sizes[5][2] = {{104, 32}, {88, 40}, {64, 64}, {40, 80}, {32, 96}};
    const float *anchors = mPost.Anchors();
    for (int a = 0; a < 5; ++a) {
        for (int r = 0; r < 9; ++r) {
            for (int k = 0; k < 9; ++k) {
                const int t = Cell(a, r, k);
                EXPECT_EQ(anchors[t], 8.0F * k - 32.0F) << a << "," << r << "," << k;
                EXPECT_EQ(anchors[kAiCellNum + t], 8.0F * r - 32.0F) << a << "," << r << "," << k;
                EXPECT_EQ(anchors[2 * kAiCellNum + t], sizes[a][0]) << a;
                EXPECT_EQ(anchors[3 * kAiCellNum + t], sizes[a][1]) << a;
            }
        }
    }
}

TEST_F(AiPostProcessTest, EqualLogitsLetTheWindowPickTheCentreOfTheBestAnchor)
{
    // Regression zero: every cell's box is its anchor, so the anchor shaped like
    // the target has penalty 1 and the window makes its centre cell win.
    struct Case {
        float w, h;
        int anchor;
    };
    const Case cases[] = {{104, 32, 0}, {88, 40, 1}, {64, 64, 2}, {40, 80, 3}, {32, 96, 4}, {60, 70, 2}};
    for (const Case &c : cases) {
        const std::vector<float> cls(kAiCellNum, 0.3F);
        const Outcome o = Run(cls, std::vector<float>(kAiRegressionNum, 0.0F), Trans(200, 150, c.w, c.h));
        EXPECT_EQ(mPost.BestAnchor(), c.anchor) << c.w << "x" << c.h;
        EXPECT_EQ(mPost.BestRow(), 4) << c.w << "x" << c.h;
        EXPECT_EQ(mPost.BestCol(), 4) << c.w << "x" << c.h;
        // The confidence is the plain sigmoid of the winner, without penalty or window.
        EXPECT_FLOAT_EQ(o.score, 1.0F / (1.0F + std::exp(-0.3F))) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(o.trans.target.x, 200.0F);
        EXPECT_FLOAT_EQ(o.trans.target.y, 150.0F);
    }
    // An exact match keeps the box.
    const Outcome o =
        Run(std::vector<float>(kAiCellNum, 0.3F), std::vector<float>(kAiRegressionNum, 0.0F), Trans(200, 150, 64, 64));
    EXPECT_EQ(o.box.x, 168);
    EXPECT_EQ(o.box.y, 118);
    EXPECT_EQ(o.box.width, 64);
    EXPECT_EQ(o.box.height, 64);
}

TEST_F(AiPostProcessTest, BestInCellZeroIsChosen)
{
    // Cell 0 is the top-left cell of the widest anchor: 32 pixels left and up.
    const Outcome o = Run(OneCell(0), std::vector<float>(kAiRegressionNum, 0.0F), Trans(200, 150, 104, 32));
    EXPECT_EQ(mPost.BestAnchor(), 0);
    EXPECT_EQ(mPost.BestRow(), 0);
    EXPECT_EQ(mPost.BestCol(), 0);
    EXPECT_EQ(o.box.x, 168 - 52);
    EXPECT_EQ(o.box.y, 118 - 16);
    EXPECT_EQ(o.box.width, 104);
    EXPECT_EQ(o.box.height, 32);
    EXPECT_GT(o.score, 0.99F);
}

TEST_F(AiPostProcessTest, NaNNeverWins)
{
    std::vector<float> cls(kAiCellNum, 0.0F);
    cls[Cell(2, 4, 4)] = std::nanf("");
    const Outcome o = Run(cls, std::vector<float>(kAiRegressionNum, 0.0F), Trans(200, 150, 64, 64));
    EXPECT_NE(mPost.BestAnchor(), 2);
    EXPECT_FLOAT_EQ(o.score, 0.5F);
}

TEST_F(AiPostProcessTest, ScaleConvertsBetweenCropAndFramePixels)
{
    // The crop is twice the frame's resolution: a 32 x 32 target is a 64 x 64
    // one in the crop, and a 16-pixel crop offset is 8 frame pixels.
    std::vector<float> reg(kAiRegressionNum, 0.0F);
    const int winner = Cell(2, 4, 4);
    reg[winner] = 0.25F; // dx in anchor widths: 16 crop pixels
    const Outcome o = Run(OneCell(winner), reg, Trans(200, 150, 32, 32, 400, 300, 2.0F));
    EXPECT_FLOAT_EQ(o.trans.target.x, 208.0F);
    EXPECT_FLOAT_EQ(o.trans.target.width, 32.0F);
    EXPECT_EQ(o.box.x, 192);
    EXPECT_EQ(o.box.y, 134);
    EXPECT_EQ(o.box.width, 32);
    EXPECT_EQ(o.box.height, 32);
}

TEST_F(AiPostProcessTest, ResultIsClampedToTheFrame)
{
    struct Case {
        const char *what;
        AiParamTrans trans;
        float dx, dw, dh; // regression of the winning cell (anchor 64 x 64)
        TKRect box;
    };
    const float quarter = std::log(4.0F / 64.0F);
    const Case cases[] = {
        {"width and height raised to 10", Trans(50, 40, 4, 4, 100, 80), 0.0F, quarter, quarter, {45, 35, 10, 10}},
        {"centre past the right edge", Trans(95, 40, 64, 64, 100, 80), 20.0F / 64.0F, 0, 0, {68, 8, 64, 64}},
        {"centre past the left edge", Trans(5, 40, 64, 64, 100, 80), -20.0F / 64.0F, 0, 0, {0, 8, 64, 64}},
        {"height cut to the frame", Trans(50, 15, 64, 64, 100, 30), 0.0F, 0, 0, {18, 0, 64, 30}},
    };
    for (const Case &c : cases) {
        std::vector<float> reg(kAiRegressionNum, 0.0F);
        const int winner = Cell(2, 4, 4);
        reg[winner] = c.dx;
        reg[2 * kAiCellNum + winner] = c.dw;
        reg[3 * kAiCellNum + winner] = c.dh;
        const Outcome o = Run(OneCell(winner), reg, c.trans);
        EXPECT_EQ(o.box.x, c.box.x) << c.what;
        EXPECT_EQ(o.box.y, c.box.y) << c.what;
        EXPECT_EQ(o.box.width, c.box.width) << c.what;
        EXPECT_EQ(o.box.height, c.box.height) << c.what;
    }
}

TEST_F(AiPostProcessTest, BoxIsMappedBackIntoTheUnrotatedFrame)
{
    // The rotated frame is 300 x 400; the box found there is 168, 118, 64, 64.
    AiParamTrans trans = Trans(200, 150, 64, 64, 300, 400);
    trans.rotateAngle = 90;
    const Outcome o = Run(std::vector<float>(kAiCellNum, 0.0F), std::vector<float>(kAiRegressionNum, 0.0F), trans);
    EXPECT_EQ(o.box.x, 118);
    EXPECT_EQ(o.box.y, 300 - 168 - 64 - 1);
    EXPECT_EQ(o.box.width, 64);
    EXPECT_EQ(o.box.height, 64);
}

} // namespace
