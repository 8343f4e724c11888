// libFuzzer target: the input is the device's control file.
#include "fuzz_target.h"
#include "harness/control_file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return RunFuzzTarget(&FuzzHarness::ReplayControlFile, "control file", data, size);
}
