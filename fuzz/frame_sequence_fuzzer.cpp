// libFuzzer target: the input is a host session, a sequence of frames and
// calls through the six functions.
#include "fuzz_target.h"
#include "harness/frame_sequence_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return RunFuzzTarget(&FuzzHarness::ReplayFrameSequence, "frame sequence", data, size);
}
