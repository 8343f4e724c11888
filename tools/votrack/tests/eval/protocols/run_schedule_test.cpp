/*
 * Checks which runs each protocol makes of a sequence: the frame a run starts on, its starting
 * box, its name and its start shift. TreStartFrames and SreBoxes are tested on their own first,
 * then SequenceRuns, which combines start frames or boxes with the list of shifts. Frame numbers
 * are 1-based throughout, whereas the truth vector is indexed from 0.
 */
#include "eval/protocols/run_schedule.h"

#include <gtest/gtest.h>

namespace votrack {
namespace {

TEST(RunSchedule, TreStartsAtTwentyEvenlySpacedFrames)
{
    // Start k, counted from 0, is 1 plus the whole part of k * frames / 20. For 471 frames, k = 1
    // gives 23.55 and so frame 24, and k = 19 gives 447.45 and so frame 448. Fewer than 20 frames
    // would repeat starts, and the repeats are dropped.
    const struct {
        int frames;
        std::vector<int> starts;
    } cases[] = {
        {100, {1, 6, 11, 16, 21, 26, 31, 36, 41, 46, 51, 56, 61, 66, 71, 76, 81, 86, 91, 96}},
        {471, {1, 24, 48, 71, 95, 118, 142, 165, 189, 212, 236, 260, 283, 307, 330, 354, 377, 401, 424, 448}},
        {5, {1, 2, 3, 4, 5}}, // shorter than 20 frames: every frame once
        {1, {1}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TreStartFrames(c.frames), c.starts) << c.frames << " frames";
    }
}

TEST(RunSchedule, TreStartsOnAnAbsentFrameWaitForTheTarget)
{
    // 40 frames: starts 1, 3, 5, ..., 39; the target absent (an empty box) on 5..8 and from 37.
    std::vector<Box> truth(40, Box{10, 10, 20, 20});
    for (int frame : {5, 6, 7, 8, 37, 38, 39, 40}) {
        truth[static_cast<size_t>(frame - 1)] = Box{};
    }
    std::vector<int> starts;
    for (const RunStart &run : SequenceRuns(Protocol::Tre, "s", truth, 40, cv::Size(100, 100), {})) {
        starts.push_back(run.firstFrame);
        // A run is started from this box, so an empty one would mean that the start did not wait
        // for the target.
        EXPECT_GT(run.box.width, 0.0) << run.firstFrame;
    }
    // 5 and 7 both wait for 9, which starts once; 37 and 39 find no target before the end.
    EXPECT_EQ(starts, (std::vector<int>{1, 3, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35}));
}

TEST(RunSchedule, SreShiftsByATenthAndScalesAboutTheCentre)
{
    const Box first{100, 50, 40, 20};
    const std::vector<Box> boxes = SreBoxes(first, cv::Size(640, 480));
    ASSERT_EQ(static_cast<int>(boxes.size()), kSreRuns);
    // A tenth of the 40x20 box is 4 across and 2 down. Scaling keeps the centre at 120,60: at 0.8
    // the size is 32x16 and the corner moves to 104,52.
    const Box expected[] = {
        {96, 50, 40, 20},  {104, 50, 40, 20}, {100, 48, 40, 20}, {100, 52, 40, 20}, // left, right, up, down
        {96, 48, 40, 20},  {104, 48, 40, 20}, {96, 52, 40, 20},  {104, 52, 40, 20}, // the corners
        {104, 52, 32, 16}, {102, 51, 36, 18}, {98, 49, 44, 22},  {96, 48, 48, 24},  // 0.8, 0.9, 1.1, 1.2
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(boxes[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(boxes[i].width, expected[i].width, 1e-9);
        EXPECT_NEAR(boxes[i].height, expected[i].height, 1e-9);
    }
}

TEST(RunSchedule, SreBoxesAtTheBorderAreCutToTheFrame)
{
    // The box nearly fills the frame, so shifts and scales cross its borders: 1.2 times 30 about
    // the centre 15 would run from -3 to 33 and has to be cut on both sides.
    for (const Box &box : SreBoxes(Box{0, 0, 30, 30}, cv::Size(32, 32))) {
        EXPECT_GE(box.x, 0.0);
        EXPECT_GE(box.y, 0.0);
        EXPECT_LE(box.x + box.width, 32.0);
        EXPECT_LE(box.y + box.height, 32.0);
        EXPECT_GE(box.width, 1.0);
    }
}

TEST(RunSchedule, RunsAreNamedAfterTheSequenceAndCrossTheStarts)
{
    const std::vector<Box> truth(40, Box{10, 10, 20, 20});
    const cv::Size size(100, 100);
    // An empty list of shifts still gives one run, and a single run carries the bare sequence name
    // without a number.
    const std::vector<RunStart> single = SequenceRuns(Protocol::Touch, "David", truth, 40, size, {});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].name, "David");

    // 20 start frames times 2 shifts make 40 runs, with the shift changing fastest: runs 0 and 1
    // both start on frame 1, and run 2 moves on to frame 3. The numbers in the names count on
    // through all 40.
    const std::vector<RunStart> tre = SequenceRuns(Protocol::Tre, "David", truth, 40, size, {StartShift{}, {1, -1}});
    ASSERT_EQ(tre.size(), 40u);
    EXPECT_EQ(tre[0].name, "David_01");
    EXPECT_EQ(tre[1].firstFrame, 1);
    EXPECT_EQ(tre[1].start, 1);
    EXPECT_EQ(tre[1].shift.dx, 1);
    EXPECT_EQ(tre[2].firstFrame, 3);
    EXPECT_EQ(tre[39].name, "David_40");

    EXPECT_EQ(SequenceRuns(Protocol::Sre, "bag", truth, 40, size, {}).size(), static_cast<size_t>(kSreRuns));
}

TEST(RunSchedule, ProtocolNamesRoundTrip)
{
    for (const char *name : {"touch", "detection", "reset", "tre", "sre"}) {
        // Set beforehand to a fixed value, so a parser that returned true without storing its
        // result would fail for the other four names.
        Protocol protocol = Protocol::Touch;
        ASSERT_TRUE(ParseProtocol(name, protocol)) << name;
        EXPECT_EQ(ProtocolName(protocol), name);
    }
    Protocol protocol = Protocol::Touch;
    EXPECT_FALSE(ParseProtocol("ope", protocol));
}

} // namespace
} // namespace votrack
