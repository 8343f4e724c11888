// What the libFuzzer entry points share: a scratch folder for the control
// file, and the step from a harness's verdict to a reported crash. The folder
// is VOTRACKING_FUZZ_SCRATCH when set: its name reaches compared strings the
// fuzzer learns from, so a run that must repeat needs the same one every
// time. Otherwise it is a fresh folder under TMPDIR (or /tmp).
#ifndef FUZZ_FUZZ_TARGET_H
#define FUZZ_FUZZ_TARGET_H

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const std::string &FuzzTargetDir()
{
    static const std::string dir = [] {
        const char *fixed = std::getenv("VOTRACKING_FUZZ_SCRATCH");
        if (fixed != nullptr && fixed[0] != '\0') {
            if (::mkdir(fixed, 0700) != 0 && errno != EEXIST) {
                std::perror(fixed);
                std::abort();
            }
            return std::string(fixed);
        }
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/votracking-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return dir;
}

using FuzzReplay = std::string (*)(const uint8_t *data, size_t size, const std::string &dir);

// A harness that names a fault makes the input a crash for libFuzzer.
inline int RunFuzzTarget(FuzzReplay replay, const char *target, const uint8_t *data, size_t size)
{
    const std::string fault = replay(data, size, FuzzTargetDir());
    if (!fault.empty()) {
        std::fprintf(stderr, "%s fault: %s\n", target, fault.c_str());
        std::abort();
    }
    return 0;
}

#endif // FUZZ_FUZZ_TARGET_H
