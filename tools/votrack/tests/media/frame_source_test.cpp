/*
 * Checks reading frames from a folder of images and the errors for inputs that cannot be read. The
 * fixture makes a scratch folder, tests fill it with small grey images, and FrameSource lists them
 * in the order given by NaturalLess and hands them out one per Next call. A missing or undecodable
 * video and an empty folder fail at construction, but a bad image is found when its turn comes.
 */
#include "common/error.h"
#include "media/frame_source.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace votrack;

namespace {

class FrameSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        mDir = fs::temp_directory_path() / ("votrack-frames-" + std::to_string(getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    void WriteImage(const std::string &name, cv::Size size, int value)
    {
        // All three channels get the same value and PNG is lossless, so a test can tell frames
        // apart by reading one byte.
        cv::imwrite((mDir / name).string(), cv::Mat(size, CV_8UC3, cv::Scalar(value, value, value)));
    }
    std::string Dir() const { return mDir.string(); }
    fs::path mDir;
};

// Runs the action and returns the text of its Error. The fixed text for no error makes a missing
// throw fail the caller's search with an ordinary mismatch.
std::string Message(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Error &e) {
        return e.what();
    }
    return "(no error)";
}

TEST(NaturalOrderTest, NumbersCompareByValue)
{
    // Digit runs compare as numbers: 2 comes before 10, and img3 before img020 because 3 < 20. For
    // equal values the shorter spelling goes first, so 1.jpg precedes 0001.jpg.
    std::vector<std::string> names = {"10.jpg",   "2.jpg",    "1.jpg", "img020.png",
                                      "img3.png", "0001.jpg", "b.jpg", "a.jpg"};
    std::sort(names.begin(), names.end(), NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"1.jpg", "0001.jpg", "2.jpg", "10.jpg", "a.jpg", "b.jpg", "img3.png",
                                               "img020.png"}));
}

TEST_F(FrameSourceTest, FolderFramesInNaturalOrderSkippingOtherFiles)
{
    WriteImage("10.png", {8, 6}, 30);
    WriteImage("2.png", {8, 6}, 20);
    WriteImage("1.png", {8, 6}, 10);
    std::ofstream(mDir / "notes.txt") << "not a frame";
    FrameSource source(Dir());
    EXPECT_EQ(source.CountHint(), 3);
    cv::Mat frame;
    int number = 0;
    std::vector<int> values;
    while (source.Next(frame, number)) {
        values.push_back(frame.at<cv::Vec3b>(0, 0)[0]);
        // The value is pushed before the check, so the first frame must be number 1, not 0.
        EXPECT_EQ(number, static_cast<int>(values.size()));
    }
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30}));
}

TEST_F(FrameSourceTest, BadInputsNameTheFile)
{
    // This has to run first, while the folder is still empty.
    EXPECT_NE(Message([&] { FrameSource s(Dir()); }).find(Dir() + ": no image files"), std::string::npos);
    EXPECT_NE(Message([&] { FrameSource s(Dir() + "/missing.avi"); }).find("missing.avi: no such file"),
              std::string::npos);

    std::ofstream(mDir / "fake.avi") << "this is not a video";
    EXPECT_NE(Message([&] { FrameSource s(Dir() + "/fake.avi"); }).find("fake.avi: "), std::string::npos);
    fs::remove(mDir / "fake.avi");

    WriteImage("1.png", {8, 6}, 10);
    std::ofstream(mDir / "2.png") << "broken";
    // Opening the folder succeeds although 2.png is broken; the error is due at the second Next.
    FrameSource broken(Dir());
    cv::Mat frame;
    int number = 0;
    EXPECT_TRUE(broken.Next(frame, number));
    EXPECT_NE(Message([&] { broken.Next(frame, number); }).find("2.png: cannot read the image"), std::string::npos);

    // The broken file is replaced by a good one of another width. A new source is opened, so 1.png
    // sets the expected 8x6 again.
    WriteImage("2.png", {10, 6}, 10);
    FrameSource resized(Dir());
    EXPECT_TRUE(resized.Next(frame, number));
    EXPECT_NE(Message([&] { resized.Next(frame, number); })
                  .find("2.png: frame size 10x6 differs from the first "
                        "frame's 8x6"),
              std::string::npos);
}

} // namespace
