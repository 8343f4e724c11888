// Every vector form of the feature kernels that runs on this machine against
// the plain form: integer stages bit for bit, floating-point stages within a
// relative 1e-6 (they are expected to be equal too; the bound leaves room for
// a compiler contracting the plain form's arithmetic differently).
#include "kcf/features/feature_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kcf/features/feature_test_windows.h"
#include "kcf/features/vo_tracker_feature.h"
#include "kcf/fhog/fhog.h"
#include "kcf/fhog/fhog_pixel.h"
#include "support/log_capture.h"
#include "support/nv21_frame.h"

namespace Tracking {
namespace {

using TestSupport::Nv21Frame;

constexpr int kSide = 104;
constexpr int kPlane = kSide * kSide;
constexpr int kCells = 24;
constexpr int kChannels = 22;
constexpr float kRelativeTolerance = 1e-6F;

std::vector<const FeatureKernels *> VectorForms()
{
    std::vector<const FeatureKernels *> forms;
#if VOTRACKING_SIMD_SSE2
    forms.push_back(&SseFeatureKernels());
#endif
#if VOTRACKING_SIMD_NEON
    forms.push_back(&NeonFeatureKernels());
#endif
    return forms;
}

::testing::AssertionResult Near(const std::vector<float> &plain, const std::vector<float> &form)
{
    for (size_t i = 0; i < plain.size(); ++i) {
        const float bound = kRelativeTolerance * std::max(1.0F, std::fabs(plain[i]));
        if (!(std::fabs(plain[i] - form[i]) <= bound)) {
            return ::testing::AssertionFailure() << "value " << i << ": " << plain[i] << " vs " << form[i];
        }
    }
    return ::testing::AssertionSuccess();
}

class FeatureFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mForms = VectorForms();
        if (mForms.empty()) {
            GTEST_SKIP() << "this build has only the plain form";
        }
    }

    std::vector<const FeatureKernels *> mForms;
    TestSupport::LogCapture mLog;
};

// The whole extraction on the windows of every crop border case, with the
// pattern frame and with a noisy one whose gradients point every way.
TEST_F(FeatureFormsTest, FeaturesOfEveryWindowMatchThePlainForm)
{
    std::mt19937 rng(11);
    for (const CropCase &c : kCropCases) {
        std::vector<uint8_t> noise(static_cast<size_t>(c.width) * c.height * 3 / 2);
        std::uniform_int_distribution<int> byte(0, 255);
        std::generate(noise.begin(), noise.end(), [&] { return static_cast<uint8_t>(byte(rng)); });
        Nv21Frame pattern = PatternFrame(c.width, c.height);
        Nv21Frame noisy(
            c.width, c.height, [&](int x, int y) { return noise[static_cast<size_t>(y) * c.width + x]; },
            [&](int cx, int cy) { return noise[(static_cast<size_t>(cy) * c.width + 2 * cx) % noise.size()]; },
            [&](int cx, int cy) { return noise[(static_cast<size_t>(cy) * c.width + 2 * cx + 1) % noise.size()]; });
        for (Nv21Frame *frame : {&pattern, &noisy}) {
            for (int32_t streamType : {0, 24}) {
                TrackerInput input;
                input.width = frame->Width();
                input.height = frame->Height();
                input.imageData = frame->Data();
                input.streamType = streamType;
                const int channels = streamType == 24 ? 1 : 3;

                VoTrackerFeature plain;
                ASSERT_EQ(plain.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}), 0);
                plain.UseKernels(ScalarFeatureKernels());
                std::vector<float> expected(2 * kChannels * kCells * kCells);
                const float expectedSum = plain.GetFeatures(input, c.window, expected.data());

                for (const FeatureKernels *form : mForms) {
                    SCOPED_TRACE(std::string(form->name) + ", " + c.name + (frame == &noisy ? ", noise" : "") +
                                 (channels == 1 ? ", luma only" : ", colour"));
                    VoTrackerFeature vector;
                    ASSERT_EQ(vector.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}), 0);
                    vector.UseKernels(*form);
                    std::vector<float> out(expected.size());
                    const float sum = vector.GetFeatures(input, c.window, out.data());
                    EXPECT_TRUE(std::equal(plain.Patch(), plain.Patch() + channels * kPlane, vector.Patch()));
                    EXPECT_TRUE(Near(expected, out));
                    EXPECT_TRUE(Near({expectedSum}, {sum}));
                }
            }
        }
    }
}

struct Scratch {
    explicit Scratch(int pixels)
        : gradX(static_cast<size_t>(pixels) * 3, 0x5A5A), gradY(gradX.size(), 0x5A5A), magnitude(pixels, -1.0F),
          orientation(pixels, -1)
    {
    }
    HogBuffer Buffer() { return HogBuffer{gradX.data(), gradY.data(), magnitude.data(), orientation.data()}; }
    std::vector<int16_t> gradX;
    std::vector<int16_t> gradY;
    std::vector<float> magnitude;
    std::vector<int32_t> orientation;
};

// Frame widths below, at and around the vector length, so the short-row
// path and the overlapping last vector are both taken; bytes 0 and 255 give
// the extreme gradients, and the untouched border entries must stay as
// they were in every form.
TEST_F(FeatureFormsTest, GradientStageMatchesThePlainFormOnEveryRowLength)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(0, 3);
    const uint8_t levels[4] = {0, 255, 17, 200};
    for (int width : {3, 4, 9, 10, 11, 17, 18, 25, 104}) {
        const int height = 7;
        for (int channels : {1, 3}) {
            std::vector<uint8_t> planes(static_cast<size_t>(width) * height * channels);
            std::generate(planes.begin(), planes.end(), [&] { return levels[pick(rng)]; });
            const TrackerFrame frame{width, height, channels, planes.data()};
            std::vector<float> histPlain(static_cast<size_t>(width / 4 + 1) * (height / 4 + 1) * 18, 0.0F);
            Scratch plain(width * height);
            GetFhogFeaturesWith(ScalarFeatureKernels(), frame, 4, histPlain.data(), plain.Buffer());
            for (const FeatureKernels *form : mForms) {
                SCOPED_TRACE(std::string(form->name) + ", width " + std::to_string(width) + ", channels " +
                             std::to_string(channels));
                std::vector<float> hist(histPlain.size(), 0.0F);
                Scratch vector(width * height);
                GetFhogFeaturesWith(*form, frame, 4, hist.data(), vector.Buffer());
                EXPECT_EQ(vector.gradX, plain.gradX);
                EXPECT_EQ(vector.gradY, plain.gradY);
                EXPECT_EQ(vector.orientation, plain.orientation);
                EXPECT_TRUE(Near(plain.magnitude, vector.magnitude));
                EXPECT_TRUE(Near(histPlain, hist));
            }
        }
    }
}

// Every gradient a byte frame can give, (gx, gy) in [-255, 255]^2, each at
// its own pixel: pixel (4k + 1, 4j + 1) reads bytes no other tested pixel
// reads, so gx = k - 255 and gy = j - 255 are set independently. The bins
// and magnitudes of every form must be the plain form's bit for bit.
TEST_F(FeatureFormsTest, EveryGradientGetsThePlainFormsBinAndMagnitude)
{
    constexpr int kValues = 511;
    constexpr int kWidth = 4 * kValues;
    constexpr int kHeight = 4 * kValues;
    std::vector<uint8_t> plane(static_cast<size_t>(kWidth) * kHeight, 0);
    auto at = [&](int x, int y) -> uint8_t & { return plane[static_cast<size_t>(y) * kWidth + x]; };
    for (int j = 0; j < kValues; ++j) {
        for (int k = 0; k < kValues; ++k) {
            const int gx = k - 255;
            const int gy = j - 255;
            const int x = 4 * k + 1;
            const int y = 4 * j + 1;
            at(x - 1, y) = static_cast<uint8_t>(std::max(0, -gx));
            at(x + 1, y) = static_cast<uint8_t>(std::max(0, gx));
            at(x, y - 1) = static_cast<uint8_t>(std::max(0, -gy));
            at(x, y + 1) = static_cast<uint8_t>(std::max(0, gy));
        }
    }
    for (int channels : {1, 3}) {
        // Three equal channels: the first is the strongest.
        std::vector<uint8_t> planes;
        for (int ch = 0; ch < channels; ++ch) {
            planes.insert(planes.end(), plane.begin(), plane.end());
        }
        const TrackerFrame frame{kWidth, kHeight, channels, planes.data()};
        auto run = [&](const FeatureKernels &kernels, Scratch &scratch) {
            HogBuffer buffer = scratch.Buffer();
            buffer.gradX = nullptr;
            buffer.gradY = nullptr;
            const auto row = channels == 1 ? kernels.gradientRow1 : kernels.gradientRow3;
            for (int j = 0; j < kValues; ++j) {
                row(frame, buffer, 4 * j + 1);
            }
        };
        Scratch plain(kWidth * kHeight);
        run(ScalarFeatureKernels(), plain);
        // The frame gives what it was built to give.
        EXPECT_EQ(plain.orientation[static_cast<size_t>(1) * kWidth + 1], fhog_pixel::OrientationBin(-255, -255));
        EXPECT_EQ(plain.orientation[static_cast<size_t>(4 * 300 + 1) * kWidth + 4 * 400 + 1],
                  fhog_pixel::OrientationBin(145, 45));
        for (const FeatureKernels *form : mForms) {
            SCOPED_TRACE(std::string(form->name) + ", channels " + std::to_string(channels));
            Scratch vector(kWidth * kHeight);
            run(*form, vector);
            EXPECT_EQ(vector.orientation, plain.orientation);
            EXPECT_EQ(std::memcmp(vector.magnitude.data(), plain.magnitude.data(), plain.magnitude.size() * 4), 0);
        }
    }
}

// The tracker passes no gradient arrays. Every form, the plain one too, must
// then give the magnitudes, bins and histogram it gives with them, bit for
// bit, and leave the entries of the border pixels alone.
TEST(FeatureForms, GradientStageWithoutGradientArraysKeepsItsResults)
{
    std::vector<const FeatureKernels *> forms = VectorForms();
    forms.push_back(&ScalarFeatureKernels());
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int width : {3, 9, 11, 25, 104}) {
        const int height = 9;
        for (int channels : {1, 3}) {
            std::vector<uint8_t> planes(static_cast<size_t>(width) * height * channels);
            std::generate(planes.begin(), planes.end(), [&] { return static_cast<uint8_t>(byte(rng)); });
            const TrackerFrame frame{width, height, channels, planes.data()};
            const size_t histSize = static_cast<size_t>(width / 4 + 1) * (height / 4 + 1) * 18;
            for (const FeatureKernels *form : forms) {
                SCOPED_TRACE(std::string(form->name) + ", width " + std::to_string(width) + ", channels " +
                             std::to_string(channels));
                std::vector<float> histKept(histSize, 0.0F);
                Scratch kept(width * height);
                GetFhogFeaturesWith(*form, frame, 4, histKept.data(), kept.Buffer());
                std::vector<float> hist(histSize, 0.0F);
                Scratch skipped(width * height);
                HogBuffer buffer = skipped.Buffer();
                buffer.gradX = nullptr;
                buffer.gradY = nullptr;
                GetFhogFeaturesWith(*form, frame, 4, hist.data(), buffer);
                EXPECT_EQ(std::memcmp(skipped.magnitude.data(), kept.magnitude.data(), kept.magnitude.size() * 4), 0);
                EXPECT_EQ(skipped.orientation, kept.orientation);
                EXPECT_EQ(std::memcmp(hist.data(), histKept.data(), hist.size() * 4), 0);
            }
        }
    }
}

// n samples with offsets removed, random but for the extremes of each
// channel at fixed places.
struct Samples {
    Samples(int n, std::mt19937 &rng) : y(n), u(n), v(n)
    {
        std::uniform_int_distribution<int> luma(-16, 239);
        std::uniform_int_distribution<int> chroma(-128, 127);
        for (int k = 0; k < n; ++k) {
            y[k] = static_cast<int16_t>(k % 5 == 0 ? (k % 2 == 0 ? -16 : 239) : luma(rng));
            u[k] = static_cast<int16_t>(k % 7 == 0 ? (k % 2 == 0 ? -128 : 127) : chroma(rng));
            v[k] = static_cast<int16_t>(k % 3 == 0 ? (k % 2 == 0 ? 127 : -128) : chroma(rng));
        }
    }
    std::vector<int16_t> y;
    std::vector<int16_t> u;
    std::vector<int16_t> v;
};

// Every luma and chroma value the crop can produce, in runs of every length
// up to a few vectors, including the extremes that saturate each channel.
TEST_F(FeatureFormsTest, ColourConversionMatchesThePlainFormForAllRunLengths)
{
    std::mt19937 rng(7);
    for (int n = 0; n <= 40; ++n) {
        Samples samples(n, rng);
        const std::vector<int16_t> &y = samples.y;
        const std::vector<int16_t> &u = samples.u;
        const std::vector<int16_t> &v = samples.v;
        const int planeSize = n + 3;
        std::vector<uint8_t> expected(3 * planeSize, 0xEE);
        ScalarFeatureKernels().yuvToRgb(y.data(), u.data(), v.data(), n, expected.data(), planeSize);
        for (const FeatureKernels *form : mForms) {
            std::vector<uint8_t> out(3 * planeSize, 0xEE);
            form->yuvToRgb(y.data(), u.data(), v.data(), n, out.data(), planeSize);
            EXPECT_EQ(out, expected) << form->name << ", " << n << " samples";
        }
    }
}

// Picked samples, repeated and out of order, in runs of every length up to
// a few vectors: every form writes the plain form's bytes and nothing past
// the run in any plane.
TEST_F(FeatureFormsTest, PickedColourConversionMatchesThePlainFormForAllRunLengths)
{
    constexpr int kSamples = 64;
    std::mt19937 rng(19);
    const Samples samples(kSamples, rng);
    const std::vector<int16_t> &y = samples.y;
    const std::vector<int16_t> &u = samples.u;
    const std::vector<int16_t> &v = samples.v;
    std::uniform_int_distribution<int> index(0, kSamples - 1);
    for (int n = 0; n <= 40; ++n) {
        std::vector<std::ptrdiff_t> pick(n);
        std::generate(pick.begin(), pick.end(), [&] { return static_cast<std::ptrdiff_t>(index(rng)); });
        const int planeSize = n + 3;
        std::vector<uint8_t> expected(3 * planeSize, 0xEE);
        ScalarFeatureKernels().yuvPickToRgb(y.data(), u.data(), v.data(), pick.data(), n, expected.data(), planeSize);
        for (int k = 0; k < n; ++k) {
            std::vector<uint8_t> one(3, 0);
            ScalarFeatureKernels().yuvToRgb(&y[pick[k]], &u[pick[k]], &v[pick[k]], 1, one.data(), 1);
            ASSERT_EQ(expected[k], one[0]);
            ASSERT_EQ(expected[planeSize + k], one[1]);
            ASSERT_EQ(expected[2 * planeSize + k], one[2]);
        }
        for (const FeatureKernels *form : mForms) {
            std::vector<uint8_t> out(3 * planeSize, 0xEE);
            form->yuvPickToRgb(y.data(), u.data(), v.data(), pick.data(), n, out.data(), planeSize);
            EXPECT_EQ(out, expected) << form->name << ", " << n << " samples";
        }
    }
}

// Rows of 1 to 40 pixel pairs in buffers that end exactly where the last pair's
// reads end (luma x + 1, chroma x + 3), so the sanitizer build catches a
// vector form reading past them.
TEST_F(FeatureFormsTest, PairAveragesMatchThePlainFormForAllRunLengths)
{
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int pairs = 1; pairs <= 40; ++pairs) {
        const int stride = 2 * pairs + 2;
        // Two rows of stride bytes, the second ending at the last read.
        std::vector<uint8_t> luma(static_cast<size_t>(stride + 2 * pairs));
        std::vector<uint8_t> chroma(static_cast<size_t>(stride + 2 * pairs + 2));
        for (std::vector<uint8_t> *bytes : {&luma, &chroma}) {
            for (size_t k = 0; k < bytes->size(); ++k) {
                (*bytes)[k] = static_cast<uint8_t>(k % 11 == 0 ? 255 : (k % 13 == 0 ? 0 : byte(rng)));
            }
        }
        std::vector<int16_t> y(pairs);
        std::vector<int16_t> u(pairs);
        std::vector<int16_t> v(pairs);
        ScalarFeatureKernels().yuvPairs(luma.data(), chroma.data(), stride, pairs, y.data(), u.data(), v.data());
        for (const FeatureKernels *form : mForms) {
            std::vector<int16_t> fy(pairs);
            std::vector<int16_t> fu(pairs);
            std::vector<int16_t> fv(pairs);
            form->yuvPairs(luma.data(), chroma.data(), stride, pairs, fy.data(), fu.data(), fv.data());
            EXPECT_EQ(fy, y) << form->name << ", " << pairs << " pairs";
            EXPECT_EQ(fu, u) << form->name << ", " << pairs << " pairs";
            EXPECT_EQ(fv, v) << form->name << ", " << pairs << " pairs";
        }
    }
}

// Cells of normalised values spread over six orders of magnitude, so any sum
// taken in another order rounds differently; a cell's 22 outputs are written
// between guards that must stay as they are.
TEST_F(FeatureFormsTest, ReductionMatchesThePlainFormBitForBit)
{
    constexpr int kValues = 72;
    constexpr int kOut = 22;
    constexpr float kGuard = -7.0F;
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> mantissa(0.0F, 0.2F);
    std::uniform_int_distribution<int> exponent(0, 6);
    for (int cell = 0; cell < 200; ++cell) {
        std::vector<float> v(kValues);
        for (float &x : v) {
            x = cell % 10 == 0 ? 0.2F : mantissa(rng) / std::pow(10.0F, static_cast<float>(exponent(rng)));
        }
        std::vector<float> plain(kOut + 2, kGuard);
        ScalarFeatureKernels().reduceCell(v.data(), plain.data() + 1);
        for (const FeatureKernels *form : mForms) {
            std::vector<float> out(kOut + 2, kGuard);
            form->reduceCell(v.data(), out.data() + 1);
            EXPECT_EQ(out, plain) << form->name << ", cell " << cell;
        }
    }
}

// Interior rows of 1 to 25 groups with the weights of every row in a cell;
// bins drawn from few values so pixels of a group add to the same bin in
// turn, and magnitudes over six orders of magnitude so a sum taken in
// another order rounds differently. The histogram rows start and end with
// guard cells that must stay as they are.
TEST_F(FeatureFormsTest, InteriorSpreadMatchesThePlainFormBitForBit)
{
    constexpr int kBins = 18;
    constexpr float kGuard = -7.0F;
    float weight[8];
    int nearest[4];
    SetParamValues(4, nullptr, nullptr, weight, nearest);
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> mantissa(0.0F, 400.0F);
    std::uniform_int_distribution<int> exponent(0, 6);
    for (int groups : {1, 2, 5, 25}) {
        const int width = 4 * groups + 4;
        // Cell columns 0 .. groups + 1 of the image, one guard cell either side.
        const size_t rowBins = static_cast<size_t>(groups + 4) * kBins;
        for (int ii = 0; ii < 4; ++ii) {
            for (int binRange : {2, 18}) {
                std::uniform_int_distribution<int> bin(0, binRange - 1);
                std::vector<float> magnitude(width);
                std::vector<int32_t> orientation(width);
                for (int x = 0; x < width; ++x) {
                    magnitude[x] = mantissa(rng) / std::pow(10.0F, static_cast<float>(exponent(rng)));
                    orientation[x] = bin(rng);
                }
                std::vector<float> start(2 * rowBins);
                std::generate(start.begin(), start.end(), [&] { return mantissa(rng); });
                std::fill(start.begin(), start.begin() + kBins, kGuard);
                std::fill(start.end() - kBins, start.end(), kGuard);
                auto spread = [&](const FeatureKernels &kernels) {
                    std::vector<float> hist = start;
                    // The own cell row first, then the other; each past its guard cell.
                    const SpreadRow4 row{magnitude.data(),
                                         orientation.data(),
                                         hist.data() + kBins,
                                         hist.data() + rowBins + kBins,
                                         weight[2 * ii],
                                         weight[2 * ii + 1],
                                         weight,
                                         2,
                                         2 + 4 * groups};
                    kernels.spreadRow4(row);
                    return hist;
                };
                const std::vector<float> plain = spread(ScalarFeatureKernels());
                EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + kBins, start.begin()));
                EXPECT_TRUE(std::equal(plain.end() - kBins, plain.end(), start.end() - kBins));
                EXPECT_NE(plain, start);
                for (const FeatureKernels *form : mForms) {
                    const std::vector<float> out = spread(*form);
                    EXPECT_EQ(std::memcmp(out.data(), plain.data(), plain.size() * sizeof(float)), 0)
                        << form->name << ", " << groups << " groups, row offset " << ii << ", " << binRange << " bins";
                }
            }
        }
    }
}

// Runs of 1 to 13 cells, so every form's tail is met, with bins spread over
// six orders of magnitude; the energy past the last cell must stay as it is.
TEST_F(FeatureFormsTest, CellEnergiesMatchThePlainFormBitForBit)
{
    constexpr float kGuard = -7.0F;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> mantissa(0.0F, 50.0F);
    std::uniform_int_distribution<int> exponent(0, 6);
    for (int count = 1; count <= 13; ++count) {
        std::vector<float> cells(static_cast<size_t>(count) * 18);
        for (float &x : cells) {
            x = mantissa(rng) / std::pow(10.0F, static_cast<float>(exponent(rng)));
        }
        std::vector<float> plain(count + 1, kGuard);
        ScalarFeatureKernels().cellEnergies(cells.data(), count, plain.data());
        for (const FeatureKernels *form : mForms) {
            std::vector<float> energy(count + 1, kGuard);
            form->cellEnergies(cells.data(), count, energy.data());
            EXPECT_EQ(energy, plain) << form->name << ", " << count << " cells";
        }
    }
}

} // namespace
} // namespace Tracking
