// libFuzzer target: the input is the device's control file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target_dir.h"
#include "harness/control_file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string fault = FuzzHarness::ReplayControlFile(data, size, FuzzTargetDir());
    if (!fault.empty()) {
        std::fprintf(stderr, "control file fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
