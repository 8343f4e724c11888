// The saliency tracker's own arithmetic, without the inference service: the
// parameter blocks it writes and the decoding of synthetic network outputs.
#include "ai/saliency_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ai/saliency_tracker_test_access.h"
#include "support/log_capture.h"
#include "utils/ai_tk_utils.h"

using Platform::LogLevel;
using TestSupport::LogCapture;

namespace Tracking {

namespace {

using Access = SaliencyTrackerTestAccess;

struct Crop {
    int32_t startX, startY, width, height;
    int32_t outWidth, outHeight;
    int32_t padTop, padBottom, padLeft, padRight;
};

// Crop has no resize input size of its own: that size must equal the crop size, since the whole
// crop is what gets resized.
void ExpectCrop(const SaliencyAippPara &para, const Crop &c)
{
    EXPECT_EQ(para.cropStartX, c.startX);
    EXPECT_EQ(para.cropStartY, c.startY);
    EXPECT_EQ(para.cropWidth, c.width);
    EXPECT_EQ(para.cropHeight, c.height);
    EXPECT_EQ(para.resizeInWidth, c.width);
    EXPECT_EQ(para.resizeInHeight, c.height);
    EXPECT_EQ(para.resizeOutWidth, c.outWidth);
    EXPECT_EQ(para.resizeOutHeight, c.outHeight);
    EXPECT_EQ(para.paddingTop, c.padTop);
    EXPECT_EQ(para.paddingBottom, c.padBottom);
    EXPECT_EQ(para.paddingLeft, c.padLeft);
    EXPECT_EQ(para.paddingRight, c.padRight);
}

TEST(SaliencyTrackerBlockTest, ConstructionValues)
{
    SaliencyTracker tracker;
    for (const SaliencyAippPara *para : {&tracker.AippTemp(), &tracker.AippCurr()}) {
        // Reading the block by byte offset pins its memory layout as well as its values: a field
        // added, moved or resized would shift these positions even if the named fields still
        // compared equal.
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(para);
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[2], 1);
        EXPECT_EQ(bytes[3], 0);
        EXPECT_EQ(bytes[4], 1);
        EXPECT_EQ(para->srcImageWidth, 768);
        EXPECT_EQ(para->srcImageHeight, 768);
        const int16_t matrix[9] = {298, 0, 409, 298, -100, -208, 298, 516, 0};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(para->cscMatrix[i], matrix[i]) << i;
        }
        EXPECT_EQ(bytes[43], 16);
        EXPECT_EQ(bytes[44], 128);
        EXPECT_EQ(bytes[45], 128);
        EXPECT_EQ(bytes[64] + bytes[65] + bytes[66], 0) << "switches are set with the crop";
        EXPECT_EQ(para->channelMean[0], 123);
        EXPECT_EQ(para->channelMean[2], 104);
        EXPECT_EQ(para->channelMean[3], 0);
        EXPECT_EQ(para->channelFactor[0], 0x2462);
        EXPECT_EQ(para->channelFactor[1], 0x247B);
        EXPECT_EQ(para->channelFactor[2], 0x2476);
        EXPECT_EQ(para->channelFactor[3], 0x2000);
        for (int offset = 144; offset < 160; ++offset) {
            EXPECT_EQ(bytes[offset], 0) << offset;
        }
    }
}

TEST(SaliencyTrackerBlockTest, TemplateAndSearchCrops)
{
    struct Case {
        const char *name;
        SaliencyBox box; // inclusive corners
        unsigned int width, height;
        Crop templateCrop;
        Crop searchCrop;
    };
    // In each row the resized crop plus its padding fills the network input: 128 for the template
    // (120 + 8 in the first row) and 256 for the search (160 + 96). The crop size is the distance
    // between the inclusive corners left inside the frame, lowered to an even number: columns 0 to
    // 129 give 129, then 128.
    const Case cases[] = {
        // 140 wide from x0 = -10: padding 128 / 140 * 10 = 9 cleared to 8, crop 0..128.
        {"100x50 at (10,10)",
         {10, 10, 109, 59, 1.0F},
         640,
         480,
         {0, 0, 128, 68, 120, 128, 0, 0, 8, 0},
         // 500 x 250 from (-190, -90): 0.512 * 190 = 97 -> 96, 1.024 * 90 = 92.
         {0, 0, 308, 158, 160, 164, 92, 0, 96, 0}},
        // Inside the frame: no padding at all.
        {"40x40 in the middle",
         {300, 200, 339, 239, 1.0F},
         640,
         480,
         {292, 192, 54, 54, 128, 128, 0, 0, 0, 0},
         {220, 120, 198, 198, 256, 256, 0, 0, 0, 0}},
        // Near the bottom right: padding on the far sides.
        {"at the bottom right",
         {600, 440, 639, 479, 1.0F},
         640,
         480,
         // 128 / 56 * 8 = 18 and 1.28 * 80 = 102.
         {592, 432, 46, 46, 110, 110, 0, 18, 0, 18},
         {520, 360, 118, 118, 154, 154, 0, 102, 0, 102}},
        // Far larger than the frame: the search padding reaches 232 and is scaled to 224.
        {"larger than the frame",
         {-40, -40, 103, 103, 1.0F},
         64,
         64,
         {0, 0, 62, 62, 44, 44, 42, 42, 42, 42},
         {0, 0, 62, 62, 32, 32, 112, 112, 112, 112}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaliencyTracker tracker;
        EXPECT_EQ(tracker.SetAippTemp(c.box, c.width, c.height), 0);
        ExpectCrop(tracker.AippTemp(), c.templateCrop);
        EXPECT_EQ(tracker.AippTemp().srcImageWidth, static_cast<int32_t>(c.width));
        EXPECT_EQ(tracker.AippTemp().srcImageHeight, static_cast<int32_t>(c.height));
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&tracker.AippTemp());
        EXPECT_EQ(bytes[64] + bytes[65] + bytes[66], 3);
        // SetAippCurr takes no box and works from the one given to SetAippTemp, so the calls must
        // come in this order. The search area is five times that box: 40 x 40 becomes 200 x 200
        // before the crop.
        EXPECT_EQ(tracker.SetAippCurr(c.width, c.height), 0);
        ExpectCrop(tracker.AippCurr(), c.searchCrop);
    }
}

TEST(SaliencyTrackerBlockTest, ABoxWithoutWidthGoesThroughTheDivisionGuard)
{
    SaliencyTracker tracker;
    // A clean frame first: the guard's line is logged once per run of frames.
    AiTkUtils::EndFrame();
    // The first call closes whatever earlier tests left open; the span up to this second call is
    // then a frame with no division in it.
    AiTkUtils::EndFrame();
    LogCapture log;
    // Corners are inclusive, so x from 100 to 99 is a width of 99 - 100 + 1 = 0, while the height
    // is 40. The block must still come out usable, with the full output width and no left padding.
    EXPECT_EQ(tracker.SetAippTemp({100, 100, 99, 139, 1.0F}, 640, 480), 0);
    EXPECT_TRUE(log.ContainsSubstring("ProtectFloatDivision"));
    EXPECT_EQ(tracker.AippTemp().cropStartX, 100);
    EXPECT_EQ(tracker.AippTemp().paddingLeft, 0);
    EXPECT_EQ(tracker.AippTemp().resizeOutWidth, 128);
}

TEST(SaliencyTrackerBlockTest, UpdateAfterInitSearchesFiveTimesTheBox)
{
    std::vector<uint8_t> frame(640 * 480 * 3 / 2, 128);
    TrackerInput input;
    input.width = 640;
    input.height = 480;
    input.imageData = frame.data();
    SaliencyTracker tracker; // not created: no buffer takes the frame, the search block is still written
    Access::StoreTemplate(tracker, {10, 10, 109, 59, 1.0F}, 640, 480);
    TKRect box = {10, 10, 100, 50};
    LogCapture log;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tracker.Update(input, box), 0.0F);
    }
    ExpectCrop(tracker.AippCurr(), {0, 0, 308, 158, 160, 164, 92, 0, 96, 0});
    size_t copyLines = 0;
    for (const TestSupport::CapturedLine &line : log.Lines()) {
        copyLines += line.message.find("memcopy  error") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(copyLines, 1u) << "once for the run of failed copies";
    EXPECT_FALSE(log.ContainsSubstring("aippmodel")) << "no run on a frame that is not in the buffer";
    EXPECT_EQ(box.x, 10);
}

TEST(SaliencyTrackerBlockTest, FramesTheServiceCannotReadAreRefused)
{
    struct Case {
        int width, height;
        const char *why;
    };
    const char *const kLarger = "larger than the maximum preset width and height";
    const char *const kOdd = "odd sizes the service cannot read";
    const Case cases[] = {{769, 100, kLarger},   {100, 769, kLarger}, {1920, 1080, kLarger}, {0, 480, kLarger},
                          {-640, -480, kLarger}, {321, 241, kOdd},    {641, 480, kOdd},      {640, 481, kOdd}};
    std::vector<uint8_t> frame(16, 0); // never read
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FALSE(SaliencyTracker::TakesFrame(c.width, c.height));
        SaliencyTracker tracker;
        TrackerInput input;
        input.width = c.width;
        input.height = c.height;
        input.imageData = frame.data();
        TKRect box = {10, 10, 40, 40};
        std::string message =
            "input yuv width = " + std::to_string(c.width) + ", height = " + std::to_string(c.height) + ", " + c.why;
        LogCapture log;
        EXPECT_EQ(tracker.Init(input, box), 0.0F);
        EXPECT_EQ(tracker.Init(input, box), 0.0F);
        EXPECT_EQ(log.Count(LogLevel::Error, message), 1u) << "once for the run of such frames";
        EXPECT_FALSE(log.ContainsSubstring("memcopy")) << "nothing reaches the buffers";
        EXPECT_EQ(tracker.AippTemp().srcImageWidth, 768) << "the template block stays as it was";

        // Update, once a template is there, refuses the frame on its size too.
        Access::StoreTemplate(tracker, {10, 10, 49, 49, 1.0F}, 64, 64);
        const SaliencyAippPara curr = tracker.AippCurr();
        log.Clear();
        EXPECT_EQ(tracker.Update(input, box), 0.0F);
        EXPECT_EQ(tracker.Update(input, box), 0.0F);
        EXPECT_EQ(log.Count(LogLevel::Error, message), 0u) << "still the run Init's refusal began";
        EXPECT_FALSE(log.ContainsSubstring("memcopy"));
        EXPECT_EQ(std::memcmp(&tracker.AippCurr(), &curr, sizeof(curr)), 0) << "the search block stays as it was";
        EXPECT_EQ(box.x, 10);
    }
    EXPECT_TRUE(SaliencyTracker::TakesFrame(768, 768));
    EXPECT_TRUE(SaliencyTracker::TakesFrame(2, 2));
}

// Init takes a target whose template crop holds a pixel pair of the frame.
TEST(SaliencyTrackerBlockTest, TargetsWithoutATemplateCropAreRefused)
{
    struct Case {
        const char *name;
        TKRect box;
        int width, height;
        bool taken;
    };
    const Case cases[] = {
        {"inside", {10, 10, 40, 40}, 640, 480, true},
        {"right of the frame", {700, 100, 50, 50}, 640, 480, false},
        {"below the frame", {100, 480, 50, 50}, 640, 480, false},
        {"no size", {100, 100, 0, 50}, 640, 480, false},
        // 1.4 x 1 pixel from -0.2: the crop ends where it starts.
        {"one pixel in the corner", {0, 0, 1, 1}, 640, 480, false},
        // 1.4 x 2 pixels from 637.6 to 639.4: the pair 638..639.
        {"two pixels at the right edge", {638, 200, 2, 40}, 640, 480, true},
        {"one pixel at the right edge", {639, 200, 1, 40}, 640, 480, false},
        {"the whole of a 2 x 2 frame", {0, 0, 2, 2}, 2, 2, false},
        {"the whole of a 4 x 4 frame", {0, 0, 4, 4}, 4, 4, true},
        {"mostly off the left edge", {-50, 100, 60, 40}, 640, 480, true},
        {"an odd frame", {10, 10, 40, 40}, 321, 241, false},
        {"a frame larger than the buffers", {10, 10, 40, 40}, 800, 600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaliencyTracker::TakesTarget(c.box, c.width, c.height), c.taken);
        if (!c.taken && SaliencyTracker::TakesFrame(c.width, c.height)) {
            // Init refuses it the same way, before any buffer is touched.
            std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height * 3 / 2, 0);
            SaliencyTracker tracker;
            TrackerInput input;
            input.width = c.width;
            input.height = c.height;
            input.imageData = frame.data();
            TKRect box = c.box;
            LogCapture log;
            EXPECT_EQ(tracker.Init(input, box), 0.0F);
            EXPECT_TRUE(log.ContainsSubstring("SaliencyTracker::Init, invalid box["));
            EXPECT_FALSE(log.ContainsSubstring("memcopy"));
        }
    }
}

TEST(SaliencyTrackerBlockTest, UpdateBeforeAnyInitIsRefused)
{
    std::vector<uint8_t> frame(64 * 64 * 3 / 2, 0);
    SaliencyTracker tracker;
    TrackerInput input;
    input.width = 64;
    input.height = 64;
    input.imageData = frame.data();
    TKRect box = {3, 4, 20, 30};
    LogCapture log;
    EXPECT_EQ(tracker.Update(input, box), 0.0F);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tracker not inited."));
    EXPECT_FALSE(log.ContainsSubstring("aippmodel")) << "the model is not run on an unset template";
    EXPECT_EQ(box.x, 3);
    EXPECT_EQ(box.width, 20);

    // A refused Init stores no template either.
    TrackerInput tooLarge = input;
    tooLarge.width = 769;
    EXPECT_EQ(tracker.Init(tooLarge, box), 0.0F);
    // The first Update already logged the same message; without clearing, the check below would
    // pass on that old line.
    log.Clear();
    EXPECT_EQ(tracker.Update(input, box), 0.0F);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tracker not inited."));
}

// Network outputs on a search crop mapped one to one onto the frame, offset
// by (100, 50): a cell's reference point (16 col, 16 row) is frame pixel
// (100 + 16 col, 50 + 16 row).
class SaliencyPostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Access::UseOutputs(tracker, distances.data(), scores.data());
        // Crop and output are both 256, so the scale is 1, and there is no padding. A frame
        // coordinate is then simply the crop start plus the network coordinate, and expected
        // values can be read off the cell.
        SaliencyAippPara &para = Access::AippCurr(tracker);
        para.cropStartX = 100;
        para.cropStartY = 50;
        para.cropWidth = 256;
        para.cropHeight = 256;
        para.resizeOutWidth = 256;
        para.resizeOutHeight = 256;
        para.paddingLeft = 0;
        para.paddingTop = 0;
    }

    // Writes into the vectors whose data the tracker points to, so a cell takes effect without
    // another UseOutputs. Cells are stored row by row, 16 to a row: (5, 4) is index 4 * 16 + 5 =
    // 69, and its four distances sit at 276 to 279.
    void Cell(int col, int row, float score, float left = 10, float top = 10, float right = 10, float bottom = 10)
    {
        int i = row * 16 + col;
        scores[i] = score;
        distances[4 * i] = left;
        distances[4 * i + 1] = top;
        distances[4 * i + 2] = right;
        distances[4 * i + 3] = bottom;
    }

    // PostProcess returns 0 also when no cell qualifies; that case shows only in found.
    SaliencyResult Run(unsigned int width = 640, unsigned int height = 480)
    {
        SaliencyResult result = {};
        EXPECT_EQ(tracker.PostProcess(width, height, result), 0);
        return result;
    }

    SaliencyTracker tracker;
    // Four distances for each of the 16 x 16 cells. Neither vector may grow after SetUp, because
    // reallocation would leave the tracker with dangling pointers. The initial score of 0 is below
    // the threshold, so untouched cells never win.
    std::vector<float> distances = std::vector<float>(256 * 4, 0.0F);
    std::vector<float> scores = std::vector<float>(256, 0.0F);
};

TEST_F(SaliencyPostProcessTest, BestCellAboveTheThreshold)
{
    // All three cells pass the threshold of 3. The highest stands between two lower ones in index
    // order, so taking the first or the last that passes would fail here.
    Cell(3, 2, 3.5F);
    Cell(5, 4, 6.0F, 4, 6, 20, 30);
    Cell(7, 7, 5.9F);
    SaliencyResult result = Run();
    ASSERT_EQ(result.found, 1);
    EXPECT_FLOAT_EQ(result.score, 6.0F);
    EXPECT_FLOAT_EQ(result.x1, 100 + 80 - 4);
    EXPECT_FLOAT_EQ(result.y1, 50 + 64 - 6);
    EXPECT_FLOAT_EQ(result.x2, 100 + 80 + 20);
    EXPECT_FLOAT_EQ(result.y2, 50 + 64 + 30);
    EXPECT_TRUE(Access::HasLast(tracker));
}

TEST_F(SaliencyPostProcessTest, ScoresAtOrBelowTheThresholdFindNothing)
{
    for (int i = 0; i < 256; ++i) {
        scores[i] = -5.0F + static_cast<float>(i) * 8.0F / 255.0F; // up to exactly 3.0
    }
    LogCapture log;
    SaliencyResult result = Run();
    EXPECT_EQ(result.found, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "no tracking result! maxRow -1"));
    EXPECT_FALSE(Access::HasLast(tracker));
    // The other side of the limit: a score just above it is a match.
    scores[100] = std::nextafter(3.0F, 4.0F);
    EXPECT_EQ(Run().found, 1);
}

TEST_F(SaliencyPostProcessTest, ScoresThatAreNoNumberNeverWin)
{
    // Infinity is above every finite score and an ordering comparison with NaN is false, so a
    // plain maximum search could settle on either. Both precede the valid cell in index order, and
    // that cell must still win.
    Cell(3, 2, std::numeric_limits<float>::infinity());
    Cell(4, 2, std::numeric_limits<float>::quiet_NaN());
    Cell(5, 4, 4.5F, 4, 6, 20, 30);
    SaliencyResult result = Run();
    ASSERT_EQ(result.found, 1);
    EXPECT_FLOAT_EQ(result.score, 4.5F);
    EXPECT_FLOAT_EQ(result.x1, 100 + 80 - 4);
}

// Distances that cross give a box with x2 < x1 (or y2 < y1); clamped it
// would still be one, and steer the next search crop off the frame.
TEST_F(SaliencyPostProcessTest, CellsWhoseBoxIsNoBoxNeverWin)
{
    struct Case {
        const char *name;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"x2 < x1", -30, 6, 20, 30},
        {"y2 < y1", 4, 6, 20, -30},
        {"both crossed", 10, 10, -300, -300},
        {"a distance that is no number", std::numeric_limits<float>::quiet_NaN(), 6, 20, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(scores.begin(), scores.end(), 0.0F);
        Cell(5, 4, 6.0F, c.left, c.top, c.right, c.bottom);
        SaliencyResult alone = Run(320, 240);
        EXPECT_EQ(alone.found, 0);
        EXPECT_FALSE(Access::HasLast(tracker));
        Cell(7, 7, 4.0F);
        SaliencyResult result = Run(320, 240);
        ASSERT_EQ(result.found, 1) << "the next best cell that is a box wins";
        EXPECT_FLOAT_EQ(result.score, 4.0F);
        EXPECT_LE(result.x1, result.x2);
        EXPECT_LE(result.y1, result.y2);
        Access::ForgetLast(tracker);
    }
    // One pixel wide, x2 = x1, is a box.
    std::fill(scores.begin(), scores.end(), 0.0F);
    Cell(5, 4, 6.0F, 0, 0, 0, 0);
    EXPECT_EQ(Run().found, 1);
}

TEST_F(SaliencyPostProcessTest, ScalesPaddingAndCropIntoTheFrame)
{
    // Search crop of 512 x 256 frame pixels resized to 128 x 192 with 64 on the left and top.
    SaliencyAippPara &para = Access::AippCurr(tracker);
    // Padding is taken off first, then the result is scaled from output size to crop size and the
    // crop start added: for x1, 128 - 16 - 64 = 48, 48 / 128 * 512 = 192, plus 100 gives 292. The
    // axes have different scales, 4 and 4/3, so mixing them up would show.
    para.cropWidth = 512;
    para.cropHeight = 256;
    para.resizeOutWidth = 128;
    para.resizeOutHeight = 192;
    para.paddingLeft = 64;
    para.paddingTop = 64;
    Cell(8, 8, 4.0F, 16, 32, 16, 32); // reference (128, 128)
    SaliencyResult result = Run(1280, 720);
    ASSERT_EQ(result.found, 1);
    EXPECT_FLOAT_EQ(result.x1, (128.0 - 16 - 64) / 128 * 512 + 100);
    EXPECT_FLOAT_EQ(result.y1, (128.0 - 32 - 64) / 192 * 256 + 50);
    EXPECT_FLOAT_EQ(result.x2, (128.0 + 16 - 64) / 128 * 512 + 100);
    EXPECT_FLOAT_EQ(result.y2, (128.0 + 32 - 64) / 192 * 256 + 50);
}

TEST_F(SaliencyPostProcessTest, CornersAreClampedButTheJumpReferenceIsNot)
{
    Cell(0, 0, 4.0F, 150, 80, 10, 10);    // x1 = -50, y1 = -30
    Cell(15, 15, 3.5F, 10, 10, 400, 200); // outside the right and bottom edges
    // There is no last box yet, so the jump check has nothing to compare with and the best cell is
    // taken wherever it lies.
    SaliencyResult first = Run(640, 480);
    ASSERT_EQ(first.found, 1);
    EXPECT_EQ(first.x1, 0.0F);
    EXPECT_EQ(first.y1, 0.0F);
    EXPECT_FLOAT_EQ(Access::Last(tracker).x1, -50.0F);
    EXPECT_FLOAT_EQ(Access::Last(tracker).y1, -30.0F);

    // With this cell silenced, the corner cell is the only one above the threshold. Its left edge
    // is at 330, 380 pixels from the stored -50.
    Cell(0, 0, 0.0F);
    SaliencyResult second = Run(640, 480);
    EXPECT_EQ(second.found, 0) << "the far corner cell is more than 200 pixels from the last box";
    // The new reference shares the left and top edges of the corner cell, 330 and 280, so the jump
    // is no longer too large. The cell's raw right and bottom edges are 340 + 400 = 740 and 290 +
    // 200 = 490, which are cut to the last pixel of the 640 x 480 frame.
    Access::SetLast(tracker, {100 + 240 - 10, 50 + 240 - 10, 639, 479, 0});
    SaliencyResult third = Run(640, 480);
    ASSERT_EQ(third.found, 1);
    EXPECT_EQ(third.x2, 639.0F);
    EXPECT_EQ(third.y2, 479.0F);
}

TEST_F(SaliencyPostProcessTest, JumpsOfMoreThanTwoHundredPixelsAreSkipped)
{
    // Last box around cell (2, 2): (122, 72) .. (142, 92).
    const SaliencyBox last = {122, 72, 142, 92, 0};
    struct Case {
        const char *name;
        float farScore, nearScore;
        int nearCol;
        int expectFound;
        float expectX1;
    };
    // The far cell (15, 2) lies 208 pixels to the right, (14, 2) 192.
    const Case cases[] = {
        {"the far best is skipped, the near next best wins", 9.0F, 4.0F, 14, 1, 100 + 224 - 10},
        {"nothing within 200 pixels: not found", 9.0F, 0.0F, 14, 0, 0},
        {"a near best needs no fallback", 4.0F, 9.0F, 3, 1, 100 + 48 - 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(scores.begin(), scores.end(), 0.0F);
        // A found result replaces the last box, so each case sets it again; otherwise the second
        // case would measure from where the first one landed.
        Access::SetLast(tracker, last);
        Cell(15, 2, c.farScore);
        Cell(c.nearCol, 2, c.nearScore);
        SaliencyResult result = Run();
        EXPECT_EQ(result.found, c.expectFound);
        if (c.expectFound) {
            EXPECT_FLOAT_EQ(result.x1, c.expectX1);
        }
    }
    // Exactly 200 pixels away is still accepted: the far cell spans (330, 72) .. (350, 92).
    std::fill(scores.begin(), scores.end(), 0.0F);
    // The left edges are 130 and 330, exactly 200 apart: the limit itself is allowed.
    Access::SetLast(tracker, {130, 72, 150, 92, 0});
    Cell(15, 2, 5.0F);
    EXPECT_EQ(Run().found, 1);
}

TEST_F(SaliencyPostProcessTest, MissingOutputsAreAnError)
{
    Access::UseOutputs(tracker, nullptr, nullptr);
    LogCapture log;
    // Run is not used here because it expects PostProcess to return 0.
    SaliencyResult result = {};
    EXPECT_EQ(tracker.PostProcess(640, 480, result), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "outputs is nullptr!"));
    EXPECT_EQ(result.found, 0);
}

} // namespace
} // namespace Tracking
