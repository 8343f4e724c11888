// VoTracker initialisation, kernel correlation and response-map analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kcf/fft/fft.h"
#include "kcf/tracker/vo_tracker.h"
#include "support/log_capture.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using TestSupport::LogCapture;
using TrackerTestFrames::Background;
using TrackerTestFrames::Black;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Scene;
using Tracking::TrackingRoi;
using Tracking::VoTracker;

// One feature plane or spectrum is a 24 x 24 grid of interleaved complex values: cell i has its
// real part at 2 * i and its imaginary part at 2 * i + 1, so a buffer for it takes 2 * kCells
// floats.
constexpr int32_t kCells = Access::kCells;

// The helpers write straight into the tracker's own buffers. Whatever they plant lasts only until
// the next Init, which overwrites both feature sets, so a test plants after its Init and not
// before.
class VoTrackerTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test reaches into the buffers of
    // a tracker whose Create failed.
    void SetUp() override { ASSERT_EQ(tracker.Create(), 0); }

    // Fills both feature sets with the same seeded values (imaginary parts 0)
    // and returns their sum of squares.
    float FillIdenticalFeatures(uint32_t seed)
    {
        // The engine's sequence is fixed by the C++ standard but the distribution's is not, so
        // tests may rely on the range of the values and on equal seeds giving equal sets, not on
        // particular numbers.
        std::mt19937 rng(seed);
        // Large values keep the kernel of two different shifts near 0.
        std::uniform_real_distribution<float> value(-3.0F, 3.0F);
        float *patch = Access::PatchFeatures(tracker);
        float *model = Access::ModelFeatures(tracker);
        float norm = 0.0F;
        for (int32_t i = 0; i < Access::kSetFloats; i += 2) {
            patch[i] = value(rng);
            patch[i + 1] = 0.0F;
            norm += patch[i] * patch[i];
        }
        // The copy comes after the loop so that it also carries the zeroed imaginary slots. With
        // both sets equal, the one sum returned is the norm of either.
        std::memcpy(model, patch, sizeof(float) * Access::kSetFloats);
        return norm;
    }

    // Sets the filter so that Detect on the current feature sets gives the
    // response map r: alpha = FFT(r) / K with K the kernel spectrum of the sets.
    void PlantResponse(const std::vector<float> &r)
    {
        // These sets give a kernel that is easy to divide by. Uniform values in [-3, 3] have
        // variance 3, so two different shifts differ by about 6 in mean square, and at width 0.6
        // the kernel is about exp(-6 / 0.36), near 6e-8. What remains is a single 1 at zero shift,
        // whose spectrum is close to 1 in every bin, so no denominator below comes near 0.
        const float norm = FillIdenticalFeatures(11);
        // Detect gets no norms from its caller, so the stored ones have to match the sets just
        // written.
        Access::PatchNorm(tracker) = norm;
        Access::ModelNorm(tracker) = norm;
        Access::GaussianCorrelation(tracker, Access::PatchFeatures(tracker), Access::ModelFeatures(tracker), norm,
                                    norm);
        // The map is real, so only the even slots are filled and the imaginary slots keep their
        // initial 0.
        std::vector<float> grid(2 * kCells, 0.0F);
        std::vector<float> spectrum(2 * kCells, 0.0F);
        for (int32_t i = 0; i < kCells; ++i) {
            grid[2 * i] = r[i];
        }
        Tracking::FFTApply2d(grid.data(), grid.data() + 1, spectrum.data(), spectrum.data() + 1, 24, -1);
        const float *k = Access::KernelFreq(tracker);
        float *alpha = Access::AlphaFreq(tracker);
        for (int32_t i = 0; i < kCells; ++i) {
            const double kr = k[2 * i];
            const double ki = k[2 * i + 1];
            // Complex division S / K, written as S times the conjugate of K over |K|^2. It is done
            // in double so that rounding to float happens once, when alpha is stored.
            const double den = kr * kr + ki * ki;
            alpha[2 * i] = static_cast<float>((spectrum[2 * i] * kr + spectrum[2 * i + 1] * ki) / den);
            alpha[2 * i + 1] = static_cast<float>((spectrum[2 * i + 1] * kr - spectrum[2 * i] * ki) / den);
        }
    }

    void PlantFlatResponse(float v) { Access::PlantFlatResponse(tracker, v); }

    VoTracker tracker;
};

// The checks are non-fatal, so one run reports every field that is off. They allow for a few units
// of float rounding.
void ExpectRoi(const TrackingRoi &actual, const TrackingRoi &expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// The expected values follow from the box. The window is a square with the box's shorter side,
// whRatio is width / height, the padded square has side * padding around the same centre, and
// scale is that padded side / 96.
struct InitCase {
    const char *name;
    TKRect box;
    float padding;
    float whRatio;
    TrackingRoi roi;
    float scale;
    TrackingRoi paddedRoi;
};

TEST_F(VoTrackerTest, InitLearnsTheSquareAroundTheBoxCentre)
{
    // Traced for the second case: the centre is (10 + 45 / 2, 20 + 60 / 2) = (32, 50) with
    // whole-number halves. The square of side 45 then starts at 32 - 22.5 = 9.5 and 50 - 22.5 =
    // 27.5. The padded side is 45 * 1.6 = 72, so it starts at (-4, 14) and the scale is 72 / 96 =
    // 0.75.
    const InitCase cases[] = {
        {"wide box", {100, 50, 80, 40}, 2.5F, 2.0F, {120, 50, 40, 40}, 100.0F / 96.0F, {90, 20, 100, 100}},
        {"padding 1.6, side 45", {10, 20, 45, 60}, 1.6F, 0.75F, {9.5F, 27.5F, 45, 45}, 0.75F, {-4, 14, 72, 72}},
        // Odd sides: the centre is found with truncating halves.
        {"odd sides", {-7, 3, 31, 50}, 2.0F, 0.62F, {-7.5F, 12.5F, 31, 31}, 62.0F / 96.0F, {-23, -3, 62, 62}},
        // Init learns whatever the window holds, also nothing at all.
        {"outside the frame",
         {1000, 900, 40, 40},
         2.5F,
         1.0F,
         {1000, 900, 40, 40},
         100.0F / 96.0F,
         {970, 870, 100, 100}},
    };
    Nv21Frame frame = Scene(320, 240, Background{3, 4, 120, 60});
    // One tracker runs through all cases, so each Init must also replace everything the previous
    // case left behind, the frame count included.
    for (const InitCase &c : cases) {
        SCOPED_TRACE(c.name);
        TKRect box = c.box;
        EXPECT_EQ(tracker.Init(Input(frame, c.padding), box), 1.0F);
        EXPECT_EQ(Access::FrameCnt(tracker), 1U);
        EXPECT_EQ(Access::Confidence(tracker), 1.0F);
        EXPECT_FLOAT_EQ(Access::WhRatio(tracker), c.whRatio);
        ExpectRoi(Access::Roi(tracker), c.roi);
        EXPECT_FLOAT_EQ(Access::Scale(tracker), c.scale);
        ExpectRoi(Access::PaddedRoi(tracker), c.paddedRoi);
    }
}

TEST_F(VoTrackerTest, InitRefusesBoxesItCannotTrack)
{
    // The first row has sides that are zero or negative; the second has a coordinate or side at
    // the limits of int32.
    const TKRect boxes[] = {
        {10, 10, 0, 20},         {10, 10, 20, 0},         {10, 10, -5, 20},      {10, 10, 20, -5},
        {INT32_MAX, 10, 20, 20}, {10, INT32_MIN, 20, 20}, {0, 0, INT32_MAX, 20}, {0, 0, 20, INT32_MAX},
    };
    Nv21Frame frame = Scene(320, 240, Background{3, 4, 120, 60});
    TKRect good = {100, 100, 40, 40};
    ASSERT_EQ(tracker.Init(Input(frame, 2.5F), good), 1.0F);
    // Init sets the count to 1, so a 7 that survives shows that a refused call did not reset it.
    Access::FrameCnt(tracker) = 7;
    const TrackingRoi roi = Access::Roi(tracker);
    // A copy, not a pointer, because the comparison below reads the live buffer again.
    const std::vector<float> alpha(Access::AlphaFreq(tracker), Access::AlphaFreq(tracker) + 2 * kCells);

    for (const TKRect &original : boxes) {
        SCOPED_TRACE(testing::Message() << original.x << "," << original.y << "," << original.width << ","
                                        << original.height);
        // A capture for each box, so the message of an earlier box cannot satisfy the check for
        // this one.
        LogCapture log(Platform::LogLevel::Error);
        TKRect box = original;
        EXPECT_EQ(tracker.Init(Input(frame, 2.5F), box), 0.0F);
        EXPECT_EQ(std::memcmp(&box, &original, sizeof(box)), 0);
        EXPECT_TRUE(log.ContainsSubstring("invalid box"));
        // The current model stays as it was.
        EXPECT_EQ(Access::FrameCnt(tracker), 7U);
        EXPECT_FLOAT_EQ(Access::WhRatio(tracker), 1.0F);
        ExpectRoi(Access::Roi(tracker), roi);
        EXPECT_EQ(std::memcmp(alpha.data(), Access::AlphaFreq(tracker), sizeof(float) * 2 * kCells), 0);
    }
}

TEST_F(VoTrackerTest, LabelIsAGaussianCentredOnTheMap)
{
    Nv21Frame frame = Black(320, 240);
    TKRect box = {100, 100, 40, 40};
    ASSERT_EQ(tracker.Init(Input(frame, 2.0F), box), 1.0F);

    // The first patch plane still holds the label built by Init (sigma 1.2).
    const float *label = Access::PatchFeatures(tracker);
    auto at = [label](int row, int col) { return label[2 * (row * 24 + col)]; };
    // The expected values are exp(-d^2 / (2 * 1.2^2)) at distance d from cell (12, 12). One cell
    // away gives exp(-1 / 2.88) = 0.7066, and the diagonal neighbour has d^2 = 2, hence the square
    // of that. The corner has d^2 = 288, so exp(-100), practically 0.
    EXPECT_FLOAT_EQ(at(12, 12), 1.0F);
    EXPECT_NEAR(at(12, 13), 0.7066F, 1e-4F);
    EXPECT_NEAR(at(11, 12), 0.7066F, 1e-4F);
    EXPECT_NEAR(at(13, 13), 0.7066F * 0.7066F, 1e-4F);
    EXPECT_LT(at(0, 0), 1e-30F);

    float sum = 0.0F;
    for (int32_t i = 0; i < kCells; ++i) {
        sum += label[2 * i];
    }
    // The DC bin of an unscaled transform is the plain sum of its input, and its imaginary part is
    // 0 because the label is real. This ties the stored spectrum to the spatial label checked
    // above.
    EXPECT_NEAR(Access::LabelFreq(tracker)[0], sum, 1e-4F);
    EXPECT_NEAR(Access::LabelFreq(tracker)[1], 0.0F, 1e-4F);
}

TEST_F(VoTrackerTest, DegeneratePaddingKeepsThePreviousLabel)
{
    Nv21Frame frame = Black(320, 240);
    TKRect box = {100, 100, 40, 40};
    // This first Init supplies the label that the second one has to keep.
    ASSERT_EQ(tracker.Init(Input(frame, 2.0F), box), 1.0F);
    const std::vector<float> label(Access::LabelFreq(tracker), Access::LabelFreq(tracker) + 2 * kCells);

    EXPECT_EQ(tracker.Init(Input(frame, 0.0F), box), 1.0F);
    // Compared bit for bit, so a rebuilt label with other values, NaN included, would fail.
    EXPECT_EQ(std::memcmp(label.data(), Access::LabelFreq(tracker), sizeof(float) * 2 * kCells), 0);
    // A padding of 0 gives a padded side of 0 and so a scale of 0 / 96, yet Init still reports
    // success.
    EXPECT_FLOAT_EQ(Access::Scale(tracker), 0.0F);
}

TEST_F(VoTrackerTest, KernelOfIdenticalFeaturesIsOneAtZeroShift)
{
    const float norm = FillIdenticalFeatures(5);
    Access::GaussianCorrelation(tracker, Access::PatchFeatures(tracker), Access::ModelFeatures(tracker), norm, norm);

    std::vector<float> spatial(2 * kCells, 0.0F);
    float *k = Access::KernelFreq(tracker);
    // Input and output both swap their real and imaginary pointers, so the real part of the result
    // still lands in the even slots. The transform back is unscaled, which is why the values are
    // divided by kCells below.
    Tracking::FFTApply2d(k + 1, k, spatial.data() + 1, spatial.data(), 24, 1);
    EXPECT_NEAR(spatial[0] / kCells, 1.0F, 1e-4F);
    for (int32_t i = 1; i < kCells; ++i) {
        ASSERT_LT(spatial[2 * i] / kCells, 0.1F) << "cell " << i;
    }
}

// The kernel spectrum straight from its definition, in double precision: the
// Gaussian of the distance between a shifted cyclically by (dy, dx) and b,
// then its DFT.
std::vector<double> ReferenceKernelSpectrum(const float *a, const float *b, double sigma = 0.6)
{
    const int n = 24;
    const double sigma2 = sigma * sigma;
    double normA = 0.0;
    double normB = 0.0;
    // Only the real slots are summed, as the callers keep the imaginary ones at 0.
    for (int i = 0; i < Access::kSetFloats; i += 2) {
        normA += static_cast<double>(a[i]) * a[i];
        normB += static_cast<double>(b[i]) * b[i];
    }
    std::vector<double> kernel(kCells);
    for (int dy = 0; dy < n; ++dy) {
        for (int dx = 0; dx < n; ++dx) {
            double cross = 0.0;
            for (int k = 0; k < 22; ++k) {
                const float *pa = a + 2 * k * kCells;
                const float *pb = b + 2 * k * kCells;
                for (int r = 0; r < n; ++r) {
                    for (int c = 0; c < n; ++c) {
                        // The shift wraps at the edges: row 23 with dy = 2 reads row 1. The FFT
                        // product implies this cyclic shift, so a clamped or zero-filled one would
                        // not match it.
                        const int shifted = ((r + dy) % n) * n + (c + dx) % n;
                        cross += static_cast<double>(pa[2 * shifted]) * pb[2 * (r * n + c)];
                    }
                }
            }
            // The squared distance |a - b|^2, expanded as |a|^2 + |b|^2 - 2ab and averaged over
            // the 576 * 22 values of a set. Rounding can push it slightly below 0 for equal sets,
            // which the next line treats as distance 0, kernel 1.
            const double d = (normA + normB - 2.0 * cross) / (kCells * 22.0);
            kernel[dy * n + dx] = d <= 0.0 ? 1.0 : std::exp(-d / sigma2);
        }
    }
    const double pi = std::acos(-1.0);
    std::vector<double> spectrum(2 * kCells, 0.0);
    for (int u = 0; u < n; ++u) {
        for (int v = 0; v < n; ++v) {
            double re = 0.0;
            double im = 0.0;
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < n; ++c) {
                    // The negative sign makes this the forward transform, and no scaling is
                    // applied, so bin 0 is the sum of the kernel values.
                    const double angle = -2.0 * pi * (u * r + v * c) / n;
                    re += kernel[r * n + c] * std::cos(angle);
                    im += kernel[r * n + c] * std::sin(angle);
                }
            }
            spectrum[2 * (u * n + v)] = re;
            spectrum[2 * (u * n + v) + 1] = im;
        }
    }
    return spectrum;
}

TEST_F(VoTrackerTest, KernelMatchesItsDefinition)
{
    // Values whose shifted copies stay close enough for the kernel to have
    // structure at every shift.
    std::mt19937 rng(17);
    // In [0, 1] two unrelated values differ by 1/6 in mean square, so a shifted copy still gives
    // about exp(-0.167 / 0.36) = 0.63 instead of vanishing.
    std::uniform_real_distribution<float> value(0.0F, 1.0F);
    float *patch = Access::PatchFeatures(tracker);
    float *model = Access::ModelFeatures(tracker);
    for (int32_t i = 0; i < Access::kSetFloats; i += 2) {
        patch[i] = value(rng);
        patch[i + 1] = 0.0F;
        // The model is a 70 % copy of the window, related to it but not equal, so swapped or
        // mixed-up sets do not go unnoticed.
        model[i] = patch[i] * 0.7F + value(rng) * 0.3F;
        model[i + 1] = 0.0F;
    }
    auto norm = [](const float *set) {
        float sum = 0.0F;
        for (int32_t i = 0; i < Access::kSetFloats; i += 2) {
            sum += set[i] * set[i];
        }
        return sum;
    };
    // The kernel's width is the caller's from its Init on, and the tracker's
    // own again after an Init that leaves it to the tracker.
    Nv21Frame frame = Black(320, 240);
    TKRect box = {100, 100, 40, 40};
    const Tracking::TrackerInput own = Input(frame, 2.0F);
    Tracking::TrackerInput narrow = own;
    narrow.tuning.kernelSigma = 0.4F;
    // The order of the cases matters: the last one shows a return to the own width only because
    // the case before it set another.
    struct {
        const char *name;
        float *a;
        float *b;
        const Tracking::TrackerInput *init; // null: no Init first
        double sigma;
    } const cases[] = {
        {"window with itself", patch, patch, nullptr, 0.6},
        {"window with model", patch, model, nullptr, 0.6},
        {"window with model, the caller's width", patch, model, &narrow, 0.4},
        {"window with model, the own width again", patch, model, &own, 0.6},
    };
    // Copies are needed because patch and model point into the tracker, where Init writes.
    const std::vector<float> patchSet(patch, patch + Access::kSetFloats);
    const std::vector<float> modelSet(model, model + Access::kSetFloats);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.init != nullptr) {
            ASSERT_EQ(tracker.Init(*c.init, box), 1.0F);
            // Init overwrote both sets.
            std::copy(patchSet.begin(), patchSet.end(), patch);
            std::copy(modelSet.begin(), modelSet.end(), Access::ModelFeatures(tracker));
        }
        const std::vector<double> expected = ReferenceKernelSpectrum(c.a, c.b, c.sigma);
        // The cases hold pointers taken before any Init, so this relies on both sets staying in
        // the same buffers across Init.
        Access::GaussianCorrelation(tracker, c.a, c.b, norm(c.a), norm(c.b));
        const float *k = Access::KernelFreq(tracker);
        double worst = 0.0;
        for (int32_t i = 0; i < 2 * kCells; ++i) {
            worst = std::max(worst, std::fabs(k[i] - expected[i]));
        }
        // The DC bin is the sum of the 576 kernel values, each at most 1.
        EXPECT_GT(expected[0], 100.0);
        // The error is measured against the DC bin because, with kernel values that are all
        // positive, no other bin has a larger magnitude. The check above it ensures that this
        // bound is not tiny.
        EXPECT_LT(worst, 1e-5 * expected[0]);
    }
}

TEST_F(VoTrackerTest, KernelOfEmptyWindowsIsOneEverywhere)
{
    PlantFlatResponse(0.0F);
    // Norms of 0 fit sets that are all zero: the distance is 0 at every shift, so the kernel is 1
    // in all 576 cells. The spectrum of that constant is 576 in the DC bin and 0 elsewhere, which
    // the loop checks from the imaginary part of the DC bin on.
    Access::GaussianCorrelation(tracker, Access::PatchFeatures(tracker), Access::ModelFeatures(tracker), 0.0F, 0.0F);
    const float *k = Access::KernelFreq(tracker);
    EXPECT_FLOAT_EQ(k[0], static_cast<float>(kCells));
    for (int32_t i = 1; i < 2 * kCells; ++i) {
        ASSERT_EQ(k[i], 0.0F) << "value " << i;
    }
}

// The offset is in cells from the centre cell (12, 12), x along columns and y along rows. An apce
// of 0 means that the value is not checked for that case.
struct PlantedCase {
    const char *name;
    int peakRow;
    int peakCol;
    float left, right, above, below; // neighbours of the peak
    float background;
    float peak;
    TrackingPoint offset;
    float apce;
};

// The expected fractions are the vertex of a parabola through the peak and its two neighbours:
// (after - before) / (2 * (2 * peak - before - after)). In the first case that is 0.2 / (2 * 0.8)
// = 0.125, added to the whole offset 13 - 12 = 1. In the second it is 0.4 / (2 * 0.6) = 1/3
// vertically, added to 10 - 12 = -2.
TEST_F(VoTrackerTest, DetectRefinesThePeakBetweenCells)
{
    // apce = (peak - min)^2 / (sum of (value - min)^2 / 576).
    const PlantedCase cases[] = {
        {"peak right of centre",
         12,
         13,
         0.5F,
         0.7F,
         0.6F,
         0.6F,
         0.1F,
         1.0F,
         {1.125F, 0.0F},
         0.81F * 576 / (0.81F + 0.16F + 0.36F + 0.25F + 0.25F)},
        {"peak above centre", 10, 12, 0.4F, 0.4F, 0.3F, 0.7F, 0.0F, 0.8F, {0.0F, -2.0F + 1.0F / 3.0F}, 0.0F},
        // No neighbour on one side: the edge cell is taken as it is.
        {"peak in the first column", 12, 0, 0.0F, 0.5F, 0.2F, 0.2F, 0.0F, 1.0F, {-12.0F, 0.0F}, 0.0F},
        {"peak in the last row and column", 23, 23, 0.3F, 0.0F, 0.3F, 0.0F, 0.0F, 1.0F, {11.0F, 11.0F}, 0.0F},
    };
    for (const PlantedCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> r(kCells, c.background);
        auto set = [&r](int row, int col, float v) {
            // Without this test a neighbour off the grid would land in another row: (12, -1) is
            // index 287, which is cell (11, 23).
            if (row >= 0 && row < 24 && col >= 0 && col < 24) {
                r[row * 24 + col] = v;
            }
        };
        set(c.peakRow, c.peakCol, c.peak);
        set(c.peakRow, c.peakCol - 1, c.left);
        set(c.peakRow, c.peakCol + 1, c.right);
        set(c.peakRow - 1, c.peakCol, c.above);
        set(c.peakRow + 1, c.peakCol, c.below);
        PlantResponse(r);

        // The start values lie outside anything Detect can yield here, so an output it fails to
        // write shows up.
        float apce = -1.0F;
        TrackingPoint offset = {-100.0F, -100.0F};
        EXPECT_NEAR(Access::Detect(tracker, apce, offset), c.peak, 1e-4F);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-3F);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-3F);
        if (c.apce > 0.0F) {
            EXPECT_NEAR(apce, c.apce, c.apce * 1e-3F);
        }
    }
}

struct FlatCase {
    float value;
    float peak;
    float apce;
};

// With all cells equal, the first one stays the peak, so the offset is (0 - 12, 0 - 12), and an
// edge cell gets no refinement. For the map at 0.5 both the peak's height over the minimum and the
// energy are 0, and the expected apce is 0, not the NaN of 0 / 0.
TEST_F(VoTrackerTest, DetectOnFlatMapsTakesTheFirstCell)
{
    const FlatCase cases[] = {
        {0.5F, 0.5F, 0.0F},
        // The minimum starts at 1, so a map above 1 has energy (value - 1)^2.
        {2.0F, 2.0F, 1.0F},
        // Nothing positive: peak 0 at (0, 0).
        {-0.5F, 0.0F, 0.0F},
    };
    for (const FlatCase &c : cases) {
        SCOPED_TRACE(c.value);
        PlantFlatResponse(c.value);
        float apce = -1.0F;
        TrackingPoint offset = {0.0F, 0.0F};
        EXPECT_FLOAT_EQ(Access::Detect(tracker, apce, offset), c.peak);
        EXPECT_FLOAT_EQ(apce, c.apce);
        EXPECT_FLOAT_EQ(offset.x, -12.0F);
        EXPECT_FLOAT_EQ(offset.y, -12.0F);
    }
}

// Init trains the filter towards a label that is 1 at the centre cell, so the same window should
// give a peak near 1 at offset 0. The detection step is checked first on its own, then through
// Update, whose box must keep the centre (140 + 20, 100 + 20) to within a pixel of rounding.
TEST_F(VoTrackerTest, UnchangedFrameAfterInitPeaksAtTheCentre)
{
    Nv21Frame frame = Scene(320, 240, Background{9, 4, 128, 90});
    TKRect box = {140, 100, 40, 40};
    ASSERT_EQ(tracker.Init(Input(frame, 2.5F), box), 1.0F);

    Tracking::TrackingResult result = {{-100.0F, -100.0F}, 0.0F, 0.0F};
    Access::ObjectDetect(tracker, Input(frame, 2.5F), result);
    EXPECT_NEAR(result.offset.x, 0.0F, 0.05F);
    EXPECT_NEAR(result.offset.y, 0.0F, 0.05F);
    EXPECT_GT(result.peak, 0.9F);
    EXPECT_LE(result.peak, 1.05F);

    TKRect tracked = {0, 0, 0, 0};
    EXPECT_GT(tracker.Update(Input(frame, 2.5F), tracked), 0.9F);
    EXPECT_NEAR(tracked.x + tracked.width / 2, 160, 1);
    EXPECT_NEAR(tracked.y + tracked.height / 2, 120, 1);
}

} // namespace
