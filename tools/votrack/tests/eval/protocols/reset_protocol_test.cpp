/*
 * Drives the reset protocol's state machine without a tracker: a list of made-up frame results is
 * played through a ResetRun, and its decisions are collected as a string of one letter per frame.
 * Each frame first asks Next what to do, and only a step is followed by Scored, whose report
 * decides what later frames may do. The cases then compare the string, the failure count, the
 * tracked frames and the overlap sum.
 */
#include "eval/protocols/reset_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace votrack {
namespace {

// One frame of a run: whether the ground truth may start a tracker, and what
// a Step on it reports.
struct FrameInput {
    // Matters only when a tracker is due to start; the absent frames below have no usable truth
    // and are stepped on all the same.
    bool truthUsable;
    double overlap;
    bool tracking;
    bool present = true; // the target is in the frame
};

struct ResetCase {
    const char *name;
    std::vector<FrameInput> frames;
    std::string actions; // S start, T step, - skip
    int failures;
    // Counts steps on which the target was present and kept; starts, failed steps and absent
    // frames do not count. STTT without a loss therefore gives 3.
    int tracked;
    double overlapSum;
};

std::string Play(ResetRun &run, const std::vector<FrameInput> &frames)
{
    std::string actions;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames are numbered from 1 here, while the vector is indexed from 0.
        const ResetRun::Action action = run.Next(static_cast<int>(i) + 1, frames[i].truthUsable);
        actions += action == ResetRun::Action::Start ? 'S' : action == ResetRun::Action::Step ? 'T' : '-';
        if (action == ResetRun::Action::Step) {
            run.Scored(frames[i].overlap, frames[i].tracking, frames[i].present);
        }
    }
    return actions;
}

TEST(ResetProtocol, FailuresRestartFiveFramesLater)
{
    const FrameInput good{true, 0.5, true};
    const FrameInput lost{true, 0.0, true};
    // Fails through the tracking flag alone, and its overlap of 0.8 stays out of the sum: that
    // case ends with 0.5, from the one good step after the restart.
    const FrameInput stopped{true, 0.8, false};
    const FrameInput noTruth{false, 0.5, true};
    // Has the same zero overlap and stopped tracker as a loss, but the last field says that the
    // target is gone, so it is no failure.
    const FrameInput absent{false, 0.0, false, false};
    const ResetCase cases[] = {
        {"never lost", {good, good, good, good}, "STTT", 0, 3, 1.5},
        {"overlap 0 on frame 3: frames 4 to 7 skipped, start on 8",
         {good, good, lost, good, good, good, good, good, good},
         "STT----ST",
         1,
         2,
         1.0},
        {"the tracker stops with overlap left: a failure all the same",
         {good, stopped, good, good, good, good, good, good},
         "ST----ST",
         1,
         1,
         0.5},
        {"no usable truth at the restart frame: the start waits for one",
         {good, lost, good, good, good, good, noTruth, noTruth, good, good},
         "ST----"
         "--ST",
         1,
         1,
         0.5},
        {"no usable truth on frame 1", {noTruth, good, good}, "-ST", 0, 1, 0.5},
        {"lost within five frames of the end: no restart", {good, good, good, lost, good, good}, "STTT--", 1, 2, 1.0},
        {"the target absent: nothing to lose, nothing to score",
         {good, good, absent, absent, good},
         "STTTT",
         0,
         2,
         1.0},
        {"lost on the first step after every start",
         {good, lost, good, good, good, good, good, lost, good, good, good, good},
         "ST----ST----",
         2,
         0,
         0.0},
    };
    for (const ResetCase &c : cases) {
        // Each case needs a fresh run, since the counts and any pending restart build up inside
        // it.
        ResetRun run;
        EXPECT_EQ(Play(run, c.frames), c.actions) << c.name;
        EXPECT_EQ(run.Failures(), c.failures) << c.name;
        EXPECT_EQ(run.TrackedFrames(), c.tracked) << c.name;
        EXPECT_DOUBLE_EQ(run.OverlapSum(), c.overlapSum) << c.name;
    }
}

} // namespace
} // namespace votrack
