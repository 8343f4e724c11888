// libFuzzer target: the input is a run of calls of the correlation-filter
// or the Siamese tracker through the tracker interface.
#include "fuzz_target.h"
#include "harness/tracker_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return RunFuzzTarget(&FuzzHarness::ReplayTrackerCalls, "tracker", data, size);
}
