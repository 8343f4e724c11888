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
    // Keys of opt-in configurations: written to the control file, and named
    // in descriptions, only when a run sets them, so that a run without them
    // hands the library the same file as before they existed.
    static constexpr std::array<const char *, 20> kOptInKeys = {"keepTracking",
                                                                "keepPaddingPercent",
                                                                "keepWindowPercent",
                                                                "keepSquareArea",
                                                                "keepLowPercent",
                                                                "keepLowFloorMilli",
                                                                "keepLowRun",
                                                                "keepHideLow",
                                                                "keepFreezeLow",
                                                                "keepColourMilli",
                                                                "keepColourMergePercent",
                                                                "keepColourConfidence",
                                                                "keepLookMilli",
                                                                "keepLookFindMilli",
                                                                "keepScaleWeightMilli",
                                                                "keepScaleStepMilli",
                                                                "keepScaleLevels",
                                                                "keepLearnRateMilli",
                                                                "keepKernelSigmaMilli",
                                                                "keepMinWindowPixels"};

    // algoEnable, touchTracking and motionTracking on; the rest off.
    Switches();

    // Throws Error for a key that is not one of kKeys or kOptInKeys.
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
    std::array<int, kKeys.size()> mValues;
    std::array<int, kOptInKeys.size()> mOptInValues{};
    std::array<bool, kOptInKeys.size()> mOptInSet{};
};

} // namespace votrack

#endif // VOTRACK_SWITCHES_H
