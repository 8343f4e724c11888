/*
 * Checks the conversion of BGR frames to NV21, the layout with a full luma plane followed by
 * interleaved V and U at half resolution. Flat colours pin the exact values, a two-colour frame
 * pins the position of each byte, and a round trip through OpenCV's decoder bounds the overall
 * error. EvenCrop is tested as the step before BgrToNv21, because 2x2 chroma blocks need even
 * sides.
 */
#include "media/nv21.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdlib>

using namespace votrack;

namespace {

struct ColourCase {
    const char *name;
    cv::Vec3b bgr;
    int y, u, v; // BT.601 limited range
};

TEST(Nv21Test, FlatColoursGiveBt601LimitedRange)
{
    // For full red, luma is 16 + 65.5 = 81, U is 128 - 37.8 = 90 and V is 128 + 112 = 240. Note
    // that the colours are given as blue, green, red.
    const ColourCase cases[] = {
        {"black", {0, 0, 0}, 16, 128, 128},  {"white", {255, 255, 255}, 235, 128, 128},
        {"red", {0, 0, 255}, 81, 90, 240},   {"green", {0, 255, 0}, 145, 54, 34},
        {"blue", {255, 0, 0}, 41, 240, 110}, {"grey", {128, 128, 128}, 126, 128, 128},
    };
    for (const ColourCase &c : cases) {
        cv::Mat frame(4, 6, CV_8UC3, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2]));
        std::vector<uint8_t> nv21;
        BgrToNv21(frame, nv21);
        // 6 x 4 pixels give 24 luma and 12 chroma bytes. The test stops on another size because
        // the indexes below reach 35, the last byte.
        ASSERT_EQ(nv21.size(), 6u * 4u * 3u / 2u);
        EXPECT_EQ(nv21[0], c.y) << c.name;
        EXPECT_EQ(nv21[6 * 4 - 1], c.y) << c.name;
        // Chroma: V first, then U.
        EXPECT_EQ(nv21[24], c.v) << c.name;
        EXPECT_EQ(nv21[25], c.u) << c.name;
        EXPECT_EQ(nv21[35], c.u) << c.name;
    }
}

TEST(Nv21Test, ChromaOfEachBlockComesFromItsOwnPixels)
{
    // Left 2x2 block red, right 2x2 block blue: the two chroma pairs differ,
    // and the luma keeps full resolution.
    cv::Mat frame(2, 4, CV_8UC3, cv::Scalar(0, 0, 255));
    frame(cv::Rect(2, 0, 2, 2)).setTo(cv::Scalar(255, 0, 0));
    std::vector<uint8_t> nv21;
    BgrToNv21(frame, nv21);
    // Bytes 1 and 2 are neighbours in the top row on either side of the colour edge. The 8 luma
    // bytes end at index 7, so the V and U pair of the red block is at 8 and 9, and that of the
    // blue block at 10 and 11.
    EXPECT_EQ(nv21[1], 81);
    EXPECT_EQ(nv21[2], 41);
    EXPECT_EQ(nv21[8], 240); // V of red
    EXPECT_EQ(nv21[9], 90);  // U of red
    EXPECT_EQ(nv21[10], 110);
    EXPECT_EQ(nv21[11], 240);
}

TEST(Nv21Test, RoundTripThroughOpenCvDecoderStaysClose)
{
    cv::Mat frame(48, 64, CV_8UC3);
    cv::RNG rng(7);
    // Smooth content: chroma subsampling loses little.
    for (int y = 0; y < frame.rows; ++y) {
        for (int x = 0; x < frame.cols; ++x) {
            // With x up to 63 and y up to 47 the channels reach at most 166, 171 and 200, and red
            // falls no lower than 90, so no cast wraps.
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(40 + 2 * x), static_cast<uint8_t>(30 + 3 * y),
                                                  static_cast<uint8_t>(200 - x - y));
        }
    }
    std::vector<uint8_t> nv21;
    BgrToNv21(frame, nv21);
    // This wraps the vector's memory without copying it, as one 8-bit plane of 72 rows by 64
    // columns, the shape cvtColor expects for NV21.
    cv::Mat yuv(frame.rows * 3 / 2, frame.cols, CV_8UC1, nv21.data());
    cv::Mat back;
    cv::cvtColor(yuv, back, cv::COLOR_YUV2BGR_NV21);
    cv::Mat diff;
    cv::absdiff(frame, back, diff);
    double maxDiff = 0;
    // minMaxLoc with positions works on one channel, so the three are laid side by side first. The
    // bound then holds for the worst single channel.
    cv::minMaxLoc(diff.reshape(1), nullptr, &maxDiff);
    EXPECT_LE(maxDiff, 6.0);
}

TEST(Nv21Test, EvenCropDropsTheOddColumnAndRow)
{
    cv::Mat odd(5, 7, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat even = EvenCrop(odd);
    EXPECT_EQ(even.cols, 6);
    EXPECT_EQ(even.rows, 4);
    EXPECT_EQ(even.data, odd.data); // a view: box coordinates are unchanged
    // A single row rounds down to none, so the result is empty and callers have to check for that.
    EXPECT_TRUE(EvenCrop(cv::Mat(1, 9, CV_8UC3)).empty());
    EXPECT_EQ(EvenCrop(cv::Mat(4, 6, CV_8UC3)).size(), cv::Size(6, 4));

    std::vector<uint8_t> nv21;
    // Rows of the view use 18 bytes but start 21 bytes apart, so the converter must step by the
    // parent's row length.
    BgrToNv21(even, nv21); // a non-contiguous view converts too
    EXPECT_EQ(nv21.size(), 36u);
}

} // namespace
