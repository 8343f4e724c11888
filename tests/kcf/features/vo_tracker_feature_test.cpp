/*
 * Checks the tracker's template crop, crop descriptor, feature planes and Hanning window against
 * expectations worked out separately in the tests. Crop results are compared byte for byte with
 * Reference, a plain one-pixel-at-a-time statement of the resampling rule, over the shared window
 * table. Feature results are compared with ReferenceFeatures, which runs the FHOG stages on the
 * same crop and applies the object's own window. Buffers are filled with marker values before a
 * call, so a test can tell a written zero from a byte left alone. The fixture supplies a created
 * feature object; the Hanning and lifecycle tests build their own.
 */
#include "kcf/features/vo_tracker_feature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kcf/features/feature_test_windows.h"
#include "kcf/fhog/fhog.h"
#include "support/log_capture.h"
#include "support/nv21_frame.h"
#include "utils/tk_utils.h"

namespace Tracking {
namespace {

using Platform::LogLevel;
using TestSupport::LogCapture;
using TestSupport::Nv21Frame;

// The crop is 96 template pixels plus one 4-pixel cell on each side: 96 + 2 * 4 = 104. The inner
// 96 pixels give kCells = 96 / 4 = 24.
constexpr int kSide = 104;
constexpr int kCells = 24;
constexpr int kChannels = 22;
constexpr int kPlane = kSide * kSide;
// A stream type, not a size: it equals kCells in value but has no connection with it.
constexpr int32_t kLumaOnly = 24;

// Stream type 0 is the default and takes the three-plane path; kLumaOnly takes the one-plane path.
// The non-const reference keeps callers from passing a temporary frame.
TrackerInput InputFor(Nv21Frame &frame, int32_t streamType = 0)
{
    TrackerInput input;
    input.width = frame.Width();
    input.height = frame.Height();
    input.imageData = frame.Data();
    input.streamType = streamType;
    return input;
}

class FeatureTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests below can rely on a
    // created object.
    void SetUp() override { ASSERT_EQ(mFeature.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}), 0); }

    // Crop into a buffer of our own, three planes wide whatever the channels.
    std::vector<uint8_t> Crop(Nv21Frame &frame, TrackingRoi window, int channels)
    {
        // The fill is neither 0 nor a likely pattern result, so black pixels must really be
        // written by the crop, and planes it must not touch can be recognised afterwards.
        std::vector<uint8_t> patch(kPlane * 3, 0xEE);
        TrackerFrame target{kSide, kSide, channels, patch.data()};
        TrackerInput input = InputFor(frame);
        mFeature.CropResizeYuv2rgbAcc(input, window, target);
        return patch;
    }

    // Declared before mFeature, so it is constructed first and destroyed last, and is already in
    // place when SetUp calls Create.
    LogCapture mLog;
    VoTrackerFeature mFeature;
};

// The resampling rule written out plainly, one template pixel at a time. A
// sample whose 2 x 2 luma or chroma reads would leave the frame is counted
// in dropped and expected black.
struct ReferencePatch {
    // Starts at zero, so a template pixel that Reference skips is expected to be black.
    std::vector<uint8_t> planes = std::vector<uint8_t>(kPlane * 3, 0);
    int read = 0;
    int dropped = 0;
};

// Maps template pixel (i, j) to window offset (sy, sx), then to a frame position, and averages 2 x
// 2 samples there. With x = 101.7 and width 200, x0 is 101, srcLeft 100 and the ratio 1.923;
// column j = 10 gives sx = 19, so luma-only reads from column 119 and colour from column 118.
ReferencePatch Reference(const Nv21Frame &f, TrackingRoi window, int channels)
{
    const int W = f.Width();
    const int H = f.Height();
    // The casts truncate toward zero and are undefined for NaN or values outside int, so this
    // function may only be given finite, moderate windows. The extreme ones are tested without it.
    const int x0 = static_cast<int>(window.x);
    const int y0 = static_cast<int>(window.y);
    const int w = static_cast<int>(window.width);
    const int h = static_cast<int>(window.height);
    // Rounded down to an even column and row, because one chroma pair serves a 2 x 2 block of
    // luma: 101 becomes 100.
    const int srcLeft = x0 > 0 ? (x0 & ~1) : 0;
    const int srcTop = y0 > 0 ? (y0 & ~1) : 0;
    // Counts the window columns lying left of the frame: x0 = -10 gives 10, and sample sx = 10
    // then lands on frame column 0.
    const int offX = x0 > 0 ? 0 : -x0;
    const int offY = y0 > 0 ? 0 : -y0;
    const int endCol = std::min(x0 + w, W);
    const int endRow = std::min(y0 + h, H);
    // Measured from the window's left edge, not the frame's. A window at 500 of width 200 keeps
    // 140 columns of a 640-pixel frame; one at 700 gets -60, so no column passes the test below.
    const int validW = x0 + w > W ? W - x0 : w;
    const int validH = y0 + h > H ? H - y0 : h;
    // A window that reaches or crosses the border loses four more columns. At x0 = 440 and width
    // 200 it ends exactly at 640, so usableW is 196 and the last sx read is 194.
    const int usableW = W > endCol ? validW : validW - 4;
    const int usableH = H > endRow ? validH : validH - 4;
    // The width alone sets the scale for both axes. A 1400 x 300 window has ratio 13.46, so
    // template row 23 already maps to sy = 309 and everything from there down is black.
    const float ratio = static_cast<float>(w) / static_cast<float>(kSide);

    ReferencePatch out;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const int sy = static_cast<int>(std::floor(static_cast<float>(i) * ratio));
            const int sx = static_cast<int>(std::floor(static_cast<float>(j) * ratio));
            // The - 1 leaves room for the right and lower neighbours of the 2 x 2 average.
            if (!(offY <= sy && sy < usableH - 1 && offX <= sx && sx < usableW - 1)) {
                continue;
            }
            const int row = srcTop + sy - offY;
            const int index = i * kSide + j;
            if (channels == 1) {
                const int col = srcLeft + sx - offX;
                if (col + 1 >= W || row + 1 >= H) {
                    ++out.dropped;
                    continue;
                }
                // Adding 3 before the shift rounds the average up: a sum of 400 gives 100, a sum
                // of 401 gives 101.
                out.planes[index] = static_cast<uint8_t>(
                    (f.Luma(col, row) + f.Luma(col + 1, row) + f.Luma(col, row + 1) + f.Luma(col + 1, row + 1) + 3) >>
                    2);
                ++out.read;
                continue;
            }
            // Colour samples step in whole chroma pairs, so offsets 18 and 19 both read from 18.
            // Since srcLeft is even, col is too, and col + 2 is the start of the next pair.
            const int col = srcLeft + 2 * ((sx - offX) / 2);
            const int cy = row / 2;
            // The second pair ends at col + 3. In a 641-pixel-wide frame, x0 = 440 with sx = 198
            // gives col = 638, and 638 + 3 = 641 is already outside. This is how the flagged
            // odd-sized cases come to drop samples.
            if (col + 3 >= W || cy + 1 >= H / 2 || row + 1 >= H) {
                ++out.dropped;
                continue;
            }
            const int y =
                (f.Luma(col, row) + f.Luma(col + 1, row) + f.Luma(col, row + 1) + f.Luma(col + 1, row + 1) + 3) >> 2;
            // NV21 interleaves chroma with V first, so even byte columns hold V and odd ones U.
            const int v =
                (f.Chroma(col, cy) + f.Chroma(col + 2, cy) + f.Chroma(col, cy + 1) + f.Chroma(col + 2, cy + 1) + 3) >>
                2;
            const int u = (f.Chroma(col + 1, cy) + f.Chroma(col + 3, cy) + f.Chroma(col + 1, cy + 1) +
                           f.Chroma(col + 3, cy + 1) + 3) >>
                          2;
            // Luma is taken relative to its black level 16 and chroma to its neutral value 128.
            // The conversion itself is borrowed from TkUtils; the reference restates only which
            // samples are read and how they are averaged.
            TkUtils::WriteYuv2Frame(TkUtils::YUV{y - 16, u - 128, v - 128}, out.planes.data(), kPlane, index);
            ++out.read;
        }
    }
    return out;
}

// Each frame is exactly width * height * 3 / 2 bytes on the heap, so the
// sanitizer build fails on any read past its end.
TEST_F(FeatureTest, CropMatchesTheResamplingRuleAtEveryBorder)
{
    for (const CropCase &c : kCropCases) {
        Nv21Frame frame = PatternFrame(c.width, c.height);
        for (int channels : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + (channels == 1 ? ", luma only" : ", colour"));
            const ReferencePatch expected = Reference(frame, c.window, channels);
            const std::vector<uint8_t> patch = Crop(frame, c.window, channels);
            const int planes = channels;
            EXPECT_TRUE(std::equal(expected.planes.begin(), expected.planes.begin() + planes * kPlane, patch.begin()));
            // The luma-only path leaves the other planes alone.
            EXPECT_TRUE(std::all_of(patch.begin() + planes * kPlane, patch.end(), [](uint8_t b) { return b == 0xEE; }));
            // Checks the table as well: samples may be dropped only in colour and only where the
            // case says so, so an unexpected black area in the reference cannot go unnoticed.
            EXPECT_EQ(expected.dropped > 0, channels == 3 && c.colourReadsLeaveFrame) << expected.dropped;
        }
    }
}

struct BlackCase {
    const char *name;
    TrackingRoi window;
    float blackBelow; // window columns sx < blackBelow are not covered
    float blackFrom;  // nor sx >= blackFrom
};

// Works out the black area by hand instead of through Reference, and relies on the pattern frame
// converting to something other than black wherever it is read.
TEST_F(FeatureTest, UncoveredTemplateColumnsStayBlack)
{
    // The limits follow from the 2 x 2 read: width 52 stops at 52 - 1 = 51, and at the right
    // border 200 - 4 - 1 = 195.
    const BlackCase cases[] = {
        {"inside: sx reaching w - 1", {200.0F, 100.0F, 52.0F, 52.0F}, 0.0F, 51.0F},
        {"x0 = -10: sx below 10", {-10.0F, 100.0F, 200.0F, 200.0F}, 10.0F, 199.0F},
        {"right border: four more columns unread", {440.0F, 100.0F, 200.0F, 200.0F}, 0.0F, 195.0F},
    };
    Nv21Frame frame = PatternFrame(640, 480);
    for (const BlackCase &c : cases) {
        const std::vector<uint8_t> patch = Crop(frame, c.window, 3);
        const float ratio = c.window.width / kSide;
        const float lastRow = c.window.height - 1.0F; // windows are inside vertically
        for (int i = 0; i < kSide; ++i) {
            const float sy = std::floor(i * ratio);
            for (int j = 0; j < kSide; ++j) {
                const float sx = std::floor(j * ratio);
                const bool black = sx < c.blackBelow || sx >= c.blackFrom || sy >= lastRow;
                const int index = i * kSide + j;
                const bool isBlack = patch[index] == 0 && patch[index + kPlane] == 0 && patch[index + 2 * kPlane] == 0;
                // The fatal form ends the test at the first wrong pixel instead of reporting
                // thousands.
                ASSERT_EQ(isBlack, black) << c.name << " at row " << i << ", column " << j;
            }
        }
    }
}

// The twelve values are, in order: frame height and width, template height and width, even-aligned
// left and top, end column and row, offsets left of and above the frame, valid width and height.
// They correspond to srcLeft, endCol, offX, validW and their vertical partners in Reference.
struct DescriptorCase {
    const char *name;
    TrackingRoi window;
    int32_t expected[12];
    float ratio;
};

TEST_F(FeatureTest, AcceleratorDescriptor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the huge case x becomes -2^28 and the width 2^28, so their sum is 0 without overflowing
    // int32 and the end column is 0.
    const DescriptorCase cases[] = {
        {"inside, odd corner",
         {101.7F, 51.2F, 200.0F, 200.0F},
         {480, 640, 104, 104, 100, 50, 301, 251, 0, 0, 200, 200},
         200.0F / 104.0F},
        {"starts left and above",
         {-10.0F, -4.0F, 100.0F, 100.0F},
         {480, 640, 104, 104, 0, 0, 90, 96, 10, 4, 100, 100},
         100.0F / 104.0F},
        {"crosses right and bottom",
         {600.0F, 400.0F, 100.0F, 100.0F},
         {480, 640, 104, 104, 600, 400, 640, 480, 0, 0, 40, 80},
         100.0F / 104.0F},
        {"NaN coordinate: empty window",
         {nan, 10.0F, 100.0F, 100.0F},
         {480, 640, 104, 104, 0, 0, 0, 0, 0, 0, 0, 0},
         0.0F},
        {"huge window: clamped to 2^28",
         {-1e12F, 0.0F, 3e12F, 100.0F},
         {480, 640, 104, 104, 0, 0, 0, 100, 268435456, 0, 268435456, 100},
         268435456.0F / 104.0F},
    };
    Nv21Frame frame = PatternFrame(640, 480);
    const TrackerInput input = InputFor(frame);
    for (const DescriptorCase &c : cases) {
        std::vector<uint8_t> patch(kPlane * 3, 0x5A);
        TrackerFrame target{kSide, kSide, 3, patch.data()};
        int32_t descriptor[12] = {};
        // Starts at -1 so that the ratio of 0 expected for the NaN window must have been written
        // by the call; the zeroed descriptor could not show that.
        float ratio = -1.0F;
        mFeature.CropResizeYuv2rgbAccAiv(input, c.window, target, descriptor, ratio);
        EXPECT_EQ(std::vector<int32_t>(descriptor, descriptor + 12), std::vector<int32_t>(c.expected, c.expected + 12))
            << c.name;
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.name;
        // This variant only describes the crop; the pixels of the target stay as they were.
        EXPECT_TRUE(std::all_of(patch.begin(), patch.end(), [](uint8_t b) { return b == 0x5A; })) << c.name;
    }
}

TEST_F(FeatureTest, WindowsThatCannotBeReadGiveABlackPatch)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers NaN, infinities, negative sizes and values beyond int32, where a plain float-to-int
    // cast would be undefined.
    const TrackingRoi windows[] = {
        {nan, nan, nan, nan},     {10.0F, 10.0F, nan, 50.0F}, {-inf, -inf, inf, inf}, {100.0F, 100.0F, -50.0F, -50.0F},
        {3e9F, 3e9F, 3e9F, 3e9F}, {-3e9F, -3e9F, 3e9F, 3e9F},
    };
    Nv21Frame frame = PatternFrame(64, 48);
    for (const TrackingRoi &window : windows) {
        for (int channels : {1, 3}) {
            const std::vector<uint8_t> patch = Crop(frame, window, channels);
            EXPECT_TRUE(std::all_of(patch.begin(), patch.begin() + channels * kPlane, [](uint8_t b) { return b == 0; }))
                << window.x << ", " << window.y << ", " << window.width << ", " << window.height;
        }
    }
}

// The feature planes of one window by the public FHOG stages and the window.
std::vector<float> ReferenceFeatures(std::vector<uint8_t> &patch, int channels, const float *hanning, float &sum)
{
    // 104 / 4 = 26 cells a side go into the histogram with 18 values each; the normalised and
    // reduced maps have 24 a side.
    std::vector<float> hist(26 * 26 * 18, 0.0F);
    std::vector<float> energy(26 * 26);
    std::vector<float> norm(kCells * kCells * 72);
    std::vector<float> reduced(kCells * kCells * 22);
    std::vector<int16_t> gradX(kPlane * 3);
    std::vector<int16_t> gradY(kPlane * 3);
    std::vector<float> magnitude(kPlane);
    std::vector<int32_t> orientation(kPlane);
    GetFhogFeaturesAcc(TrackerFrame{kSide, kSide, channels, patch.data()}, 4, hist.data(),
                       HogBuffer{gradX.data(), gradY.data(), magnitude.data(), orientation.data()});
    NormalizeAndTruncateAcc2(96, hist.data(), energy.data(), norm.data());
    PCAFeatureMaps(96, norm.data(), reduced.data());
    // Zero-initialised, and only even indices are written below, so every imaginary part is
    // expected to be 0.
    std::vector<float> out(2 * kChannels * kCells * kCells);
    sum = 0.0F;
    for (int k = 0; k < kChannels; ++k) {
        for (int i = 0; i < kCells; ++i) {
            for (int j = 0; j < kCells; ++j) {
                const int cell = i * kCells + j;
                // Turns cell-by-cell storage into one plane per channel: channel 1 of cell 0 is
                // read from reduced[1] and written to out[2 * 576] = out[1152].
                const float v = reduced[cell * 22 + k] * hanning[cell];
                out[2 * (k * kCells * kCells + cell)] = v;
                sum += v * v;
            }
        }
    }
    return out;
}

TEST_F(FeatureTest, FeaturesAreWindowedComplexPlanesWithTheirEnergy)
{
    Nv21Frame frame = PatternFrame(320, 240);
    const TrackingRoi window{-10.0F, 50.0F, 150.0F, 150.0F};
    for (int32_t streamType : {0, kLumaOnly}) {
        const int channels = streamType == kLumaOnly ? 1 : 3;
        // Prefilled with 9 so that the zero imaginary parts have to be written by GetFeatures.
        std::vector<float> out(2 * kChannels * kCells * kCells, 9.0F);
        const float sum = mFeature.GetFeatures(InputFor(frame, streamType), window, out.data());

        std::vector<uint8_t> patch = Crop(frame, window, channels);
        float expectedSum = 0.0F;
        const std::vector<float> expected = ReferenceFeatures(patch, channels, mFeature.HanningWin(), expectedSum);
        EXPECT_EQ(out, expected) << "stream " << streamType;
        // The planes must match exactly, but the sum gets a few units in the last place, as its
        // rounding depends on the order of the additions.
        EXPECT_FLOAT_EQ(sum, expectedSum) << "stream " << streamType;
        // Rules out a match in which both sides are merely zero.
        EXPECT_GT(sum, 0.0F);
        EXPECT_TRUE(std::equal(patch.begin(), patch.begin() + channels * kPlane, mFeature.Patch()));
    }
}

TEST_F(FeatureTest, LumaOnlyStreamIgnoresChroma)
{
    // Both frames share this luma, so any difference in their features can only come from chroma.
    auto luma = [](int x, int y) { return static_cast<uint8_t>((x * x + 3 * y) % 251); };
    Nv21Frame grey(
        160, 120, luma, [](int, int) { return uint8_t{128}; }, [](int, int) { return uint8_t{128}; });
    Nv21Frame tinted(
        160, 120, luma, [](int cx, int) { return static_cast<uint8_t>(cx * 9); },
        [](int, int cy) { return static_cast<uint8_t>(255 - cy * 4); });
    const TrackingRoi window{20.0F, 10.0F, 100.0F, 100.0F};
    const size_t count = 2 * kChannels * kCells * kCells;
    std::vector<float> a(count);
    std::vector<float> b(count);

    mFeature.GetFeatures(InputFor(grey, kLumaOnly), window, a.data());
    mFeature.GetFeatures(InputFor(tinted, kLumaOnly), window, b.data());
    EXPECT_EQ(a, b);

    // The counterpart: with a colour stream the same two frames must differ, otherwise the
    // equality above would prove nothing.
    mFeature.GetFeatures(InputFor(grey, 0), window, a.data());
    mFeature.GetFeatures(InputFor(tinted, 0), window, b.data());
    EXPECT_NE(a, b);
}

TEST_F(FeatureTest, UniformFrameHasNoFeatures)
{
    Nv21Frame frame = Nv21Frame::Uniform(320, 240, 150, 90, 170);
    std::vector<float> out(2 * kChannels * kCells * kCells, 9.0F);
    // A 120-pixel window inside the frame gives sx of at most 118, below the limit of 119, so
    // every template pixel is read and no black edge adds a gradient. The == 0 check on the planes
    // would also catch a NaN from normalising zero energy.
    EXPECT_EQ(mFeature.GetFeatures(InputFor(frame), TrackingRoi{50.0F, 40.0F, 120.0F, 120.0F}, out.data()), 0.0F);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0F; }));
    EXPECT_TRUE(mLog.Lines().empty());
}

struct HanningCase {
    int sizeX;
    int sizeY;
    bool ok;
};

TEST(FeatureHanning, RejectsSizesOutOfRange)
{
    // Brackets the accepted range from both sides: 1 is refused and 2 accepted, 99999 accepted and
    // 100000 refused.
    const HanningCase cases[] = {{1, 24, false}, {24, 1, false}, {24, 100000, false}, {24, 99999, true}, {2, 2, true}};
    for (const HanningCase &c : cases) {
        // A new capture and object for each case, so an earlier message or window cannot satisfy
        // the checks.
        LogCapture log;
        VoTrackerFeature feature;
        const std::string message =
            "input param error,sizeX(" + std::to_string(c.sizeX) + "), sizeY(" + std::to_string(c.sizeY) + ")";
        EXPECT_EQ(feature.CreateHanningWin(c.sizeX, c.sizeY), c.ok ? 0 : -1) << message;
        EXPECT_EQ(log.Contains(LogLevel::Error, message), !c.ok) << message;
        EXPECT_EQ(feature.HanningWin() != nullptr, c.ok) << message;
    }
}

TEST(FeatureHanning, ZeroCornersAndCentralMaxima)
{
    struct Shape {
        int sizeX;
        int sizeY;
        int peakRows[2];
        int peakCols[2];
    };
    // The second shape is not square: rows follow the vertical profile and
    // columns the horizontal one.
    const Shape shapes[] = {{24, 24, {11, 12}, {11, 12}}, {16, 24, {11, 12}, {7, 8}}};
    // With an even size the profile is symmetric about a point between two samples, so two rows
    // and two columns share the maximum: 11 and 12 of 24, 7 and 8 of 16. Swapping the sizes in the
    // non-square shape would move the peak.
    for (const Shape &s : shapes) {
        VoTrackerFeature feature;
        ASSERT_EQ(feature.CreateHanningWin(s.sizeX, s.sizeY), 0);
        const float *win = feature.HanningWin();
        auto at = [&](int row, int col) { return win[row * s.sizeX + col]; };
        EXPECT_NEAR(at(0, 0), 0.0F, 1e-7F);
        EXPECT_NEAR(at(0, s.sizeX - 1), 0.0F, 1e-7F);
        EXPECT_NEAR(at(s.sizeY - 1, 0), 0.0F, 1e-7F);
        EXPECT_NEAR(at(s.sizeY - 1, s.sizeX - 1), 0.0F, 1e-7F);
        const float peak = *std::max_element(win, win + s.sizeX * s.sizeY);
        for (int row = 0; row < s.sizeY; ++row) {
            for (int col = 0; col < s.sizeX; ++col) {
                const bool central =
                    (row == s.peakRows[0] || row == s.peakRows[1]) && (col == s.peakCols[0] || col == s.peakCols[1]);
                if (central) {
                    EXPECT_NEAR(at(row, col), peak, 1e-6F) << row << ", " << col;
                } else {
                    // Requires a clear drop outside the centre, which a flat window would not
                    // show.
                    EXPECT_LT(at(row, col), peak - 1e-3F) << row << ", " << col;
                }
            }
        }
    }
}

TEST(FeatureLifecycle, CreateChecksTheGeometry)
{
    struct Case {
        int templateSize;
        int cellSize;
        FeatureInfo info;
        int result;
        const char *message;
    };
    // 20 x 20 cells do not fit 96 / 4 = 24, while 100 / 4 = 25 is consistent in itself and still
    // refused. The single-column case fails with the Hanning window's own message instead.
    const Case cases[] = {
        {96, 4, {24, 24, 22}, 0, nullptr},
        {96, 4, {1, 24, 22}, -1, "input param error,sizeX(1), sizeY(24)"},
        {96, 4, {20, 20, 22}, -1, "VoTrackerFeature::Create, unsupported template size(96), cell size(4)"},
        {100, 4, {25, 25, 22}, -1, "VoTrackerFeature::Create, unsupported template size(100), cell size(4)"},
        {96, 0, {24, 24, 22}, -1, "VoTrackerFeature::Create, unsupported template size(96), cell size(0)"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        VoTrackerFeature feature;
        EXPECT_EQ(feature.Create(c.templateSize, c.cellSize, c.info), c.result);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.message;
            // A refused Create must leave neither buffer behind, even when the cell counts alone
            // would be valid for a window.
            EXPECT_EQ(feature.HanningWin(), nullptr);
            EXPECT_EQ(feature.Patch(), nullptr);
        } else {
            EXPECT_EQ(feature.TemplateWidth(), 104);
            EXPECT_EQ(feature.TemplateHeight(), 104);
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST(FeatureLifecycle, RecreateAndDestroyTwiceAreSafe)
{
    VoTrackerFeature feature;
    std::vector<float> out(2 * kChannels * kCells * kCells, 9.0F);
    Nv21Frame frame = PatternFrame(64, 64);
    // Before Create there is nothing to compute with.
    EXPECT_EQ(feature.GetFeatures(InputFor(frame), TrackingRoi{0.0F, 0.0F, 32.0F, 32.0F}, out.data()), 0.0F);
    // The return value of 0 is also what a uniform frame gives; the untouched 9s show that here
    // nothing was computed.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 9.0F; }));

    ASSERT_EQ(feature.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}), 0);
    // Creating again without Destroy must succeed and leave an object that still computes
    // features.
    ASSERT_EQ(feature.Create(96, 4, FeatureInfo{kCells, kCells, kChannels}), 0);
    EXPECT_GT(feature.GetFeatures(InputFor(frame), TrackingRoi{0.0F, 0.0F, 32.0F, 32.0F}, out.data()), 0.0F);
    feature.Destroy();
    // The second call finds everything already released; the getters must then return null.
    feature.Destroy();
    EXPECT_EQ(feature.Patch(), nullptr);
    EXPECT_EQ(feature.HanningWin(), nullptr);
}

} // namespace
} // namespace Tracking
