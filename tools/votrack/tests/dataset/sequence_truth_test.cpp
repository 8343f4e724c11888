/*
 * Checks how ground-truth text is turned into one box per frame, and how per-frame flag and label
 * files are read. Texts go straight into the parsers with a file name that serves only as the
 * source and as the prefix of error messages. Accepted input is judged through the resulting boxes
 * and their presence, rejected input through the text of the thrown Error. The last test applies
 * absence flags to a truth that is already parsed.
 */
#include "common/error.h"
#include "dataset/sequence_truth.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>

using namespace votrack;

namespace {

// Returns the parser's error text, or an empty string when the text is accepted. Since the
// expected fragments are not empty, input that is wrongly accepted fails the search as well.
std::string Message(const std::string &text, const TruthFormat &format)
{
    try {
        ParseSequenceTruth(text, "gt.txt", format);
    } catch (const Error &e) {
        return e.what();
    }
    return "";
}

TEST(SequenceTruthTest, AbsentLinesBecomeAbsentFramesWithAnEmptyBox)
{
    // Four spellings of an absent line stand between two real boxes: NaN or zeros, with commas or
    // spaces. The absent lines still take up a frame each, so the last box stays at index 5.
    const SequenceTruth truth =
        ParseSequenceTruth("11,21,30,40\nNaN,NaN,NaN,NaN\nnan nan nan nan\n0,0,0,0\n0.0 0 0 0\n5,6,7,8\n", "gt.txt",
                           TruthFormat{1.0, false});
    ASSERT_EQ(truth.Frames(), 6u);
    EXPECT_EQ(truth.AbsentFrames(), 4);
    EXPECT_TRUE(truth.Present(0));
    EXPECT_TRUE(truth.Present(5));
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_FALSE(truth.Present(i)) << i;
        EXPECT_EQ(truth.boxes[i].width, 0.0) << i;
    }
    // The format's origin of 1 is subtracted from the position: x 11 becomes 10, and in the last
    // line y 6 becomes 5.
    EXPECT_DOUBLE_EQ(truth.boxes[0].x, 10.0);
    EXPECT_DOUBLE_EQ(truth.boxes[5].y, 5.0);
    EXPECT_EQ(truth.source, "gt.txt");
}

TEST(SequenceTruthTest, OriginAndPolygonsBecomeZeroBasedBoxes)
{
    // A rotated quadrilateral: its bounding box.
    const SequenceTruth truth =
        ParseSequenceTruth("10,20,30,40\n12,10,20,12,18,30,10,28\n", "gt.txt", TruthFormat{0.0, true});
    ASSERT_EQ(truth.Frames(), 2u);
    EXPECT_DOUBLE_EQ(truth.boxes[0].x, 10.0);
    EXPECT_DOUBLE_EQ(truth.boxes[0].width, 30.0);
    // The corners have x 12, 20, 18, 10 and y 10, 12, 30, 28, so the box runs from 10 to 20 across
    // and from 10 to 30 down.
    EXPECT_DOUBLE_EQ(truth.boxes[1].x, 10.0);
    EXPECT_DOUBLE_EQ(truth.boxes[1].y, 10.0);
    EXPECT_DOUBLE_EQ(truth.boxes[1].width, 10.0);
    EXPECT_DOUBLE_EQ(truth.boxes[1].height, 20.0);
}

TEST(SequenceTruthTest, MalformedLinesNameFileAndLine)
{
    // The same eight numbers may be a polygon under one format and an error under the other, so
    // each case carries its own format. Only a line that is absent as a whole counts as absent:
    // one NaN among numbers, or 0,0,0,5, is an error. Eight equal coordinates make a polygon whose
    // bounding box has no size.
    const TruthFormat rect{1.0, false}, poly{0.0, true};
    const struct {
        const char *text;
        TruthFormat format;
        const char *expected;
    } cases[] = {
        {"1,2,3,4\nNaN,2,3,4\n", rect, "gt.txt:2: expected four numbers"},
        {"1,2,3,4,5,6,7,8\n", rect, "gt.txt:1: expected four numbers x,y,w,h, got"},
        {"1,2,3,4,5,6\n", poly, "gt.txt:1: expected four numbers x,y,w,h or eight"},
        {"m12,13,1,0,1\n", poly, "gt.txt:1: expected four numbers"},
        {"1,2,0,4\n", rect, "gt.txt:1: width and height must be positive"},
        {"0,0,0,5\n", rect, "gt.txt:1: width and height must be positive"},
        {"1,1,1,1,1,1,1,1\n", poly, "gt.txt:1: width and height must be positive"},
        {"1,2,3,4\n\nNaN,NaN,NaN,NaN\n", rect, "gt.txt:2: blank line between boxes"},
        {"\n", rect, "gt.txt: no boxes"},
    };
    for (const auto &c : cases) {
        EXPECT_NE(Message(c.text, c.format).find(c.expected), std::string::npos)
            << c.text << " -> " << Message(c.text, c.format);
    }
}

TEST(SequenceTruthTest, FlagAndLabelFilesInEveryLayout)
{
    EXPECT_EQ(ParseFrameFlags("0,0,1,1,0\n", "f"), (std::vector<bool>{false, false, true, true, false}));
    // One flag per line is read like one comma-separated line, and the carriage return after the 1
    // must not become part of the value.
    EXPECT_EQ(ParseFrameFlags("0\n1\r\n0\n", "f"), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(ParseFrameFlags("", "f").empty());
    EXPECT_EQ(ParseFrameLabels("8\n0\n3\n", "c", 0, 8), (std::vector<int>{8, 0, 3}));

    const struct {
        std::function<void()> parse;
        const char *expected;
    } bad[] = {
        {[] { ParseFrameFlags("0\n2\n", "absence.label"); }, "absence.label:2: expected 0 or 1 per frame, got '2'"},
        {[] { ParseFrameFlags("0,1,x\n", "oov.txt"); }, "oov.txt:1: expected 0 or 1"},
        {[] { ParseFrameLabels("8\n9\n", "cover.label", 0, 8); }, "cover.label:2: expected a whole number 0..8"},
    };
    for (const auto &c : bad) {
        try {
            c.parse();
            // Reached only when the parser did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SequenceTruthTest, MarkAbsentOverridesTheBox)
{
    SequenceTruth truth = ParseSequenceTruth("1,1,5,5\n2,2,5,5\n3,3,5,5\n", "gt", TruthFormat{});
    // Two flags for three frames: the frame past the end of the flags keeps its box and stays
    // present.
    truth.MarkAbsent({false, true});
    EXPECT_EQ(truth.AbsentFrames(), 1);
    EXPECT_FALSE(truth.Present(1));
    EXPECT_EQ(truth.boxes[1].width, 0.0);
    EXPECT_TRUE(truth.Present(2));
}

} // namespace
