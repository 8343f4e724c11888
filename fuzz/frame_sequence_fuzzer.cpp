// libFuzzer target: the input is a host session, a sequence of frames and
// calls through the six functions.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target_dir.h"
#include "harness/frame_sequence_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string fault = FuzzHarness::ReplayFrameSequence(data, size, FuzzTargetDir());
    if (!fault.empty()) {
        std::fprintf(stderr, "frame sequence fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
