/*
 * Checks the comparison of a parsed ground truth with the input it is meant for: the number of
 * frames and the frame size, here fixed at 100x80. Each case goes through the real parser first,
 * so the checker sees boxes already moved to a zero origin. The result is reduced to a message,
 * which is empty when the truth is accepted.
 */
#include "common/error.h"
#include "dataset/truth_check.h"

#include <gtest/gtest.h>

using namespace votrack;

namespace {

std::string Message(const std::string &text, int frames, TruthCoverage coverage, double origin = 1.0)
{
    // Parsing stays outside the try block, so a parse error escapes and fails the test instead of
    // passing for a message of CheckTruth.
    const SequenceTruth truth = ParseSequenceTruth(text, "gt.txt", TruthFormat{origin, false});
    try {
        CheckTruth(truth, frames, cv::Size(100, 80), "seq/img", coverage);
    } catch (const Error &e) {
        return e.what();
    }
    return "";
}

TEST(TruthCheckTest, LengthAndBoxesAgainstTheFrames)
{
    // The absent third line counts towards the length, which is why the messages below speak of 3
    // boxes.
    const std::string three = "1,1,10,10\n2,2,10,10\nNaN,NaN,NaN,NaN\n";
    const struct {
        std::string text;
        int frames;
        TruthCoverage coverage;
        // Decides where the edge falls: with origin 1, x 100 becomes 99 and still covers the last
        // column, while 101 becomes 100 and is outside. The message nevertheless quotes 101, the
        // number as written in the file.
        double origin;
        const char *expected; // "" for accepted
    } cases[] = {
        {three, 3, TruthCoverage::EveryFrame, 1, ""},
        {three, 4, TruthCoverage::AtMost, 1, ""},
        {three, 0, TruthCoverage::EveryFrame, 1, ""}, // a video of unknown length
        {three, 2, TruthCoverage::AtMost, 1, "gt.txt: 3 boxes for 2 frames in seq/img"},
        {three, 4, TruthCoverage::EveryFrame, 1, "gt.txt: 3 boxes for 4 frames in seq/img"},
        // Touching the frame by a pixel is inside; beyond it, and an absent frame is never outside.
        {"100,80,5,5\n", 1, TruthCoverage::EveryFrame, 1, ""},
        {"1,1,5,5\n101,10,5,5\n", 2, TruthCoverage::EveryFrame, 1,
         "gt.txt:2: the box 101,10,5,5 lies wholly outside the 100x80 frame (is it the ground truth of this input?)"},
        {"-20,10,5,5\n", 1, TruthCoverage::EveryFrame, 0, "gt.txt:1: the box -20,10,5,5 lies wholly outside"},
    };
    for (const auto &c : cases) {
        const std::string message = Message(c.text, c.frames, c.coverage, c.origin);
        // An empty expectation needs its own comparison, because searching for an empty string
        // succeeds in any message.
        if (*c.expected == '\0') {
            EXPECT_EQ(message, "") << c.text;
        } else {
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.text << " -> " << message;
        }
    }
}

} // namespace
