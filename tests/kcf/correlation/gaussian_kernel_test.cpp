// The Gaussian correlation kernel follows its definition, keeps its golden
// bins on the tracker's grid, and gives the same bits from the model's plane
// spectra, kept between trainings, as from transforming the model again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kcf/correlation/gaussian_kernel.h"
#include "kcf/tracker/vo_tracker.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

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

// The kernel by its definition, in the spatial domain and in double: at
// offset (dy, dx) the Gaussian of the mean squared distance between a,
// shifted cyclically by (dy, dx), and b; then its spectrum by a plain DFT.
std::vector<double> DefinitionSpectrum(const std::vector<float> &a, const std::vector<float> &b, float normA,
                                       float normB, const GaussianKernelGrid &grid)
{
    const int32_t w = grid.sizeX;
    const int32_t h = grid.sizeY;
    const int32_t cells = w * h;
    const auto at = [&](const std::vector<float> &set, int32_t c, int32_t y, int32_t x) {
        return static_cast<double>(set[static_cast<size_t>(2 * (c * cells + y * w + x))]);
    };
    std::vector<double> map(static_cast<size_t>(cells));
    const double count = static_cast<double>(cells) * grid.channels;
    const double sigma2 = static_cast<double>(grid.sigma) * grid.sigma;
    for (int32_t dy = 0; dy < h; ++dy) {
        for (int32_t dx = 0; dx < w; ++dx) {
            double dot = 0.0;
            for (int32_t c = 0; c < grid.channels; ++c) {
                for (int32_t y = 0; y < h; ++y) {
                    for (int32_t x = 0; x < w; ++x) {
                        dot += at(a, c, (y + dy) % h, (x + dx) % w) * at(b, c, y, x);
                    }
                }
            }
            const double d = std::max(0.0, (static_cast<double>(normA) + normB - 2.0 * dot) / count);
            map[static_cast<size_t>(dy * w + dx)] = std::exp(-d / sigma2);
        }
    }
    const double pi = std::acos(-1.0);
    std::vector<double> spectrum(static_cast<size_t>(2 * cells), 0.0);
    for (int32_t v = 0; v < h; ++v) {
        for (int32_t u = 0; u < w; ++u) {
            double re = 0.0;
            double im = 0.0;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const double angle = -2.0 * pi * (static_cast<double>(v * y) / h + static_cast<double>(u * x) / w);
                    re += map[static_cast<size_t>(y * w + x)] * std::cos(angle);
                    im += map[static_cast<size_t>(y * w + x)] * std::sin(angle);
                }
            }
            spectrum[static_cast<size_t>(2 * (v * w + u))] = re;
            spectrum[static_cast<size_t>(2 * (v * w + u) + 1)] = im;
        }
    }
    return spectrum;
}

const GaussianKernelGrid kGrids[] = {
    {24, 24, 22, 24, 0.6F}, // the tracker's grid
    {24, 24, 21, 24, 0.6F}, // an odd count: the last plane pairs with zeros
    {16, 16, 22, 16, 0.6F},
    {24, 24, 1, 24, 0.6F},
};

// Sets close enough that the distances stay within a few sigma, so the
// kernel map is not flat and every bin of its spectrum carries weight.
std::vector<float> NearSet(const std::vector<float> &base, uint32_t seed, float spread, float &norm)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-spread, spread);
    std::vector<float> set = base;
    norm = 0.0F;
    for (size_t i = 0; i < set.size(); i += 2) {
        set[i] += value(rng);
        norm += set[i] * set[i];
    }
    return set;
}

TEST(GaussianKernelTest, CorrelationAndSelfCorrelationFollowTheDefinition)
{
    for (const GaussianKernelGrid &grid : kGrids) {
        SCOPED_TRACE(testing::Message() << grid.sizeX << " x " << grid.sizeY << ", " << grid.channels << " channels");
        float normA = 0.0F;
        float normB = 0.0F;
        std::vector<float> base = RandomSet(grid, 5, normA);
        std::vector<float> a = NearSet(base, 6, 0.2F, normA);
        std::vector<float> b = NearSet(base, 7, 0.2F, normB);
        Grids scratch(grid);
        std::vector<float> kernel(2 * scratch.cells);
        const struct {
            const char *name;
            const std::vector<float> &second;
            float secondNorm;
        } pairs[] = {{"a with b", b, normB}, {"a with itself", a, normA}};
        for (const auto &pair : pairs) {
            const std::vector<double> want = DefinitionSpectrum(a, pair.second, normA, pair.secondNorm, grid);
            Tracking::GaussianKernelSpectrum(a.data(), pair.second.data(), normA, pair.secondNorm, grid,
                                             scratch.Scratch(), kernel.data());
            // Float sums over a grid: within a millionth of the spectrum's DC.
            const double tolerance = 1e-5 * std::fabs(want[0]);
            int32_t off = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                off += std::fabs(kernel[i] - want[i]) > tolerance ? 1 : 0;
            }
            EXPECT_EQ(off, 0) << pair.name << ": DC " << kernel[0] << " against " << want[0];
        }
    }
}

// A set from a closed form, the same on every platform.
std::vector<float> WaveSet(const GaussianKernelGrid &grid, float phase, float &norm)
{
    std::vector<float> set(static_cast<size_t>(2 * grid.sizeX * grid.sizeY * grid.channels), 0.0F);
    norm = 0.0F;
    for (size_t i = 0; i < set.size(); i += 2) {
        const float n = static_cast<float>(i / 2);
        set[i] = 0.5F * std::sin(0.37F * n + phase) + 0.25F * std::cos(0.011F * n * n);
        norm += set[i] * set[i];
    }
    return set;
}

// Bins of the tracker grid's kernel spectrum as the tracker computed them
// when its kernel was last changed on purpose; a change to them is a change
// to every tracked box.
TEST(GaussianKernelTest, TrackerGridKeepsItsGoldenBins)
{
    const GaussianKernelGrid grid = kGrids[0];
    float normA = 0.0F;
    float normB = 0.0F;
    const std::vector<float> a = WaveSet(grid, 0.0F, normA);
    const std::vector<float> b = WaveSet(grid, 0.3F, normB);
    Grids scratch(grid);
    std::vector<float> withB(2 * scratch.cells);
    std::vector<float> self(2 * scratch.cells);
    Tracking::GaussianKernelSpectrum(a.data(), b.data(), normA, normB, grid, scratch.Scratch(), withB.data());
    Tracking::GaussianKernelSpectrum(a.data(), a.data(), normA, normA, grid, scratch.Scratch(), self.data());
    const struct {
        int32_t bin;
        float withB[2];
        float self[2];
    } golden[] = {
        {0, {249.719437F, 0.0F}, {249.441742F, 0.0F}},
        {1, {5.60877991F, -0.00396704674F}, {5.63269234F, 0.0F}},
        {25, {0.210451648F, -0.0030757417F}, {0.216019288F, 0.0F}},
        {300, {0.166376591F, 0.0F}, {0.171158791F, 0.0F}},
        {575, {0.210451543F, 0.00307561923F}, {0.216019392F, 0.0F}},
    };
    // A few ulps of the DC: the vector forms may contract products differently.
    const auto near = [](float want) { return 1e-5F + 4e-7F * std::fabs(want); };
    for (const auto &g : golden) {
        SCOPED_TRACE(testing::Message() << "bin " << g.bin);
        for (int32_t part = 0; part < 2; ++part) {
            EXPECT_NEAR(withB[2 * g.bin + part], g.withB[part], near(g.withB[part]));
            EXPECT_NEAR(self[2 * g.bin + part], g.self[part], near(g.self[part]));
        }
    }
}

TEST(GaussianKernelTest, PlaneSpectraGiveTheSameBitsAsTheSet)
{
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
