// A scratch folder of the fuzzing process's own for the control file, made on
// first use under TMPDIR (or /tmp) and left for the system to clean.
#ifndef FUZZ_FUZZ_TARGET_DIR_H
#define FUZZ_FUZZ_TARGET_DIR_H

#include <cstdlib>
#include <string>

inline const std::string &FuzzTargetDir()
{
    static const std::string dir = [] {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/votracking-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return dir;
}

#endif // FUZZ_FUZZ_TARGET_DIR_H
