// The model's plane spectra, kept between trainings, give the same kernel as
// transforming the model again on every window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kcf/gaussian_kernel.h"
#include "kcf/vo_tracker.h"
#include "kcf/vo_tracker_test_access.h"
#include "kcf/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using Tracking::GaussianKernelGrid;

// A channel-planar set of interleaved maps with zero imaginary parts.
std::vector<float> RandomSet(const GaussianKernelGrid &grid, uint32_t seed, float &norm)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0F, 1.0F);
    std::vector<float> set(static_cast<size_t>(2 * grid.sizeX * grid.sizeY * grid.channels), 0.0F);
    norm = 0.0F;
    for (size_t i = 0; i < set.size(); i += 2) {
        set[i] = value(rng);
        norm += set[i] * set[i];
    }
    return set;
}

struct Grids {
    explicit Grids(const GaussianKernelGrid &grid)
        : cells(grid.sizeX * grid.sizeY), specA(2 * cells), specB(2 * cells), work(2 * cells), corrSum(cells)
    {
    }
    Tracking::GaussianKernelScratch Scratch()
    {
        return Tracking::GaussianKernelScratch{specA.data(), specB.data(), work.data(), corrSum.data()};
    }
    int32_t cells;
    std::vector<float> specA, specB, work, corrSum;
};

TEST(GaussianKernelTest, PlaneSpectraGiveTheSameBitsAsTheSet)
{
    const GaussianKernelGrid kGrids[] = {
        {24, 24, 22, 24, 0.6F}, // the tracker's grid
        {24, 24, 21, 24, 0.6F}, // an odd count: the last plane pairs with zeros
        {16, 16, 22, 16, 0.6F},
        {24, 24, 1, 24, 0.6F},
    };
    for (const GaussianKernelGrid &grid : kGrids) {
        SCOPED_TRACE(testing::Message() << grid.sizeX << " x " << grid.sizeY << ", " << grid.channels << " channels");
        float normA = 0.0F;
        float normB = 0.0F;
        std::vector<float> a = RandomSet(grid, 7, normA);
        std::vector<float> b = RandomSet(grid, 8, normB);
        Grids scratch(grid);

        std::vector<float> direct(2 * scratch.cells);
        Tracking::GaussianKernelSpectrum(a.data(), b.data(), normA, normB, grid, scratch.Scratch(), direct.data());

        std::vector<float> spectra(static_cast<size_t>(2 * scratch.cells * Tracking::GaussianKernelPlaneGrids(grid)));
        Tracking::GaussianKernelPlaneSpectra(b.data(), grid, scratch.work.data(), spectra.data());
        std::vector<float> cached(2 * scratch.cells);
        Tracking::GaussianKernelSpectrumOfSpectra(a.data(), spectra.data(), normA, normB, grid, scratch.Scratch(),
                                                  cached.data());

        EXPECT_EQ(std::memcmp(direct.data(), cached.data(), direct.size() * sizeof(float)), 0);
    }
}

// A detection right after the model learnt must see the new model: its
// kernel equals the one computed with the spectra made afresh.
TEST(GaussianKernelTest, TrackerTransformsTheModelAgainAfterLearning)
{
    using TrackerTestFrames::Background;
    using TrackerTestFrames::Input;
    using TrackerTestFrames::Object;
    using TrackerTestFrames::Scene;
    constexpr float kPadding = 2.5F;
    const Background background{3, 8, 110, 60};

    Tracking::VoTracker tracker;
    ASSERT_EQ(tracker.Create(), 0);
    auto first = Scene(320, 240, background, Object{TKRect{120, 90, 48, 48}, 5});
    TKRect box = {120, 90, 48, 48};
    ASSERT_EQ(tracker.Init(Input(first, kPadding), box), 1.0F);

    Tracking::TrackingResult result = {{0.0F, 0.0F}, 0.0F, 0.0F};
    for (int32_t step = 1; step <= 3; ++step) {
        auto frame = Scene(320, 240, background, Object{TKRect{120 + 3 * step, 90 + 2 * step, 48, 48}, 5});
        TKRect out = box;
        ASSERT_GT(tracker.Update(Input(frame, kPadding), out), 0.0F);
        box = out;

        Access::ObjectDetect(tracker, Input(frame, kPadding), result);
        const std::vector<float> kernel(Access::KernelFreq(tracker), Access::KernelFreq(tracker) + 2 * Access::kCells);
        Access::ModelFeatures(tracker); // marks the spectra stale
        Access::ObjectDetect(tracker, Input(frame, kPadding), result);
        EXPECT_EQ(std::memcmp(kernel.data(), Access::KernelFreq(tracker), kernel.size() * sizeof(float)), 0)
            << "after update " << step;
    }
    tracker.Destroy();
}

} // namespace
