// The colour model on small planar RGB patches: a red target on blue ground.
#include "kcf/features/colour_likelihood.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Tracking::ColourGrid;
using Tracking::ColourLikelihood;
using Tracking::PatchRect;

constexpr int32_t kSide = 40;
constexpr uint8_t kRed[3] = {220, 30, 30};
constexpr uint8_t kBlue[3] = {30, 30, 220};
constexpr uint8_t kGreen[3] = {30, 220, 30};
const PatchRect kWhole{0, 0, kSide, kSide};
// The target in the middle of the patch.
const PatchRect kTarget{14, 14, 26, 26};
// Cells of two pixels; the target 12 pixels wide.
const ColourGrid kGrid{9, 9, 2.0F, 12.0F};

class Patch {
public:
    explicit Patch(const uint8_t *ground) : mPixels(3 * kSide * kSide) { Fill(kWhole, ground); }
    void Fill(const PatchRect &r, const uint8_t *colour)
    {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                for (int32_t c = 0; c < 3; ++c) {
                    mPixels[static_cast<size_t>(c * kSide * kSide + y * kSide + x)] = colour[c];
                }
            }
        }
    }
    const uint8_t *Data() const { return mPixels.data(); }

private:
    std::vector<uint8_t> mPixels;
};

float Probability(const ColourLikelihood &model, const uint8_t *colour)
{
    return model.Probability(colour[0], colour[1], colour[2]);
}

class ColourLikelihoodTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(model.Create(kSide, kGrid.cols * kGrid.rows), 0); }

    ColourLikelihood model;
};

TEST_F(ColourLikelihoodTest, TargetColourIsLikelyAndGroundColourIsNot)
{
    Patch patch(kBlue);
    patch.Fill(kTarget, kRed);
    model.Learn(patch.Data(), kTarget, kWhole, 1.0F);
    ASSERT_TRUE(model.Learnt());
    EXPECT_FLOAT_EQ(Probability(model, kRed), 1.0F);
    EXPECT_FLOAT_EQ(Probability(model, kBlue), 0.0F);
    EXPECT_FLOAT_EQ(Probability(model, kGreen), 0.0F) << "a colour never seen is no evidence of the target";
}

// The target's histogram is its share of the target's pixels, the ground's
// of the ground's: a colour covering half the ground and the whole target is
// 1 / (1 + 0.5) target, however large the ground.
TEST_F(ColourLikelihoodTest, RegionsCountByTheirShareNotTheirSize)
{
    Patch patch(kBlue);
    patch.Fill(PatchRect{0, 0, kSide, kSide / 2}, kRed);
    patch.Fill(kTarget, kRed);
    // The band of the target's edge between its middle and its box is learnt by neither region.
    const int32_t ground = kSide * kSide - 12 * 12;
    const int32_t redGround = kSide * kSide / 2 - 12 * 6;
    model.Learn(patch.Data(), kTarget, kWhole, 1.0F);
    const float share = static_cast<float>(redGround) / static_cast<float>(ground);
    EXPECT_NEAR(Probability(model, kRed), 1.0F / (1.0F + share), 1.0F / 4096.0F);
}

// Pixels outside the frame are not the target's surroundings: red ground
// there teaches nothing.
TEST_F(ColourLikelihoodTest, PixelsOutsideTheValidPartAreNotLearnt)
{
    Patch patch(kBlue);
    patch.Fill(PatchRect{0, 0, 8, kSide}, kRed);
    patch.Fill(kTarget, kRed);
    model.Learn(patch.Data(), kTarget, PatchRect{8, 0, kSide, kSide}, 1.0F);
    EXPECT_FLOAT_EQ(Probability(model, kRed), 1.0F);
}

TEST_F(ColourLikelihoodTest, LaterFramesBlendAtTheRateAndRateOneStartsAgain)
{
    Patch first(kBlue);
    first.Fill(kTarget, kRed);
    model.Learn(first.Data(), kTarget, kWhole, 1.0F);
    const Patch allRed(kRed);
    model.Learn(allRed.Data(), kTarget, kWhole, 0.5F);
    // Target all red; ground half blue, half red.
    EXPECT_NEAR(Probability(model, kRed), 1.0F / 1.5F, 1.0F / 4096.0F);
    EXPECT_NEAR(Probability(model, kBlue), 0.0F, 1.0F / 4096.0F);
    model.Learn(allRed.Data(), kTarget, kWhole, 1.0F);
    EXPECT_NEAR(Probability(model, kRed), 0.5F, 1.0F / 4096.0F);
    EXPECT_FLOAT_EQ(Probability(model, kBlue), 0.0F) << "the first frame is forgotten";
}

TEST_F(ColourLikelihoodTest, AModelOfATargetOffTheFrameIsNotLearnt)
{
    const Patch patch(kRed);
    model.Learn(patch.Data(), kTarget, PatchRect{30, 0, kSide, kSide}, 1.0F);
    EXPECT_FALSE(model.Learnt());
    std::vector<float> response(static_cast<size_t>(kGrid.cols * kGrid.rows), 1.0F);
    model.Response(patch.Data(), kWhole, kGrid, response.data());
    for (float value : response) {
        EXPECT_FLOAT_EQ(value, 0.0F);
    }
}

// The response at each cell is the mean probability of the target-sized box
// there: highest where the box lies on the moved target, and 0 where less
// than half of the box lies in the frame.
TEST_F(ColourLikelihoodTest, ResponsePeaksWhereTheTargetMovedAndIsZeroOffTheFrame)
{
    Patch first(kBlue);
    first.Fill(kTarget, kRed);
    model.Learn(first.Data(), kTarget, kWhole, 1.0F);

    Patch moved(kBlue);
    moved.Fill(PatchRect{kTarget.left + 4, kTarget.top - 6, kTarget.right + 4, kTarget.bottom - 6}, kRed);
    std::vector<float> response(static_cast<size_t>(kGrid.cols * kGrid.rows), -1.0F);
    model.Response(moved.Data(), PatchRect{0, 0, 26, kSide}, kGrid, response.data());
    const int32_t centre = kGrid.cols / 2;
    const auto at = [&](int32_t row, int32_t col) { return response[static_cast<size_t>(row * kGrid.cols + col)]; };
    // The frame ends at column 26: the box at the target's place is cut to
    // 8 of its 12 columns, all red; the mean is over the part in the frame.
    EXPECT_FLOAT_EQ(at(centre - 3, centre + 2), 1.0F);
    EXPECT_FLOAT_EQ(at(centre - 3, centre + 3), 1.0F) << "half the box in the frame still counts";
    EXPECT_FLOAT_EQ(at(centre - 3, centre + 4), 0.0F) << "a third of the box in the frame does not";
    EXPECT_FLOAT_EQ(at(centre, centre), 8.0F * 6.0F / 144.0F) << "8 of its columns and 6 of its rows on the target";
    for (float value : response) {
        EXPECT_GE(value, 0.0F);
        EXPECT_LE(value, 1.0F);
    }
}

} // namespace
