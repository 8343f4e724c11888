/*
 * Checks the FHOG feature stages against plain loops and hand-worked values. Data runs from planar
 * bytes to gradients, to one strength and one of 18 directions per pixel, to cell histograms, to
 * 72 normalised values per inner cell and finally to 22 reduced ones. The orientation tests write
 * gradients straight into the scratch arrays, while the histogram test starts from random bytes.
 * Its reference reads the magnitudes and orientations that the tested call left in the scratch, so
 * it has to run after that call and judges the spreading into cells, not the gradients.
 */
#include "kcf/fhog/fhog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/log_capture.h"

namespace Tracking {
namespace {

constexpr int kCell = 4;
// 104 / 4 gives 26 cells a side, which is kOuter: the 24 inner cells plus a ring of one cell, so
// that each inner cell has neighbours on all sides when it is normalised.
constexpr int kSide = 104;    // resampled window
constexpr int kTemplate = 96; // inner cells: kTemplate / kCell = 24
constexpr int kInner = kTemplate / kCell;
constexpr int kOuter = kInner + 2;
constexpr int kBins = 18;

// Scratch arrays for one frame of width x height, three values per pixel.
struct HogScratch {
    // gradY and orientation take their sizes from gradX and magnitude, so those two must stay
    // declared first: members are initialised in declaration order. Orientation starts at -1,
    // which is no bin, so a pixel that was not written cannot pass for bin 0.
    HogScratch(int width, int height)
        : gradX(static_cast<size_t>(width) * height * 3), gradY(gradX.size()),
          magnitude(static_cast<size_t>(width) * height), orientation(magnitude.size(), -1)
    {
    }
    // Hands out raw pointers into the vectors. They hold as long as this object lives and its
    // vectors are not resized.
    HogBuffer Buffer() { return HogBuffer{gradX.data(), gradY.data(), magnitude.data(), orientation.data()}; }
    std::vector<int16_t> gradX;
    std::vector<int16_t> gradY;
    std::vector<float> magnitude;
    std::vector<int32_t> orientation;
};

// Planar frame of channels planes; pixel(x, y, ch) gives the byte.
template <typename Fn> std::vector<uint8_t> MakePlanes(int width, int height, int channels, Fn pixel)
{
    std::vector<uint8_t> data(static_cast<size_t>(width) * height * channels);
    for (int ch = 0; ch < channels; ++ch) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Planes lie one after another, rows inside a plane. In a 104 x 104 frame, pixel
                // (2, 1) of channel 1 is at (1 * 104 + 1) * 104 + 2 = 10922.
                data[(static_cast<size_t>(ch) * height + y) * width + x] = pixel(x, y, ch);
            }
        }
    }
    return data;
}

// Orientation of one gradient, read back through Proc1Channel on a 3 x 3 frame.
int32_t BinOf(int gx, int gy, float *magnitude = nullptr)
{
    // A 3 x 3 frame has one interior pixel, index 1 * 3 + 1 = 4, and that one carries the
    // gradient. The frame needs no image, because the gradients are already in the scratch arrays.
    HogScratch scratch(3, 3);
    scratch.gradX[4] = static_cast<int16_t>(gx);
    scratch.gradY[4] = static_cast<int16_t>(gy);
    Proc1Channel(TrackerFrame{3, 3, 1, nullptr}, scratch.Buffer());
    if (magnitude != nullptr) {
        *magnitude = scratch.magnitude[4];
    }
    return scratch.orientation[4];
}

struct BinCase {
    const char *name;
    int gx;
    int gy;
    int32_t bin;
};

TEST(FhogOrientation, BinsOfCharacteristicDirections)
{
    // Bin k is centred on 20 * k degrees, so borders lie at 10, 30, 50 and so on. A slope of 17 in
    // 100 is 9.65 degrees and stays in bin 0, while 18 in 100 is 10.20 degrees and goes to bin 1.
    // 90 and 270 degrees fall exactly on a border, so their rows pin down which side wins.
    const BinCase cases[] = {
        {"0 deg", 10, 0, 0},
        {"180 deg", -10, 0, 9},
        {"90 deg, between bins, lower bin", 0, 10, 4},
        {"270 deg, between bins, higher bin", 0, -10, 14},
        {"45 deg", 10, 10, 2},
        {"135 deg", -10, 10, 7},
        {"225 deg", -10, -10, 11},
        {"315 deg", 10, -10, 16},
        {"no gradient", 0, 0, 0},
        {"9.7 deg stays in bin 0", 100, 17, 0},
        {"10.2 deg goes to bin 1", 100, 18, 1},
        {"-9.7 deg stays in bin 0 (bin 18 wraps)", 100, -17, 0},
        {"-10.2 deg goes to bin 17", 100, -18, 17},
        {"extreme gradient", -255, 255, 7},
    };
    for (const BinCase &c : cases) {
        EXPECT_EQ(BinOf(c.gx, c.gy), c.bin) << c.name;
    }
}

// Every gradient a byte image can produce, against the nearest multiple of
// 20 degrees by atan2; gradients within 0.05 degrees of a bin border are
// left to the table above.
TEST(FhogOrientation, AllByteGradientsMatchNearestTwentyDegrees)
{
    // Interior coordinates run from 1 to 511, and subtracting 256 gives -255 to 255. One frame
    // therefore holds all 511 x 511 pairs.
    const int side = 513; // interior pixels carry gx, gy = -255 .. 255
    HogScratch scratch(side, side);
    for (int y = 1; y < side - 1; ++y) {
        for (int x = 1; x < side - 1; ++x) {
            scratch.gradX[y * side + x] = static_cast<int16_t>(x - 256);
            scratch.gradY[y * side + x] = static_cast<int16_t>(y - 256);
        }
    }
    Proc1Channel(TrackerFrame{side, side, 1, nullptr}, scratch.Buffer());

    int mismatches = 0;
    for (int y = 1; y < side - 1; ++y) {
        for (int x = 1; x < side - 1; ++x) {
            const int gx = x - 256;
            const int gy = y - 256;
            const int idx = y * side + x;
            ASSERT_FLOAT_EQ(scratch.magnitude[idx], std::sqrt(static_cast<float>(gx * gx + gy * gy)));
            // A zero gradient has no direction to compare; the table test fixes its bin as 0.
            if (gx == 0 && gy == 0) {
                continue;
            }
            double degrees = std::atan2(gy, gx) * 180.0 / M_PI;
            if (degrees < 0) {
                degrees += 360.0;
            }
            // Adding 10 moves the borders to multiples of 20, so the remainder is near 0 or near
            // 20 next to a border. A gradient of (0, 10) gives 90 + 10 = 100, remainder 0, and is
            // skipped.
            const double fromBorder = std::fmod(degrees + 10.0, 20.0);
            if (fromBorder < 0.05 || fromBorder > 19.95) {
                continue;
            }
            // The modulo folds the last half bin back to bin 0: (100, -17) is 350.35 degrees,
            // (350.35 + 10) / 20 truncates to 18, and 18 % 18 is 0.
            const int expected = static_cast<int>((degrees + 10.0) / 20.0) % kBins;
            // The counter goes up for mismatches alone, since && stops at the first false operand.
            // Five are printed and the rest are just counted, which keeps a broken table from
            // flooding the output.
            if (scratch.orientation[idx] != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "gx " << gx << " gy " << gy << ": bin " << scratch.orientation[idx] << ", expected "
                              << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FhogOrientation, ThreeChannelsUseTheStrongestChannel)
{
    struct Case {
        const char *name;
        int g[3][2]; // (gx, gy) per channel
        int32_t bin;
        float magnitude;
    };
    // The tie rows use directions that differ, so the bin tells which channel won. (3, 4) and (-5,
    // 0) both have magnitude 5; the first lies at 53.1 degrees, bin 3, and the second would give
    // bin 9.
    const Case cases[] = {
        {"channel 0 strongest", {{0, 10}, {3, 0}, {0, -4}}, 4, 10.0F},
        {"channel 1 strongest", {{0, 3}, {-10, 0}, {0, -4}}, 9, 10.0F},
        {"channel 2 strongest", {{0, 3}, {4, 0}, {0, -10}}, 14, 10.0F},
        {"tie of 0 and 1 keeps channel 0", {{3, 4}, {-5, 0}, {0, 1}}, 3, 5.0F},
        {"tie of 1 and 2 keeps channel 1", {{0, 1}, {-5, 0}, {0, -5}}, 9, 5.0F},
    };
    for (const Case &c : cases) {
        HogScratch scratch(3, 3);
        for (int ch = 0; ch < 3; ++ch) {
            // Gradients are interleaved, three values per pixel, unlike the planar frame bytes.
            // Channel ch of the centre pixel is at 4 * 3 + ch.
            scratch.gradX[4 * 3 + ch] = static_cast<int16_t>(c.g[ch][0]);
            scratch.gradY[4 * 3 + ch] = static_cast<int16_t>(c.g[ch][1]);
        }
        Proc3Channel(TrackerFrame{3, 3, 3, nullptr}, scratch.Buffer());
        EXPECT_EQ(scratch.orientation[4], c.bin) << c.name;
        EXPECT_FLOAT_EQ(scratch.magnitude[4], c.magnitude) << c.name;
    }
}

TEST(FhogInterpolation, WeightsAndNeighboursForCellsOfFour)
{
    float cosTable[10];
    float sinTable[10];
    float weight[8];
    int nearest[4];
    SetParamValues(kCell, cosTable, sinTable, weight, nearest);
    // Weights come in pairs, own cell then neighbour, each pair summing to 1. Pixel 0 has its
    // centre at 0.5, which is 1.5 from the cell centre at 2, so its own cell gets 1 - 1.5 / 4 =
    // 0.625 and the neighbour 0.375.
    const float expected[8] = {0.625F, 0.375F, 0.875F, 0.125F, 0.875F, 0.125F, 0.625F, 0.375F};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(weight[i], expected[i]) << "weight " << i;
    }
    // The first two pixels of a cell lean towards the previous cell, the last two towards the
    // next.
    EXPECT_EQ(std::vector<int>(nearest, nearest + 4), (std::vector<int>{-1, -1, 1, 1}));
}

// The spreading rule with every range test, one pixel at a time.
std::vector<float> ReferenceHistogram(int width, int height, const HogScratch &scratch)
{
    float weight[2 * kCell];
    int nearest[kCell];
    float unused[10];
    // Both angle tables go into the same array, which is fine here because neither is read.
    SetParamValues(kCell, unused, unused, weight, nearest);
    const int cellsX = width / kCell;
    const int cellsY = height / kCell;
    std::vector<float> hist(static_cast<size_t>(cellsX) * cellsY * kBins, 0.0F);
    auto at = [&](int i, int j, int o) -> float & { return hist[(static_cast<size_t>(i) * cellsX + j) * kBins + o]; };
    // The outermost rows and columns are left out. Cells along the frame edge therefore collect
    // fewer pixels than inner ones.
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            const int i = y / kCell;
            const int j = x / kCell;
            // For 30 x 22 there are 7 x 5 whole cells covering 28 x 20 pixels, so column 28 and
            // row 20 are dropped entirely and do not even feed the neighbouring cell.
            if (i >= cellsY || j >= cellsX) {
                continue; // beyond the last whole cell
            }
            const int ii = y % kCell;
            const int jj = x % kCell;
            const int ni = i + nearest[ii];
            const int nj = j + nearest[jj];
            const float r = scratch.magnitude[y * width + x];
            const int o = scratch.orientation[y * width + x];
            // A neighbour outside the grid loses its share; the share is not given back to the
            // pixel's own cell.
            const bool rowIn = ni >= 0 && ni <= cellsY - 1;
            const bool colIn = nj >= 0 && nj <= cellsX - 1;
            // For magnitude 1 at row 5, column 2 the own cell gets 0.875 * 0.875 = 0.765625, the
            // row and column neighbours 0.109375 each and the diagonal one 0.015625, together 1.
            // The order of pixels must stay as it is, since float sums depend on it and the caller
            // compares exactly.
            at(i, j, o) += r * weight[2 * ii] * weight[2 * jj];
            if (rowIn) {
                at(ni, j, o) += r * weight[2 * ii + 1] * weight[2 * jj];
            }
            if (colIn) {
                at(i, nj, o) += r * weight[2 * ii] * weight[2 * jj + 1];
            }
            if (rowIn && colIn) {
                at(ni, nj, o) += r * weight[2 * ii + 1] * weight[2 * jj + 1];
            }
        }
    }
    return hist;
}

struct HistogramCase {
    const char *name;
    int width;
    int height;
    int channels;
};

TEST(FhogHistogram, MatchesThePlainSpreadingRule)
{
    // The small sizes reach the range tests: with 12 x 5 there is one row of cells, so a neighbour
    // row is never in range, and with 9 x 13 a column neighbour exists on one side at most.
    const HistogramCase cases[] = {
        {"window, three channels", kSide, kSide, 3},    {"window, one channel", kSide, kSide, 1},
        {"size not a multiple of the cell", 30, 22, 1}, {"one row of cells", 12, 5, 3},
        {"two columns of cells, odd size", 9, 13, 3},
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const HistogramCase &c : cases) {
        std::vector<uint8_t> planes =
            MakePlanes(c.width, c.height, c.channels, [&](int, int, int) { return static_cast<uint8_t>(byte(rng)); });
        HogScratch scratch(c.width, c.height);
        const int cells = (c.width / kCell) * (c.height / kCell);
        std::vector<float> hist(static_cast<size_t>(cells) * kBins, 0.0F);
        GetFhogFeaturesAcc(TrackerFrame{c.width, c.height, c.channels, planes.data()}, kCell, hist.data(),
                           scratch.Buffer());

        // Needs the scratch as the call above left it.
        const std::vector<float> expected = ReferenceHistogram(c.width, c.height, scratch);
        ASSERT_EQ(hist.size(), expected.size());
        int bad = 0;
        for (size_t k = 0; k < hist.size(); ++k) {
            // Every bin adds its pixels in the rule's order, so the sums are the same numbers.
            if (hist[k] != expected[k] && ++bad <= 5) {
                ADD_FAILURE() << c.name << ": cell " << k / kBins << " bin " << k % kBins << " is " << hist[k]
                              << ", expected " << expected[k];
            }
        }
        EXPECT_EQ(bad, 0) << c.name;
    }
}

// Plain normalisation: four factors per cell from the listed cells, then
// truncation at 0.2; and the reduction to 22 values.
std::vector<float> ReferenceNormalised(const std::vector<float> &hist)
{
    auto energy = [&](int i, int j) {
        float e = 0.0F;
        for (int b = 0; b < kBins; ++b) {
            const float h = hist[(static_cast<size_t>(i) * kOuter + j) * kBins + b];
            e += h * h;
        }
        return e;
    };
    // Each column of di and dj names a neighbour; together with the cell itself they form one of
    // the four 2 x 2 blocks around it: below right, above right, below left, above left. As i and
    // j run from 1 to 24, the indices stay within 0 to 25.
    const int di[4][3] = {{0, 1, 1}, {0, -1, -1}, {0, 1, 1}, {0, -1, -1}};
    const int dj[4][3] = {{1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {-1, 0, -1}};
    std::vector<float> norm(static_cast<size_t>(kInner) * kInner * 72);
    for (int i = 1; i <= kInner; ++i) {
        for (int j = 1; j <= kInner; ++j) {
            for (int q = 0; q < 4; ++q) {
                float sum = energy(i, j);
                for (int t = 0; t < 3; ++t) {
                    sum += energy(i + di[q][t], j + dj[q][t]);
                }
                // The small term keeps an empty block from dividing by zero: the factor is then
                // large but finite, and zero bins times it stay zero.
                const float factor = 1.0F / (std::sqrt(sum) + 1.1920929e-7F);
                for (int b = 0; b < kBins; ++b) {
                    const float v = hist[(static_cast<size_t>(i) * kOuter + j) * kBins + b] * factor;
                    norm[((static_cast<size_t>(i) - 1) * kInner + (j - 1)) * 72 + 18 * q + b] = std::min(v, 0.2F);
                }
            }
        }
    }
    return norm;
}

std::vector<float> ReferenceReduced(const std::vector<float> &norm)
{
    std::vector<float> reduced(static_cast<size_t>(kInner) * kInner * 22);
    for (size_t c = 0; c < static_cast<size_t>(kInner) * kInner; ++c) {
        const float *v = &norm[c * 72];
        for (int b = 0; b < kBins; ++b) {
            // The first 18 outputs add one direction over the four blocks, the last four add all
            // directions within one block. A direction truncated in all four blocks gives 0.5 * 4
            // * 0.2 = 0.4.
            reduced[c * 22 + b] = 0.5F * (v[b] + v[18 + b] + v[36 + b] + v[54 + b]);
        }
        for (int q = 0; q < 4; ++q) {
            float sum = 0.0F;
            for (int b = 0; b < kBins; ++b) {
                sum += v[18 * q + b];
            }
            reduced[c * 22 + 18 + q] = 0.23570226F * sum;
        }
    }
    return reduced;
}

void ExpectClose(const std::vector<float> &actual, const std::vector<float> &expected, const char *what)
{
    // A failed size check leaves this helper before the loop could index past the shorter vector,
    // but the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    int bad = 0;
    for (size_t k = 0; k < actual.size(); ++k) {
        if (std::fabs(actual[k] - expected[k]) > 1e-6F && ++bad <= 5) {
            ADD_FAILURE() << what << " value " << k << " is " << actual[k] << ", expected " << expected[k];
        }
    }
    EXPECT_EQ(bad, 0) << what;
}

TEST(FhogNormalisation, NormaliseTruncateAndReduceMatchPlainLoops)
{
    // Dense random cells keep most values below 0.2; cells with a single
    // non-zero bin among empty neighbours normalise to about 1 and truncate.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(0.0F, 50.0F);
    std::vector<float> hist(static_cast<size_t>(kOuter) * kOuter * kBins);
    for (int c = 0; c < kOuter * kOuter; ++c) {
        // Rows 21 to 25 are sparse throughout, so a block there holds four single values. If these
        // were equal, each would normalise to 1 / sqrt(4) = 0.5, still well above the limit.
        const bool sparse = (c % 7) == 0 || (c / kOuter) > 20;
        for (int b = 0; b < kBins; ++b) {
            hist[c * kBins + b] = sparse ? (b == c % kBins ? value(rng) : 0.0F) : value(rng);
        }
    }
    // Correct results are never negative, so a -1 left in norm or reduced shows a value that was
    // not written.
    std::vector<float> energy(kOuter * kOuter, -1.0F);
    std::vector<float> norm(static_cast<size_t>(kInner) * kInner * 72, -1.0F);
    NormalizeAndTruncateAcc2(kTemplate, hist.data(), energy.data(), norm.data());
    const std::vector<float> expectedNorm = ReferenceNormalised(hist);
    ExpectClose(norm, expectedNorm, "normalised");

    // Makes sure the random data reached both sides of the limit; otherwise the comparison above
    // could pass without testing truncation. Counting by equality works because truncated values
    // are exactly 0.2F.
    const auto truncated = std::count(norm.begin(), norm.end(), 0.2F);
    const auto below = std::count_if(norm.begin(), norm.end(), [](float v) { return v > 0.0F && v < 0.2F; });
    EXPECT_GT(truncated, 0);
    EXPECT_GT(below, 0);
    EXPECT_LE(*std::max_element(norm.begin(), norm.end()), 0.2F);

    std::vector<float> reduced(static_cast<size_t>(kInner) * kInner * 22, -1.0F);
    PCAFeatureMaps(kTemplate, norm.data(), reduced.data());
    ExpectClose(reduced, ReferenceReduced(norm), "reduced");
}

// The whole FHOG chain on one window; returns the reduced features.
struct FhogRun {
    // The histogram starts at zero, while the later stages start at -1 so that skipped values are
    // noticed.
    std::vector<float> hist = std::vector<float>(static_cast<size_t>(kOuter) * kOuter * kBins, 0.0F);
    std::vector<float> norm = std::vector<float>(static_cast<size_t>(kInner) * kInner * 72, -1.0F);
    std::vector<float> reduced = std::vector<float>(static_cast<size_t>(kInner) * kInner * 22, -1.0F);
    std::vector<float> energy = std::vector<float>(kOuter * kOuter, -1.0F);

    // The three calls must keep this order, as each reads the array the one before it filled.
    void Run(std::vector<uint8_t> &planes, int channels)
    {
        HogScratch scratch(kSide, kSide);
        GetFhogFeaturesAcc(TrackerFrame{kSide, kSide, channels, planes.data()}, kCell, hist.data(), scratch.Buffer());
        NormalizeAndTruncateAcc2(kTemplate, hist.data(), energy.data(), norm.data());
        PCAFeatureMaps(kTemplate, norm.data(), reduced.data());
    }
};

TEST(FhogPipeline, UniformFrameGivesAllZero)
{
    for (int channels : {1, 3}) {
        // Without gradients all block energies are zero, so this also covers the division by an
        // empty block: a NaN would fail the comparison with zero, and so would a -1 left from the
        // start.
        std::vector<uint8_t> planes = MakePlanes(kSide, kSide, channels, [](int, int, int) { return uint8_t{137}; });
        FhogRun run;
        run.Run(planes, channels);
        auto zero = [](float v) { return v == 0.0F; };
        EXPECT_TRUE(std::all_of(run.hist.begin(), run.hist.end(), zero)) << channels << " channels";
        EXPECT_TRUE(std::all_of(run.norm.begin(), run.norm.end(), zero)) << channels << " channels";
        EXPECT_TRUE(std::all_of(run.reduced.begin(), run.reduced.end(), zero)) << channels << " channels";
    }
}

TEST(FhogPipeline, SingleStrongEdgeIsTruncatedAtPointTwo)
{
    // A vertical black-to-white edge: every gradient points along bin 0.
    std::vector<uint8_t> planes =
        MakePlanes(kSide, kSide, 1, [](int x, int, int) { return static_cast<uint8_t>(x < 50 ? 0 : 255); });
    FhogRun run;
    run.Run(planes, 1);
    // The step lies between columns 49 and 50, inside the cell column of pixels 48 to 51. All its
    // strength sits in one bin, which puts the normalised value far above 0.2.
    EXPECT_EQ(*std::max_element(run.norm.begin(), run.norm.end()), 0.2F);
    for (size_t c = 0; c < static_cast<size_t>(kInner) * kInner; ++c) {
        for (int v = 0; v < 72; ++v) {
            // Bin 0 of the four blocks is at 0, 18, 36 and 54; the other 68 values per cell have
            // to be exactly zero.
            if (v % kBins != 0) {
                ASSERT_EQ(run.norm[c * 72 + v], 0.0F) << "cell " << c << " value " << v;
            }
        }
    }
}

TEST(FhogErrors, FrameTooSmallLeavesHistogramAlone)
{
    TestSupport::LogCapture log;
    std::vector<uint8_t> planes = MakePlanes(3, 3, 1, [](int x, int y, int) { return static_cast<uint8_t>(x * y); });
    HogScratch scratch(3, 3);
    // 3 / 4 gives no whole cell at all. The marker value 7 reveals a write to the histogram.
    std::vector<float> hist(4 * kBins, 7.0F);
    GetFhogFeaturesAcc(TrackerFrame{3, 3, 1, planes.data()}, kCell, hist.data(), scratch.Buffer());
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Error, "The parameter value is too small."));
    EXPECT_TRUE(std::all_of(hist.begin(), hist.end(), [](float v) { return v == 7.0F; }));
}

TEST(FhogErrors, MissingGradientBufferIsReported)
{
    TestSupport::LogCapture log;
    std::vector<uint8_t> planes = MakePlanes(kSide, kSide, 1, [](int x, int, int) { return static_cast<uint8_t>(x); });
    HogScratch scratch(kSide, kSide);
    HogBuffer buffer = scratch.Buffer();
    // The vector behind gradY still exists; just the pointer handed over is null, so the magnitude
    // and orientation arrays are valid and the gradient step is the one that has to object.
    buffer.gradY = nullptr;
    std::vector<float> hist(static_cast<size_t>(kOuter) * kOuter * kBins, 7.0F);
    GetFhogFeaturesAcc(TrackerFrame{kSide, kSide, 1, planes.data()}, kCell, hist.data(), buffer);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "calcGradient2Acc! NULL pointer"), 1U);
    EXPECT_TRUE(std::all_of(hist.begin(), hist.end(), [](float v) { return v == 7.0F; }));
}

} // namespace
} // namespace Tracking
