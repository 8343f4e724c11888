// One fuzz input as a run of tracker calls through the tracker interface, to
// the correlation filter or, once an opcode asks, the Siamese tracker on the
// default models, with the inputs the states can hand a tracker: frames of any usable size
// in exact NV21 buffers, boxes anywhere, the states' paddings, keepCnt, the
// luma-only stream and the rotations (and one no tracker takes). It reaches what no state calls yet
// (InitThenUpdate, the luma-only window), so the trackers are checked before
// the states that use them land.
//
// Layout: steps until the input or the step limit runs out; each step is an
// opcode byte followed by that step's values.
#ifndef FUZZ_HARNESS_TRACKER_HARNESS_H
#define FUZZ_HARNESS_TRACKER_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzHarness {

// Empty when the tracker behaved; otherwise what it did wrong, with the step.
std::string ReplayTrackerCalls(const uint8_t *data, size_t size, const std::string &dir);

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_TRACKER_HARNESS_H
