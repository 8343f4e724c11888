// The model's plane spectra, kept between trainings, give the same kernel as
// transforming the model again on every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kcf/fft.h"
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
    // Zero filling sets the imaginary slots; the loop below steps by two and writes just the real
    // ones.
    std::vector<float> set(static_cast<size_t>(2 * grid.sizeX * grid.sizeY * grid.channels), 0.0F);
    norm = 0.0F;
    for (size_t i = 0; i < set.size(); i += 2) {
        set[i] = value(rng);
        // Returns the sum of squares over all channels through norm; the kernel needs it next to
        // the set itself.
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
    // Declared ahead of the vectors because the constructor sizes them from it; moving it below
    // them would size them from an unset value.
    int32_t cells;
    std::vector<float> specA, specB, work, corrSum;
};

// The kernel as the tracker first computed it: the cross-power spectrum
// summed straight into one interleaved grid, bin by bin in the walk's order.
void PlainKernelSpectrum(const float *a, const float *b, float normA, float normB, const GaussianKernelGrid &grid,
                         Grids &s, float *kernelFreq)
{
    const int32_t cells = grid.sizeX * grid.sizeY;
    // Packs two real planes into one complex grid, the first as real and the second as imaginary
    // part, so that one transform serves both. With an odd number of channels the last plane has
    // no partner and zeros take its place.
    const auto pack = [&](const float *set, int32_t first, float *work) {
        const float *re = set + 2 * first * cells;
        const float *im = first + 1 < grid.channels ? re + 2 * cells : nullptr;
        for (int32_t i = 0; i < cells; ++i) {
            work[2 * i] = re[2 * i];
            work[2 * i + 1] = im != nullptr ? im[2 * i] : 0.0F;
        }
    };
    float *cross = kernelFreq;
    std::fill(cross, cross + 2 * cells, 0.0F);
    // Decided by address, not by content: two equal sets in different memory take the general
    // path.
    const bool self = a == b;
    // Steps over pairs of planes: 22 channels need 11 transforms per set, and so do 21.
    for (int32_t k = 0; k < grid.channels; k += 2) {
        pack(a, k, s.work.data());
        Tracking::FFTApply2d(s.work.data(), s.work.data() + 1, s.specA.data(), s.specA.data() + 1, grid.fftSize, -1);
        if (!self) {
            pack(b, k, s.work.data());
            Tracking::FFTApply2d(s.work.data(), s.work.data() + 1, s.specB.data(), s.specB.data() + 1, grid.fftSize,
                                 -1);
        }
        const float *z = s.specA.data();
        const float *y = s.specB.data();
        // Adds the share of bin u and of its mirror m, the bin of the negated frequency. The two
        // packed planes can be told apart only with both at hand, as a real plane's spectrum at m
        // is the conjugate of that at u.
        const auto add = [&](int32_t u, int32_t m) {
            const float zr = z[2 * u];
            const float zi = z[2 * u + 1];
            const float wr = z[2 * m];
            const float wi = z[2 * m + 1];
            float sr;
            float si;
            if (self) {
                // For a set with itself the split is not needed, since the two planes' powers add
                // up to half the sum of both bins' powers. With z = 3 + 4i and w = 1 + 2i the
                // planes are 2 + i and 3 - i: 5 + 10 = 15, and 0.5 * (25 + 5) = 15.
                sr = 0.5F * (zr * zr + zi * zi + wr * wr + wi * wi);
                si = 0.0F;
            } else {
                // Separates the packed pair: p = (z + conj w) / 2 is the first plane's spectrum
                // and q = (z - conj w) / 2i the second's. The m and n values below do the same for
                // the other set.
                const float pr = 0.5F * (zr + wr);
                const float pi = 0.5F * (zi - wi);
                const float qr = 0.5F * (zi + wi);
                const float qi = 0.5F * (wr - zr);
                const float yr = y[2 * u];
                const float yi = y[2 * u + 1];
                const float vr = y[2 * m];
                const float vi = y[2 * m + 1];
                const float mr = 0.5F * (yr + vr);
                const float mi = 0.5F * (yi - vi);
                const float nr = 0.5F * (yi + vi);
                const float ni = 0.5F * (vr - yr);
                // Real and imaginary part of p * conj(m) + q * conj(n), the cross-power of both
                // planes in one step.
                sr = pr * mr + pi * mi + qr * nr + qi * ni;
                si = pi * mr - pr * mi + qi * nr - qr * ni;
            }
            cross[2 * u] += sr;
            cross[2 * u + 1] += si;
            // The mirror bin gets the conjugate, because the correlation of real planes is real. A
            // bin that is its own mirror must be added once, or it would count double.
            if (m != u) {
                cross[2 * m] += sr;
                cross[2 * m + 1] -= si;
            }
        };
        // Walks half the grid and reaches the rest through the mirrors. At 24 x 24, rows 0 and 12
        // mirror themselves and need columns 0 to 12, rows 1 to 11 need all 24: 26 + 264 = 290
        // calls. Four bins are their own mirrors, so 2 * 290 - 4 = 576 bins are filled.
        for (int32_t row = 0; 2 * row <= grid.sizeY; ++row) {
            const int32_t mirrorRow = row == 0 ? 0 : grid.sizeY - row;
            const int32_t cols = mirrorRow == row ? grid.sizeX / 2 + 1 : grid.sizeX;
            // Column 0 mirrors to column 0; the formula in the loop below would give sizeX and run
            // into the next row.
            add(row * grid.sizeX, mirrorRow * grid.sizeX);
            for (int32_t col = 1; col < cols; ++col) {
                add(row * grid.sizeX + col, mirrorRow * grid.sizeX + grid.sizeX - col);
            }
        }
    }
    // All pairs are summed by now, so specA is free to take the result.
    Tracking::FFTApply2d(cross + 1, cross, s.specA.data() + 1, s.specA.data(), grid.fftSize, 1);
    const float n = static_cast<float>(cells);
    const float count = static_cast<float>(cells * grid.channels);
    const float sigma2 = grid.sigma * grid.sigma;
    for (int32_t i = 0; i < cells; ++i) {
        s.corrSum[i] = s.specA[2 * i] / n;
        const float d = (normA + normB - 2.0F * s.corrSum[i]) / count;
        // Rounding can push the distance of a set to itself slightly below zero; the kernel is
        // then held at its peak of 1. Otherwise d = 0.36 with sigma 0.6 gives exp(-1), about 0.37.
        s.work[2 * i] = d <= 0.0F ? 1.0F : expf(-d / sigma2);
        s.work[2 * i + 1] = 0.0F;
    }
    // Until here kernelFreq held the cross-power sums; the transform of the kernel now replaces
    // them.
    Tracking::FFTApply2d(s.work.data(), s.work.data() + 1, kernelFreq, kernelFreq + 1, grid.fftSize, -1);
}

const GaussianKernelGrid kGrids[] = {
    {24, 24, 22, 24, 0.6F}, // the tracker's grid
    {24, 24, 21, 24, 0.6F}, // an odd count: the last plane pairs with zeros
    {16, 16, 22, 16, 0.6F},
    {24, 24, 1, 24, 0.6F},
};

TEST(GaussianKernelTest, CorrelationAndSelfCorrelationGiveThePlainSumsBits)
{
    for (const GaussianKernelGrid &grid : kGrids) {
        SCOPED_TRACE(testing::Message() << grid.sizeX << " x " << grid.sizeY << ", " << grid.channels << " channels");
        float normA = 0.0F;
        float normB = 0.0F;
        std::vector<float> a = RandomSet(grid, 5, normA);
        std::vector<float> b = RandomSet(grid, 6, normB);
        Grids scratch(grid);
        std::vector<float> plain(2 * scratch.cells);
        std::vector<float> kernel(2 * scratch.cells);

        PlainKernelSpectrum(a.data(), b.data(), normA, normB, grid, scratch, plain.data());
        Tracking::GaussianKernelSpectrum(a.data(), b.data(), normA, normB, grid, scratch.Scratch(), kernel.data());
        // Compares bits, not values, so even another order of additions would fail. Both calls
        // share the scratch grids, so leftovers of the first must not reach the second.
        EXPECT_EQ(std::memcmp(plain.data(), kernel.data(), plain.size() * sizeof(float)), 0) << "a with b";

        // The same pointer is passed twice on purpose: that is what selects the self-correlation
        // path in the plain version.
        PlainKernelSpectrum(a.data(), a.data(), normA, normA, grid, scratch, plain.data());
        Tracking::GaussianKernelSpectrum(a.data(), a.data(), normA, normA, grid, scratch.Scratch(), kernel.data());
        EXPECT_EQ(std::memcmp(plain.data(), kernel.data(), plain.size() * sizeof(float)), 0) << "a with itself";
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
        // Prepares the spectra of b alone; a is still transformed within the call that follows.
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

        // If the spectra of the old model were still in use after learning, this kernel would
        // differ from the one below, which is made after the spectra have been marked stale.
        Access::ObjectDetect(tracker, Input(frame, kPadding), result);
        // A copy, since the second detection writes its kernel to the same place.
        const std::vector<float> kernel(Access::KernelFreq(tracker), Access::KernelFreq(tracker) + 2 * Access::kCells);
        Access::ModelFeatures(tracker); // marks the spectra stale
        Access::ObjectDetect(tracker, Input(frame, kPadding), result);
        EXPECT_EQ(std::memcmp(kernel.data(), Access::KernelFreq(tracker), kernel.size() * sizeof(float)), 0)
            << "after update " << step;
    }
    tracker.Destroy();
}

} // namespace
