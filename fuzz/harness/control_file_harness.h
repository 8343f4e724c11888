// One fuzz input as the device's control file: written to the session's
// folder, then an instance is created, runs two frames that every state could
// take, and is destroyed.
#ifndef FUZZ_HARNESS_CONTROL_FILE_HARNESS_H
#define FUZZ_HARNESS_CONTROL_FILE_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzHarness {

// Empty when the library behaved; otherwise what it did wrong.
std::string ReplayControlFile(const uint8_t *data, size_t size, const std::string &dir);

} // namespace FuzzHarness

#endif // FUZZ_HARNESS_CONTROL_FILE_HARNESS_H
