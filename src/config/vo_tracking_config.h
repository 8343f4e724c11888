// Feature switches read once from the device's XML control file, and the
// built-in table of labels that object-detection tracking may follow.
#ifndef CONFIG_VO_TRACKING_CONFIG_H
#define CONFIG_VO_TRACKING_CONFIG_H

#include <cstdint>

#include "config/keep_tracking_settings.h"

namespace Tracking {

using OdTrackingMode = int32_t;

constexpr const char *kConfigFileName = "VoTrackingConfig.xml";
constexpr int kOdModeNum = 3;
// Labels run from 0 to 29. The labels LoadConfigParameters sets by number, and kMoonLabel, must
// stay below this or they write outside their row.
constexpr int kOdLabelNum = 30;
constexpr int kMoonLabel = 21;

class VoTrackingConfig {
public:
    VoTrackingConfig() = default;
    ~VoTrackingConfig() = default;

    int GetTrackingAlgoEnable() const { return algoEnable; }
    int GetTouchTrackingEnable() const { return touchTracking; }
    int GetSaliencyTrackingEnable() const { return saliencyTracking; }
    int GetMotionTrackingEnable() const { return motionTracking; }
    bool IsAiTracking() const { return aiTracking == 1; }
    int GetMultiScale() const { return multiScale; }
    int GetMoonTracking() const { return moonTracking; }
    bool IsKeepTracking() const { return keepTracking == 1; }
    const KeepTrackingSettings &GetKeepTracking() const { return keep; }
    // False when the last LoadXmlConfig found no control file it could use.
    bool ControlFileRead() const { return mControlFileRead; }

    bool GetSmartZoomOdEnable(OdTrackingMode mode, int label) const;
    bool GetNormalOdEnable(int label, float zoomRatio, bool normalOdOff) const;

    void LoadConfigParameters();
    // Returns 0 or -1. Called on its own it neither fills the label table nor clears algoEnable on
    // failure.
    int LoadXmlConfig();
    void SetXmlCtrlConfig(const char *name, const char *value);

private:
    int ReadControlFile();

    int32_t algoEnable = 0;
    int32_t multiScale = 0;
    int32_t moonTracking = 0;
    int32_t touchTracking = 0;
    int32_t saliencyTracking = 0;
    int32_t motionTracking = 0;
    int32_t aiTracking = 0;
    int32_t keepTracking = 0;
    KeepTrackingSettings keep;
    uint8_t mOdEnableTable[kOdModeNum][kOdLabelNum] = {};
    bool mControlFileRead = false;
    const char *mLoadFault = "was not read"; // what was wrong with the file, for the log
};

} // namespace Tracking

#endif // CONFIG_VO_TRACKING_CONFIG_H
