// Every vector form of the correlation kernels that runs on this machine
// against the plain form, bit for bit, with guards around everything written.
// (The plain form itself is checked against the tracker's first formulation
// of the sums in gaussian_kernel_test.cpp.)
#include "kcf/correlation/correlation_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Tracking {
namespace {

// Each vector table of correlation kernels compiled into this build is a test parameter, and the
// tests run it beside the scalar table on the same seeded random input. Vector outputs go into
// planes wrapped in sentinel guards, scalar outputs into bare vectors, and the two are compared by
// memory rather than by tolerance. A form therefore has to round and order its float additions
// exactly as the scalar one does. Lengths that leave a remainder after blocks of four exercise the
// tail code as well as the vector loop.
constexpr int32_t kSide = 24;
constexpr int32_t kCells = kSide * kSide;
// Eight floats catch an overrun of up to two four-float vectors; a stray write further out goes
// unseen. They take 32 bytes, so the plane keeps the 16-byte alignment of the vector's own
// storage.
constexpr int32_t kGuard = 8;
constexpr float kSentinel = -7.25F;

// The list is empty on a build with neither instruction set. The pointers are held by the test
// parameters until the tests run, so the tables they point to must live that long.
std::vector<const CorrelationKernels *> Forms()
{
    std::vector<const CorrelationKernels *> forms;
#if VOTRACKING_SIMD_SSE2
    forms.push_back(&SseCorrelationKernels());
#endif
#if VOTRACKING_SIMD_NEON
    forms.push_back(&NeonCorrelationKernels());
#endif
    return forms;
}

// The same seed gives the same values within a build, so calls with one seed can stand for one
// grid.
std::vector<float> Random(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-50.0F, 50.0F);
    std::vector<float> v(count);
    for (float &x : v) {
        x = value(rng);
    }
    return v;
}

// A plane of kCells floats with kGuard sentinels on either side.
struct Guarded {
    explicit Guarded(const std::vector<float> &start) : data(kGuard, kSentinel)
    {
        data.insert(data.end(), start.begin(), start.end());
        data.insert(data.end(), kGuard, kSentinel);
    }
    float *Plane() { return data.data() + kGuard; }
    bool GuardsIntact() const
    {
        // Walks both guards at once, from the front and from the back. Exact comparison works
        // because -7.25 has an exact float representation.
        for (int32_t i = 0; i < kGuard; ++i) {
            if (data[i] != kSentinel || data[data.size() - 1 - i] != kSentinel) {
                return false;
            }
        }
        return true;
    }
    std::vector<float> data;
};

// Splits an interleaved grid: part 0 takes the even floats (real), part 1 the odd ones
// (imaginary). Cell 575 with part 1 reads float 1151, the last of 2 * kCells.
std::vector<float> Part(const std::vector<float> &grid, int32_t part)
{
    std::vector<float> plane(kCells);
    for (int32_t i = 0; i < kCells; ++i) {
        plane[i] = grid[2 * i + part];
    }
    return plane;
}

bool SameBits(const float *a, const std::vector<float> &b)
{
    return b.empty() || std::memcmp(a, b.data(), b.size() * sizeof(float)) == 0;
}

// Positions are cells, not floats. The mirror side runs downwards: {1, 23, 11} pairs cell 1 with
// 23 and ends at 11 with 13.
struct RunCase {
    int32_t u0;
    int32_t m0;
    int32_t count;
};

// Runs as the walk over the grid makes them (the upper half of row 0, a row
// against its mirror) and lengths around the vector width, down to none.
constexpr RunCase kRuns[] = {
    {1, 23, 11},   {25, 23 * kSide + 23, 23}, {100, 400, 4}, {100, 400, 5}, {100, 400, 3}, {100, 400, 1},
    {100, 400, 0}, {3, kCells - 1, 8},
};

class CorrelationFormsTest : public ::testing::TestWithParam<const CorrelationKernels *> {};

TEST_P(CorrelationFormsTest, RunsAddThePlainFormsTerms)
{
    const CorrelationKernels &plain = ScalarCorrelationKernels();
    const CorrelationKernels &form = *GetParam();
    const std::vector<float> z = Random(2 * kCells, 1);
    const std::vector<float> y = Random(2 * kCells, 2);
    // Both starts use seed 3, so they are the two halves of one random grid. Being non-zero, they
    // expose a form that overwrites the sums instead of adding to them.
    const std::vector<float> startRe = Part(Random(2 * kCells, 3), 0);
    const std::vector<float> startIm = Part(Random(2 * kCells, 3), 1);
    for (const RunCase &run : kRuns) {
        SCOPED_TRACE(testing::Message() << form.name << " run at " << run.u0 << " / " << run.m0 << " of " << run.count);
        std::vector<float> plainRe = startRe;
        std::vector<float> plainIm = startIm;
        std::vector<float> plainSelf = startRe;
        Guarded re(startRe);
        Guarded im(startIm);
        Guarded selfRe(startRe);
        // Twice, so the second pass adds to sums the first one wrote.
        for (int32_t pass = 0; pass < 2; ++pass) {
            plain.crossRun(z.data(), y.data(), run.u0, run.m0, run.count, plainRe.data(), plainIm.data());
            plain.selfRun(z.data(), run.u0, run.m0, run.count, plainSelf.data());
            form.crossRun(z.data(), y.data(), run.u0, run.m0, run.count, re.Plane(), im.Plane());
            form.selfRun(z.data(), run.u0, run.m0, run.count, selfRe.Plane());
        }
        // The whole plane is compared, so a write outside the run but inside the plane fails here,
        // and one beyond the plane fails the guards.
        EXPECT_TRUE(SameBits(re.Plane(), plainRe));
        EXPECT_TRUE(SameBits(im.Plane(), plainIm));
        EXPECT_TRUE(SameBits(selfRe.Plane(), plainSelf));
        EXPECT_TRUE(re.GuardsIntact() && im.GuardsIntact() && selfRe.GuardsIntact());
    }
}

TEST_P(CorrelationFormsTest, PackTakesTheRealPartsOfTwoPlanes)
{
    const CorrelationKernels &form = *GetParam();
    const std::vector<float> re = Random(2 * kCells, 4);
    const std::vector<float> im = Random(2 * kCells, 5);
    for (const int32_t cells : {kCells, 7, 4, 3, 0}) {
        for (const bool withIm : {true, false}) {
            SCOPED_TRACE(testing::Message() << form.name << ", " << cells << " cells" << (withIm ? "" : ", no im"));
            // Everything past the packed cells stays at the sentinel: with 3 cells, floats 0 to 5
            // are written and float 6 onwards must be untouched. With 0 cells nothing may change.
            std::vector<float> expected(2 * kCells, kSentinel);
            for (int32_t i = 0; i < cells; ++i) {
                expected[2 * i] = re[2 * i];
                // Without a second plane the odd slots must be written as zero, not left as they
                // were.
                expected[2 * i + 1] = withIm ? im[2 * i] : 0.0F;
            }
            Guarded work(std::vector<float>(2 * kCells, kSentinel));
            form.packPlanes(re.data(), withIm ? im.data() : nullptr, cells, work.Plane());
            EXPECT_TRUE(SameBits(work.Plane(), expected));
            EXPECT_TRUE(work.GuardsIntact());
        }
    }
}

TEST_P(CorrelationFormsTest, WindowPlanesAndTheirSumMatchThePlainForm)
{
    const CorrelationKernels &plain = ScalarCorrelationKernels();
    const CorrelationKernels &form = *GetParam();
    constexpr int32_t kChannels = 22;
    const std::vector<float> features = Random(kCells * kChannels, 6);
    const std::vector<float> window = Random(kCells, 7);
    struct Size {
        int32_t x;
        int32_t y;
    };
    // The tracker's grid, the smaller one, and rows that end off a block of four.
    for (const Size size : {Size{24, 24}, Size{16, 16}, Size{13, 5}, Size{3, 7}, Size{1, 1}}) {
        SCOPED_TRACE(testing::Message() << form.name << ", " << size.x << " x " << size.y);
        // Two floats per cell and channel: 24 x 24 with 22 channels gives 25344. Smaller sizes
        // read only the front of the features and the window.
        const size_t planes = static_cast<size_t>(2 * size.x * size.y * kChannels);
        std::vector<float> expected(planes, kSentinel);
        const float expectedSum =
            plain.windowPlanes(features.data(), window.data(), size.x, size.y, kChannels, expected.data());
        Guarded out(std::vector<float>(planes, kSentinel));
        const float sum = form.windowPlanes(features.data(), window.data(), size.x, size.y, kChannels, out.Plane());
        // Float addition is not associative, so equal bits here mean the form accumulates its sum
        // in an order equivalent to the scalar one.
        EXPECT_EQ(std::memcmp(&sum, &expectedSum, sizeof(float)), 0) << sum << " vs " << expectedSum;
        EXPECT_TRUE(SameBits(out.Plane(), expected));
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST_P(CorrelationFormsTest, BlendAndItsNormMatchThePlainForm)
{
    const CorrelationKernels &plain = ScalarCorrelationKernels();
    const CorrelationKernels &form = *GetParam();
    const std::vector<float> window = Random(2 * kCells, 8);
    const std::vector<float> model = Random(2 * kCells, 9);
    // The tracker's set of 22 planes (cut to one here), and lengths off a block of four pairs.
    for (const int32_t values : {2 * kCells, 18, 8, 6, 2, 0}) {
        SCOPED_TRACE(testing::Message() << form.name << ", " << values << " values");
        // The blend works in place, so each form gets its own copy of the model. 18 values are
        // nine pairs, two blocks of four and one left over; 6 and 2 never fill a block.
        std::vector<float> expected(model.begin(), model.begin() + values);
        const float expectedNorm = plain.blendPlanes(expected.data(), window.data(), values, 0.988F, 0.012F);
        Guarded blended(std::vector<float>(model.begin(), model.begin() + values));
        const float norm = form.blendPlanes(blended.Plane(), window.data(), values, 0.988F, 0.012F);
        EXPECT_EQ(std::memcmp(&norm, &expectedNorm, sizeof(float)), 0) << norm << " vs " << expectedNorm;
        EXPECT_TRUE(SameBits(blended.Plane(), expected));
        EXPECT_TRUE(blended.GuardsIntact());
    }
}

// Without this, GoogleTest reports a failure for a parameterized suite whose value list is empty,
// as it is when Forms() finds no vector form.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorrelationFormsTest);
INSTANTIATE_TEST_SUITE_P(Forms, CorrelationFormsTest, ::testing::ValuesIn(Forms()),
                         [](const testing::TestParamInfo<const CorrelationKernels *> &info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the forms and hold only letters, digits and underscores.
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace Tracking
