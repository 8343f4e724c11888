// One fuzz input as a session of a camera host: the control file's switches,
// then a sequence of calls of the six functions in which every field of the
// frame record the library reads is drawn from the input. Each frame lives in
// a heap buffer of exactly its NV21 size, allocated for that call and freed
// after it, so the sanitizers see a read past a frame or of a frame the host
// has already released. After every frame the output record is checked.
//
// Layout of an input: seven bytes for the switches of the control file (the
// high bit of the first also puts the neural trackers' models in place), then
// steps until the input or the step limit runs out; each step is an opcode
// byte, and a frame step carries a 16-bit mask of the field groups it redraws
// followed by their values (the other fields keep the previous frame's).
#ifndef FUZZ_HARNESS_FRAME_SEQUENCE_HARNESS_H
#define FUZZ_HARNESS_FRAME_SEQUENCE_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzHarness {

constexpr int kMaxSteps = 160;
// Steps that create the instance again, after the first creation.
constexpr int kMaxRecreates = 3;

// Empty when the library behaved; otherwise what it did wrong, with the step.
std::string ReplayFrameSequence(const uint8_t *data, size_t size, const std::string &dir);

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_FRAME_SEQUENCE_HARNESS_H
