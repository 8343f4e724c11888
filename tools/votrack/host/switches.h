// The library's feature switches as votrack chooses them, and the text of the
// control file that carries them to the library.
#ifndef VOTRACK_SWITCHES_H
#define VOTRACK_SWITCHES_H

#include <array>
#include <string>

namespace votrack {

class Switches {
public:
    static constexpr std::array<const char *, 7> kKeys = {"algoEnable",    "multiScale",       "moonTracking",
                                                          "touchTracking", "saliencyTracking", "motionTracking",
                                                          "aiTracking"};

    // algoEnable, touchTracking and motionTracking on; the rest off.
    Switches();

    // Throws Error for a key that is not one of kKeys.
    void Set(const std::string &key, int value);
    int Get(const std::string &key) const;

    // Applies "key=value" (the --config syntax); throws UsageError.
    void Apply(const std::string &assignment);

    // The control file: root "VoTrackingConfig", first child "AlgoControl",
    // one item per key with the attributes name and value.
    std::string ControlFileText() const;

    // "algoEnable=1 multiScale=0 ..." for messages and plot titles.
    std::string Describe() const;

private:
    static int IndexOf(const std::string &key);
    std::array<int, kKeys.size()> mValues;
};

} // namespace votrack

#endif // VOTRACK_SWITCHES_H
