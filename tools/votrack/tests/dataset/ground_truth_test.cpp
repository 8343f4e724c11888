/*
 * Feeds short texts to ParseSequenceTruth with a default TruthFormat and checks the boxes or the
 * Error that come back. Under that format each line holds four numbers whose corner counts from 1,
 * and the parser returns 0-based corners. Failures are matched on the file name passed in and,
 * where one line is to blame, its 1-based number.
 */
#include "common/error.h"
#include "dataset/ground_truth.h"
#include "dataset/sequence_truth.h"

#include <gtest/gtest.h>

#include <string>

using namespace votrack;

namespace {

TEST(GroundTruthTest, SeparatorsAndOneBasedCorners)
{
    // The same box each time: commas, tabs, spaces or a mix, with CRLF, without a final newline,
    // or with blank lines after it.
    const char *const texts[] = {
        "11,21,30,40\n",         "11\t21\t30\t40\n", "11 21 30 40\n",
        "  11, 21 ,30,  40\r\n", "11  \t 21 30\t40", "11,21,30,40\n\n\n",
    };
    for (const char *text : texts) {
        const std::vector<Box> boxes = ParseSequenceTruth(text, "gt.txt", TruthFormat{}).boxes;
        ASSERT_EQ(boxes.size(), 1u) << text;
        // The corner loses one, 11 to 10 and 21 to 20, while width and height stay as written.
        EXPECT_DOUBLE_EQ(boxes[0].x, 10.0) << text;
        EXPECT_DOUBLE_EQ(boxes[0].y, 20.0) << text;
        EXPECT_DOUBLE_EQ(boxes[0].width, 30.0) << text;
        EXPECT_DOUBLE_EQ(boxes[0].height, 40.0) << text;
    }
}

TEST(GroundTruthTest, FractionalBoxesAndManyLines)
{
    const std::vector<Box> boxes =
        ParseSequenceTruth("292.23,128.36,145.96,132.47\n1,1,2,2\n", "gt.txt", TruthFormat{}).boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // 292.23 - 1 is rounded in binary, so this needs a tolerance.
    EXPECT_NEAR(boxes[0].x, 291.23, 1e-9);
    EXPECT_NEAR(boxes[0].height, 132.47, 1e-9);
    EXPECT_DOUBLE_EQ(boxes[1].x, 0.0);
}

struct BadCase {
    const char *text;
    const char *expected; // part of the message
};

TEST(GroundTruthTest, MalformedInputNamesFileAndLine)
{
    // Blank lines may end the text but not separate boxes, and the blank line itself is the one
    // reported. Text without a single box has no line to blame, so only the file is named.
    const BadCase cases[] = {
        {"1,2,3,4\n1,2,3\n", "gt.txt:2: expected four numbers"},
        {"1,2,3,4,5\n", "gt.txt:1: expected four numbers"},
        {"1,,3,4\n", "gt.txt:1: expected four numbers"},
        {"1,2,abc,4\n", "gt.txt:1: expected four numbers"},
        {"1,2,NaN,4\n", "gt.txt:1: expected four numbers"},
        {"1,2,3,4x\n", "gt.txt:1: expected four numbers"},
        {"1,2,0,4\n", "gt.txt:1: width and height must be positive"},
        {"1,2,3,-4\n", "gt.txt:1: width and height must be positive"},
        {"1,2,3,4\n\n1,2,3,4\n", "gt.txt:2: blank line between boxes"},
        {"", "gt.txt: no boxes"},
        {"\n \n", "gt.txt: no boxes"},
    };
    for (const BadCase &c : cases) {
        try {
            ParseSequenceTruth(c.text, "gt.txt", TruthFormat{});
            // Reached only if the parser accepted the text; it records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(GroundTruthTest, MissingFileIsNamed)
{
    try {
        ReadTextFile("/nonexistent/groundtruth_rect.txt", "ground truth");
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/groundtruth_rect.txt"), std::string::npos);
    }
}

} // namespace
