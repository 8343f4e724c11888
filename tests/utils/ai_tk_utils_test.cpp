/*
 * Tests the image and box helpers: guarded division, rotation, NV21 to RGB conversion and bilinear
 * cropping. Most expectations are either small hand-computed tables or a plain per-pixel formula
 * compared with the result on a larger frame. Output buffers are often filled with a marker first,
 * so that pixels the code must leave alone can be told from written ones. The division guards
 * remember failures from frame to frame, so a test that expects a fresh log line has to end the
 * previous run of failing frames first.
 */
#include "utils/ai_tk_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/nv21_frame.h"

namespace {

using TestSupport::LogCapture;
using TestSupport::Nv21Frame;
using Tracking::AiTkUtils;
using Tracking::CropRoi;

// "Name(<line>), division error!" at Error level.
bool LoggedDivisionError(const LogCapture &log, const std::string &name)
{
    const std::string head = name + "(";
    const std::string tail = "), division error!";
    for (const auto &line : log.Lines()) {
        const std::string &m = line.message;
        // Requiring more than head plus tail leaves at least one character for the number and
        // keeps the length subtractions below from wrapping. For "ProtectFloatDivision(42),
        // division error!" the part left over is "42".
        if (line.level != Platform::LogLevel::Error || m.size() <= head.size() + tail.size() ||
            m.compare(0, head.size(), head) != 0 || m.compare(m.size() - tail.size(), tail.size(), tail) != 0) {
            continue;
        }
        const std::string number = m.substr(head.size(), m.size() - head.size() - tail.size());
        if (number.find_first_not_of("0123456789") == std::string::npos) {
            return true;
        }
    }
    return false;
}

// A frame with a failing guard and a clean one after it: the next failure
// starts a run of its own.
void EndRunOfFrames()
{
    AiTkUtils::EndFrame();
    AiTkUtils::EndFrame();
}

TEST(AiTkUtilsTest, FloatDivisionGuard)
{
    struct Case {
        float divisor;
        float expected;
        bool logged;
    };
    // Magnitudes up to float epsilon become 1, whatever their sign. The value -2e-7 lies just
    // beyond it and must come back unchanged, sign included.
    const Case cases[] = {
        {1.1920929e-7F, 1.0F, true}, // epsilon itself is replaced
        {-1.1920929e-7F, 1.0F, true}, {0.0F, 1.0F, true},  {-0.0F, 1.0F, true},
        {-2e-7F, -2e-7F, false},      {2.5F, 2.5F, false},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(AiTkUtils::ProtectFloatDivision(c.divisor), c.expected) << c.divisor;
        EXPECT_EQ(LoggedDivisionError(log, "ProtectFloatDivision"), c.logged) << c.divisor;
        // Without this, the next failing case would continue the same run and log nothing,
        // although its own capture expects a line.
        EndRunOfFrames();
    }
    LogCapture log;
    // NaN passes through unreplaced and unlogged. It is tested with isnan because NaN compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(AiTkUtils::ProtectFloatDivision(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AiTkUtilsTest, DoubleDivisionGuard)
{
    struct Case {
        double divisor;
        double expected;
        bool logged;
    };
    // The threshold here is double epsilon, about 2.2e-16: 4e-16 is kept while -1e-17 becomes 1.
    const Case cases[] = {
        {2.220446049250313e-16, 1.0, true},
        {0.0, 1.0, true},
        {-1e-17, 1.0, true},
        {4e-16, 4e-16, false},
        // Below double epsilon is replaced, though float epsilon would not matter here.
        {1.1920929e-7, 1.1920929e-7, false},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(AiTkUtils::ProtectDoubleDivision(c.divisor), c.expected) << c.divisor;
        EXPECT_EQ(LoggedDivisionError(log, "ProtectDoubleDivision"), c.logged) << c.divisor;
        EndRunOfFrames();
    }
}

TEST(AiTkUtilsTest, AGuardFailingOnFrameAfterFrameIsLoggedOnce)
{
    LogCapture log;
    // Three frames of a model whose outputs fail the guard hundreds of times,
    // between divisions that pass.
    for (int frame = 0; frame < 3; ++frame) {
        // The passing division between failures shows that a success within a frame does not end
        // the run. Three frames of 300 failures give the 900 reported below.
        for (int i = 0; i < 300; ++i) {
            AiTkUtils::ProtectFloatDivision(0.0F);
            AiTkUtils::ProtectFloatDivision(2.0F);
        }
        AiTkUtils::EndFrame();
    }
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(LoggedDivisionError(log, "ProtectFloatDivision"));
    // A whole frame without a failure is what ends the run, and the EndFrame that closes it writes
    // the total.
    AiTkUtils::ProtectFloatDivision(3.0F);
    AiTkUtils::EndFrame();
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Warn, "ProtectFloatDivision: 900 divisions guarded in the last run "
                                                       "of frames"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(AiTkUtilsTest, FrameSize)
{
    // NV21 takes 3 / 2 bytes per pixel and RGB takes 3, so 768 x 768 is 589824 pixels and gives
    // 884736 or 1769472 bytes.
    EXPECT_EQ(AiTkUtils::FrameSize(768, 768, false), 884736);
    EXPECT_EQ(AiTkUtils::FrameSize(768, 768, true), 1769472);
    EXPECT_EQ(AiTkUtils::FrameSize(127, 127, true), 48387);
    EXPECT_EQ(AiTkUtils::FrameSize(3, 3, false), 13); // integer division
}

TEST(AiTkUtilsTest, RotateRoiAndBack)
{
    struct Case {
        uint32_t angle;
        TKRect rotated;
        uint32_t width, height; // frame after rotation
    };
    // x 10, y 20, w 30, h 40 in a 640 x 480 frame.
    const Case cases[] = {
        {0, {10, 20, 30, 40}, 640, 480},
        {90, {419, 10, 40, 30}, 480, 640},
        {180, {599, 419, 30, 40}, 640, 480},
        {270, {20, 599, 40, 30}, 480, 640},
    };
    for (const Case &c : cases) {
        uint32_t width = 640;
        uint32_t height = 480;
        // Width and height are passed by reference and hold the rotated frame's size afterwards,
        // which is why they are set anew for each case.
        const TKRect r = AiTkUtils::RotateRoi({10, 20, 30, 40}, width, height, c.angle);
        EXPECT_EQ(r.x, c.rotated.x) << c.angle;
        EXPECT_EQ(r.y, c.rotated.y) << c.angle;
        EXPECT_EQ(r.width, c.rotated.width) << c.angle;
        EXPECT_EQ(r.height, c.rotated.height) << c.angle;
        EXPECT_EQ(width, c.width) << c.angle;
        EXPECT_EQ(height, c.height) << c.angle;

        TKRect back = r;
        // The way back changes the box in place and takes the size of the rotated frame, so for 90
        // degrees it gets 480 x 640.
        AiTkUtils::CoordRotate(back, static_cast<int>(c.angle), static_cast<int>(width), static_cast<int>(height));
        EXPECT_EQ(back.x, 10) << c.angle;
        EXPECT_EQ(back.y, 20) << c.angle;
        EXPECT_EQ(back.width, 30) << c.angle;
        EXPECT_EQ(back.height, 40) << c.angle;
    }

    // An angle outside the four leaves box and frame alone.
    uint32_t width = 640;
    uint32_t height = 480;
    const TKRect r = AiTkUtils::RotateRoi({10, 20, 30, 40}, width, height, 45);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(width, 640U);
    EXPECT_EQ(height, 480U);
}

TEST(AiTkUtilsTest, ExtremeBoxesSaturateInsteadOfOverflowing)
{
    uint32_t width = 640;
    uint32_t height = 480;
    // The mirrored x would be 640 - 1 + 2147483648 - 10 = 2147484277, past the int32 maximum, so
    // it is clamped there; y exceeds it in the same way.
    const TKRect r = AiTkUtils::RotateRoi({INT32_MIN, INT32_MIN, 10, 10}, width, height, 180);
    EXPECT_EQ(r.x, INT32_MAX);
    EXPECT_EQ(r.y, INT32_MAX);
    TKRect back = {INT32_MAX, 0, INT32_MAX, 10};
    // The original y is 480 - 1 - x - width, and subtracting INT32_MAX twice falls far below the
    // int32 minimum.
    AiTkUtils::CoordRotate(back, 90, 480, 640);
    EXPECT_EQ(back.y, INT32_MIN);

    // A crop spanning the whole int32 range: steps of 2^30, so only the third
    // sample of the third row lands on the image, on its first pixel.
    const std::vector<uint8_t> rgb(4 * 4 * 3, 7);
    // Blending bytes cannot give a negative number, so -1 marks a sample that was never written.
    std::vector<float> out(3 * 4 * 4, -1.0F);
    AiTkUtils::BilinearResize(rgb.data(), out.data(), AiTkUtils::SrcSize{4, 4},
                              CropRoi{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 4);
    std::vector<float> expected(3 * 4 * 4, -1.0F);
    for (int p = 0; p < 3; ++p) {
        // The output is planar: p * 16 skips whole 4 x 4 planes, then 2 * 4 + 2 is row 2, column
        // 2. Its source position is -2^31 + 2 * 2^30 = 0 on both axes.
        expected[p * 16 + 2 * 4 + 2] = 7.0F;
    }
    EXPECT_EQ(out, expected);
}

TEST(AiTkUtilsTest, CalcTargetRoiIsTheCentre)
{
    Tracking::TrackingRoi roi = {};
    // Half of an odd width must survive: 10 + 31 / 2 is 25.5, not 25.
    AiTkUtils::CalcTargetRoi({10, 20, 31, 40}, roi);
    EXPECT_FLOAT_EQ(roi.x, 25.5F);
    EXPECT_FLOAT_EQ(roi.y, 40.0F);
    EXPECT_FLOAT_EQ(roi.width, 31.0F);
    EXPECT_FLOAT_EQ(roi.height, 40.0F);
}

// A frame whose every luma byte and chroma pair is distinct enough to follow.
Nv21Frame NumberedFrame(int width, int height)
{
    // The V function comes before the U function. In an 8 x 4 frame luma runs 0..31, V 100..113
    // and U 200..213, so a byte taken from the wrong plane shows; in larger frames the values wrap
    // at 256.
    return Nv21Frame(
        width, height, [width](int x, int y) { return static_cast<uint8_t>(y * width + x); },
        [](int cx, int cy) { return static_cast<uint8_t>(100 + 10 * cy + cx); },
        [](int cx, int cy) { return static_cast<uint8_t>(200 + 10 * cy + cx); });
}

// Width and height describe src, so a second turn after a quarter turn has to be given them
// swapped. The 0xEE fill exposes a rotation that writes nothing.
std::vector<uint8_t> Rotated(const std::vector<uint8_t> &src, int angle, int width, int height)
{
    std::vector<uint8_t> dst(src.size(), 0xEE);
    AiTkUtils::RotateImage(src.data(), dst.data(), angle, width, height);
    return dst;
}

TEST(AiTkUtilsTest, RotateImageTurnsLumaAndChromaTogether)
{
    // 8 x 4: a non-square frame with 4 x 2 chroma pairs.
    const int w = 8;
    const int h = 4;
    const Nv21Frame frame = NumberedFrame(w, h);
    const std::vector<uint8_t> src(frame.Data(), frame.Data() + frame.Size());
    const size_t luma = static_cast<size_t>(w) * h;

    struct Case {
        int angle;
        int dstWidth;
        // Where the source's top-left pixel and top-left chroma pair land.
        int cornerX, cornerY;
        int pairX, pairY;
    };
    const Case cases[] = {
        {0, 8, 0, 0, 0, 0},
        {90, 4, 3, 0, 1, 0},  // clockwise: top-left goes to top-right
        {180, 8, 7, 3, 3, 1}, // to bottom-right
        {270, 4, 0, 7, 0, 3}, // counter-clockwise: to bottom-left
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> dst = Rotated(src, c.angle, w, h);
        EXPECT_EQ(dst[static_cast<size_t>(c.cornerY) * c.dstWidth + c.cornerX], frame.Luma(0, 0)) << c.angle;
        // A chroma pair is two bytes wide, hence 2 * pairX, while a chroma row is as long as a
        // luma row. At 90 degrees the pair starts at 32 + 0 * 4 + 2 * 1 = 34.
        const size_t pair = luma + static_cast<size_t>(c.pairY) * c.dstWidth + 2 * c.pairX;
        EXPECT_EQ(dst[pair], frame.Chroma(0, 0)) << c.angle << ": V stays first";
        EXPECT_EQ(dst[pair + 1], frame.Chroma(1, 0)) << c.angle;
    }

    // Quarter turns compose: 90 then 270 and 180 twice give the frame back;
    // 90 twice is 180.
    EXPECT_EQ(Rotated(Rotated(src, 90, w, h), 270, h, w), src);
    EXPECT_EQ(Rotated(Rotated(src, 180, w, h), 180, w, h), src);
    EXPECT_EQ(Rotated(Rotated(src, 90, w, h), 90, h, w), Rotated(src, 180, w, h));
}

TEST(AiTkUtilsTest, RotateImageOfLargerFramesMatchesPixelMapping)
{
    // Sides past one tile and not multiples of it.
    const int w = 70;
    const int h = 38;
    const Nv21Frame frame = NumberedFrame(w, h);
    const std::vector<uint8_t> src(frame.Data(), frame.Data() + frame.Size());
    const std::vector<uint8_t> cw = Rotated(src, 90, w, h);
    const std::vector<uint8_t> ccw = Rotated(src, 270, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Clockwise, a source row becomes a column counted from the right, in an image h wide.
            // Pixel (0, 0) lands at index 37, the end of the first row.
            ASSERT_EQ(cw[static_cast<size_t>(x) * h + (h - 1 - y)], frame.Luma(x, y)) << x << "," << y;
            // Counter-clockwise, source columns become rows counted from the bottom, so pixel (0,
            // 0) lands in row 69, column 0.
            ASSERT_EQ(ccw[static_cast<size_t>(w - 1 - x) * h + y], frame.Luma(x, y)) << x << "," << y;
        }
    }
}

TEST(AiTkUtilsTest, RotatedImageAndRotatedBoxAgree)
{
    // A bright block at x 10..19, y 4..9 of a 40 x 30 frame: after turning both,
    // the block starts one pixel after the rotated box along each mirrored axis.
    const TKRect block = {10, 4, 10, 6};
    const Nv21Frame frame(
        40, 30,
        [&](int x, int y) {
            return static_cast<uint8_t>(
                x >= block.x && x < block.x + block.width && y >= block.y && y < block.y + block.height ? 255 : 0);
        },
        [](int, int) { return 128; }, [](int, int) { return 128; });
    const std::vector<uint8_t> src(frame.Data(), frame.Data() + frame.Size());
    struct Case {
        uint32_t angle;
        int shiftX, shiftY;
    };
    // At 90 degrees the box's x is 30 - 1 - 4 - 6 = 19, but source rows 4..9 land in columns 29 -
    // 9 = 20 to 29 - 4 = 25, giving the shift of 1. An axis that is not mirrored has no shift.
    const Case cases[] = {{0, 0, 0}, {90, 1, 0}, {180, 1, 1}, {270, 0, 1}};
    for (const Case &c : cases) {
        uint32_t width = 40;
        uint32_t height = 30;
        const TKRect r = AiTkUtils::RotateRoi(block, width, height, c.angle);
        const std::vector<uint8_t> dst = Rotated(src, static_cast<int>(c.angle), 40, 30);
        // The minima start beyond the frame and the maxima below it, so the first bright pixel
        // sets all four. If none were found, the size checks would fail.
        int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                if (dst[y * width + x] == 255) {
                    minX = std::min<int>(minX, x);
                    minY = std::min<int>(minY, y);
                    maxX = std::max<int>(maxX, x);
                    maxY = std::max<int>(maxY, y);
                }
            }
        }
        EXPECT_EQ(minX, r.x + c.shiftX) << c.angle;
        EXPECT_EQ(minY, r.y + c.shiftY) << c.angle;
        EXPECT_EQ(maxX - minX + 1, r.width) << c.angle;
        EXPECT_EQ(maxY - minY + 1, r.height) << c.angle;
    }
}

TEST(AiTkUtilsTest, RotateImageRefusesOtherAngles)
{
    const Nv21Frame frame = NumberedFrame(8, 4);
    const std::vector<uint8_t> src(frame.Data(), frame.Data() + frame.Size());
    LogCapture log;
    const std::vector<uint8_t> dst = Rotated(src, 45, 8, 4);
    // A refused angle must leave the destination alone, so the fill from Rotated is still in every
    // byte.
    EXPECT_EQ(dst, std::vector<uint8_t>(src.size(), 0xEE));
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Info, "Error rotate angle: 45"));
}

TEST(AiTkUtilsTest, ColourConversionSamples)
{
    struct Case {
        uint8_t y, u, v;
        uint8_t r, g, b;
    };
    // Chroma is neutral at 127, not 128. For the last case red is (64 * 100 + 32 + 90 * 73) >> 6 =
    // 203, while blue comes out negative and is clamped to 0.
    const Case cases[] = {
        {128, 127, 127, 128, 128, 128}, // grey
        {0, 127, 0, 0, 91, 0},          // red saturates at the bottom
        {255, 127, 255, 255, 163, 255}, // and at the top
        {0, 255, 127, 0, 0, 228},       {100, 60, 200, 203, 71, 0},
    };
    for (const Case &c : cases) {
        const Nv21Frame frame = Nv21Frame::Uniform(2, 2, c.y, c.u, c.v);
        uint8_t rgb[12] = {};
        // The chroma plane is passed separately and starts right after the 2 x 2 = 4 luma bytes.
        AiTkUtils::YUVnv21ToRGB(frame.Data(), frame.Data() + 4, rgb, 2, 2);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(rgb[3 * p], c.r) << int{c.y} << "," << int{c.u} << "," << int{c.v};
            EXPECT_EQ(rgb[3 * p + 1], c.g) << int{c.y} << "," << int{c.u} << "," << int{c.v};
            EXPECT_EQ(rgb[3 * p + 2], c.b) << int{c.y} << "," << int{c.u} << "," << int{c.v};
        }
    }
}

TEST(AiTkUtilsTest, ColourConversionSharesChromaPerBlock)
{
    // 4 x 2: the left 2 x 2 block is neutral, the right one strongly red.
    const Nv21Frame frame(
        4, 2, [](int, int) { return 128; }, [](int cx, int) { return cx == 0 ? 127 : 227; },
        [](int, int) { return 127; });
    uint8_t rgb[24] = {};
    AiTkUtils::YUVnv21ToRGB(frame.Data(), frame.Data() + 8, rgb, 4, 2);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            // On the right V is 100 above neutral, so red is (64 * 128 + 32 + 9000) >> 6 = 269,
            // clamped to 255. Both rows must show it although there is only one chroma row.
            EXPECT_EQ(rgb[(row * 4 + col) * 3], col < 2 ? 128 : 255) << row << "," << col;
        }
    }
}

// The conversion of one pixel, written out plainly.
void ReferenceRgb(int y, int u, int v, uint8_t rgb[3])
{
    const int d = v - 127;
    const int e = u - 127;
    // Fixed point with 6 fractional bits: 64 stands for one, and the added 32 is one half, so the
    // later shift rounds to nearest instead of down.
    const int l = 64 * y + 32;
    const int values[3] = {(l + 90 * d) >> 6, (l - 22 * e - 46 * d) >> 6, (l + 114 * e) >> 6};
    for (int c = 0; c < 3; ++c) {
        // Clamping has to come before the cast, since a cast to uint8_t would wrap 269 round to
        // 13.
        rgb[c] = static_cast<uint8_t>(std::min(std::max(values[c], 0), 255));
    }
}

TEST(AiTkUtilsTest, ColourConversionOfWideFramesMatchesThePlainFormula)
{
    // Rows wider than the conversion's chunks of 256 pixels, and not a multiple of them.
    const int w = 600;
    const int h = 6;
    const Nv21Frame frame(
        w, h, [](int x, int y) { return static_cast<uint8_t>((x * 37 + y * 101) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 53 + cy * 7) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 11 + cy * 89) % 256); });
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    AiTkUtils::YUVnv21ToRGB(frame.Data(), frame.Data() + w * h, rgb.data(), w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t expected[3];
            // Clearing the lowest bit finds the V byte of the pair that covers x, with U right
            // after it: columns 4 and 5 both use bytes 4 and 5. The reference takes U first, hence
            // pair + 1 before pair.
            const int pair = x & ~1;
            ReferenceRgb(frame.Luma(x, y), frame.Chroma(pair + 1, y / 2), frame.Chroma(pair, y / 2), expected);
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(rgb[(static_cast<size_t>(y) * w + x) * 3 + c], expected[c])
                    << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(AiTkUtilsTest, ColourConversionOfARegionWritesItsPixelsOnly)
{
    // An odd-sized frame, so regions meet the unconverted last row and column.
    const int w = 301;
    const int h = 21;
    const Nv21Frame frame(
        w, h, [](int x, int y) { return static_cast<uint8_t>((x * 37 + y * 101) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 53 + cy * 7) % 256); },
        [](int cx, int cy) { return static_cast<uint8_t>((cx * 11 + cy * 89) % 256); });
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    // The full conversion supplies the expected colours for the regions. Only the even part, 300 x
    // 20 pixels, is converted, so the last row and column are expected to keep the marker.
    std::vector<uint8_t> whole(bytes, 0xA5);
    AiTkUtils::YUVnv21ToRGB(frame.Data(), frame.Data() + w * h, whole.data(), w, h);

    struct Case {
        AiTkUtils::PixelRegion region;
        AiTkUtils::PixelRegion written; // after growing to even bounds
    };
    // Bounds are row begin, row end, column begin, column end, with the ends exclusive. Begins
    // round down to even and ends round up, then both are limited to 20 rows and 300 columns: rows
    // 3..8 become 2..8, and 19..400 become 18..20. An empty region, or one wholly below the frame,
    // writes nothing.
    const Case cases[] = {
        {{0, h, 0, w}, {0, h - 1, 0, w - 1}},
        {{3, 8, 5, 270}, {2, 8, 4, 270}},
        {{4, 5, 7, 8}, {4, 6, 6, 8}},
        {{-50, 3, -9, 2}, {0, 4, 0, 2}},
        {{19, 400, 290, 500}, {18, 20, 290, 300}},
        {{9, 9, 100, 100}, {0, 0, 0, 0}},
        {{30, 40, 0, w}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> part(bytes, 0xA5);
        AiTkUtils::YUVnv21ToRGB(frame.Data(), frame.Data() + w * h, part.data(), w, h, c.region);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool written =
                    y >= c.written.rowBegin && y < c.written.rowEnd && x >= c.written.colBegin && x < c.written.colEnd;
                const size_t at = (static_cast<size_t>(y) * w + x) * 3;
                for (int ch = 0; ch < 3; ++ch) {
                    // Inside the grown region the bytes must equal the full conversion; outside it
                    // even a single overwritten byte fails the test.
                    ASSERT_EQ(part[at + ch], written ? whole[at + ch] : 0xA5)
                        << "region rows " << c.region.rowBegin << ".." << c.region.rowEnd << " cols "
                        << c.region.colBegin << ".." << c.region.colEnd << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(AiTkUtilsTest, BilinearResizeSamplesAndPlanes)
{
    // 4 x 3 RGB image: R = 10 * x, G = 10 * y, B = 7.
    const int w = 4;
    const int h = 3;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t *px = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            px[0] = static_cast<uint8_t>(10 * x);
            px[1] = static_cast<uint8_t>(10 * y);
            px[2] = 7;
        }
    }
    const AiTkUtils::SrcSize size = {w, h};

    // Columns 1..3 into 2 samples: step 1.5, the second sample halfway between
    // columns 2 and 3; rows 0..1 into 2 samples: step 1.
    std::vector<float> out(3 * 4, -1.0F);
    // The crop is left, top, right, bottom with both ends included, so the column step is (3 - 1 +
    // 1) / 2 = 1.5. The second sample sits at 1 + 1.5 = 2.5, where red is 25.
    AiTkUtils::BilinearResize(rgb.data(), out.data(), size, CropRoi{1, 0, 3, 1}, 2);
    // One line per colour plane, each holding two rows of two samples; the source is interleaved
    // RGB, so the resize also separates the channels.
    const float expected[3][4] = {{10, 25, 10, 25}, {0, 0, 10, 10}, {7, 7, 7, 7}};
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[p * 4 + i], expected[p][i]) << "plane " << p << " sample " << i;
        }
    }
}

TEST(AiTkUtilsTest, BilinearResizeLeavesSamplesOutsideTheImage)
{
    std::vector<uint8_t> rgb(20 * 20 * 3, 50);
    const AiTkUtils::SrcSize size = {20, 20};
    struct Case {
        CropRoi crop;
        int firstWritten; // column of the first sample written in row 0
        int lastWritten;
    };
    // Each crop is 20 wide for 20 samples, so the step is 1 and sample j reads column left + j. A
    // sample needs the column to its right as well, which makes 18 the last usable one: from left
    // 15 that is j = 3.
    const Case cases[] = {
        {{-10, 0, 9, 19}, 10, 19}, // past the left edge: the first ten untouched
        {{0, 0, 19, 19}, 0, 18},   // the last column is never a top-left sample
        {{15, 0, 34, 19}, 0, 3},   // past the right edge
    };
    for (const Case &c : cases) {
        std::vector<float> out(3 * 20 * 20, -1.0F);
        AiTkUtils::BilinearResize(rgb.data(), out.data(), size, c.crop, 20);
        for (int j = 0; j < 20; ++j) {
            const bool written = j >= c.firstWritten && j <= c.lastWritten;
            EXPECT_EQ(out[j], written ? 50.0F : -1.0F) << c.crop.left << " column " << j;
            // Skips two planes of 20 * 20 samples to reach the first row of blue.
            EXPECT_EQ(out[2 * 400 + j], written ? 50.0F : -1.0F) << c.crop.left << " column " << j << " blue";
        }
    }
}

TEST(AiTkUtilsTest, BilinearResizeOfLargeOutputsMatchesThePlainFormula)
{
    // An output wider than the resampler's chunks of 256 columns, from a crop
    // reaching past the image on every side.
    const int w = 90;
    const int h = 70;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // Multiplying the index and keeping bits 24 to 31 gives scattered bytes that are the same
        // on every run, so a wrong neighbour or weight is likely to show.
        rgb[i] = static_cast<uint8_t>((i * 2654435761U) >> 24);
    }
    const CropRoi crop = {-7, -5, 99, 77};
    const int n = 300;
    std::vector<float> out(3 * static_cast<size_t>(n) * n, -1.0F);
    AiTkUtils::BilinearResize(rgb.data(), out.data(), AiTkUtils::SrcSize{w, h}, crop, n);
    auto pixel = [&](int y, int x, int c) {
        return static_cast<double>(rgb[(static_cast<size_t>(y) * w + x) * 3 + c]);
    };
    // Both crop ends count, hence the + 1: the step is 107 / 300 across and 83 / 300 down. Casting
    // n to double avoids an integer division, which would give 0.
    const double stepX = (crop.right - crop.left + 1) / static_cast<double>(n);
    const double stepY = (crop.bottom - crop.top + 1) / static_cast<double>(n);
    for (int i = 0; i < n; ++i) {
        const double sy = stepY * i + crop.top;
        // Floor, not a plain cast, because a cast turns -0.4 into 0 and would make a sample above
        // the image look inside it.
        const int y0 = static_cast<int>(std::floor(sy));
        for (int j = 0; j < n; ++j) {
            const double sx = stepX * j + crop.left;
            const int x0 = static_cast<int>(std::floor(sx));
            // The neighbours y0 + 1 and x0 + 1 are read too, so the last row and column cannot be
            // a top-left sample.
            const bool inside = y0 >= 0 && y0 < h - 1 && x0 >= 0 && x0 < w - 1;
            for (int c = 0; c < 3; ++c) {
                float expected = -1.0F;
                if (inside) {
                    const double fy = sy - y0;
                    const double fx = sx - x0;
                    // The comparison below is exact, so the blend stays in double and is rounded
                    // to float once at the end. Regrouping the terms could change the last bit.
                    expected = static_cast<float>(
                        (1 - fy) * (1 - fx) * pixel(y0, x0, c) + fy * (1 - fx) * pixel(y0 + 1, x0, c) +
                        (1 - fy) * fx * pixel(y0, x0 + 1, c) + fy * fx * pixel(y0 + 1, x0 + 1, c));
                }
                ASSERT_EQ(out[static_cast<size_t>(c) * n * n + static_cast<size_t>(i) * n + j], expected)
                    << i << "," << j << " channel " << c;
            }
        }
    }
}

TEST(AiTkUtilsTest, BilinearResizeOfSizeZeroWritesNothing)
{
    const uint8_t rgb[12] = {};
    float out[3] = {-1.0F, -1.0F, -1.0F};
    LogCapture log;
    AiTkUtils::BilinearResize(rgb, out, AiTkUtils::SrcSize{2, 2}, CropRoi{0, 0, 1, 1}, 0);
    EXPECT_EQ(out[0], -1.0F);
    // The output size divides the crop span, so a size of 0 has to go through the integer guard,
    // which logs the failure.
    EXPECT_TRUE(LoggedDivisionError(log, "ProtectIntDivision"));
}

} // namespace
