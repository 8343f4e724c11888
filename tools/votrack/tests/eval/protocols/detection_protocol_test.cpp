/*
 * Checks the simulated detector: which frames it runs on, which detections it drops and how far it
 * moves the boxes it returns. A synthetic truth goes into DetectionSchedule, which gives back one
 * entry per frame. Timing is checked exactly, while miss rate and jitter are random and are
 * measured over 2000 frames against tolerances. The other tests compare whole schedules, to show
 * that the draws depend on sequence name and seed but not on where the target is absent.
 */
#include "eval/protocols/detection_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace votrack;

namespace {

// The box moves 2 pixels to the right per frame, so a detection taken from the wrong frame shows
// up as a different x.
std::vector<Box> Truth(int frames)
{
    std::vector<Box> truth;
    for (int i = 0; i < frames; ++i) {
        truth.push_back(Box{100.0 + 2 * i, 50.0, 40.0, 80.0});
    }
    return truth;
}

TEST(DetectionProtocolTest, ScheduleFollowsPeriodMissesAndJitter)
{
    const int frames = 2000;
    const std::vector<Box> truth = Truth(frames);
    const struct {
        int every;
        double jitter;
        double missRate;
    } cases[] = {{1, 0.0, 0.0}, {5, 0.0, 0.0}, {5, 0.05, 0.1}, {3, 0.2, 0.5}, {7, 0.05, 1.0}};
    for (const auto &c : cases) {
        DetectionProtocol protocol;
        protocol.every = c.every;
        protocol.jitter = c.jitter;
        protocol.missRate = c.missRate;
        const std::string what = "every " + std::to_string(c.every) + " jitter " + std::to_string(c.jitter) +
                                 " misses " + std::to_string(c.missRate);
        const std::vector<DetectorFrame> schedule = DetectionSchedule(protocol, "seq", truth, frames);
        // Fatal on a mismatch, because the loop below indexes the schedule by frame.
        ASSERT_EQ(schedule.size(), static_cast<size_t>(frames)) << what;
        ASSERT_TRUE(schedule[0].box.has_value()) << what << ": the first frame always has its detection";
        // Counts the frames the detector ran on and those that gave a box. With a period of 7, it
        // runs on 286 of 2000 frames; at a miss rate of 1 only the guaranteed first box is found,
        // and (1 - 1) / 285 gives the full miss rate. Hence the first frame is left out of both
        // counts.
        int ran = 0, found = 0;
        double shift = 0.0;
        for (int i = 0; i < frames; ++i) {
            const DetectorFrame &f = schedule[static_cast<size_t>(i)];
            EXPECT_EQ(f.ran, i % c.every == 0) << what << " frame " << i;
            if (!f.ran) {
                EXPECT_FALSE(f.box.has_value()) << what << " frame " << i;
                continue;
            }
            ++ran;
            if (f.box) {
                ++found;
                const Box &t = truth[static_cast<size_t>(i)];
                // Measured between centres and in units of the box width, the unit in which the
                // jitter is compared below.
                shift += std::abs((f.box->x + f.box->width / 2) - (t.x + t.width / 2)) / t.width;
                if (c.jitter == 0.0) {
                    EXPECT_DOUBLE_EQ(f.box->x, t.x) << what << " frame " << i;
                    EXPECT_DOUBLE_EQ(f.box->height, t.height) << what << " frame " << i;
                }
            }
        }
        // Every detector frame but the first misses with the given rate.
        EXPECT_NEAR(1.0 - static_cast<double>(found - 1) / (ran - 1), c.missRate, 0.06) << what;
        // Mean absolute shift of a normal variable: sigma * sqrt(2 / pi).
        if (found > 1) {
            // For jitter 0.2 the expected mean is about 0.16, with a tolerance of 0.06. A single
            // detection is not averaged, as one draw says nothing about the spread.
            EXPECT_NEAR(shift / found, c.jitter * std::sqrt(2.0 / M_PI), 0.02 + 0.2 * c.jitter) << what;
        }
    }
}

TEST(DetectionProtocolTest, NoDetectionWhereTheTargetIsAbsentAndTheRestUnchanged)
{
    DetectionProtocol protocol;
    protocol.every = 2;
    const std::vector<Box> truth = Truth(40);
    std::vector<Box> gone = truth;
    // With a period of 2 the detector runs on frame 10 but not on frame 11, so only frame 10 can
    // lose a detection.
    gone[10] = Box{};
    gone[11] = Box{};
    const std::vector<DetectorFrame> whole = DetectionSchedule(protocol, "seq", truth, 40);
    const std::vector<DetectorFrame> partly = DetectionSchedule(protocol, "seq", gone, 40);
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(partly[i].ran, whole[i].ran) << i;
        if (i == 10) {
            EXPECT_FALSE(partly[i].box.has_value());
        } else if (whole[i].box) {
            // An absent target must not shift the random sequence: if its frame skipped its draws,
            // later boxes would differ from those of the full truth.
            ASSERT_TRUE(partly[i].box.has_value()) << i;
            EXPECT_DOUBLE_EQ(partly[i].box->x, whole[i].box->x) << i; // the same draws
        }
    }
}

TEST(DetectionProtocolTest, SameInputsSameScheduleOtherSeedOrSequenceAnother)
{
    const std::vector<Box> truth = Truth(200);
    DetectionProtocol protocol;
    auto centres = [&](const DetectionProtocol &p, const std::string &name) {
        std::vector<double> xs;
        for (const DetectorFrame &f : DetectionSchedule(p, name, truth, 200)) {
            // The -1 keeps one entry per frame, so schedules that differ only in where detections
            // are missing compare as different too.
            xs.push_back(f.box ? f.box->x : -1.0);
        }
        return xs;
    };
    EXPECT_EQ(centres(protocol, "David"), centres(protocol, "David"));
    EXPECT_NE(centres(protocol, "David"), centres(protocol, "Crossing"));
    DetectionProtocol other = protocol;
    other.seed = 2;
    EXPECT_NE(centres(protocol, "David"), centres(other, "David"));
    // A schedule shorter than the truth stops where the frames stop.
    EXPECT_EQ(DetectionSchedule(protocol, "David", truth, 12).size(), 12U);
}

} // namespace
