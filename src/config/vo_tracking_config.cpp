/*
 * Turns the control file into integer switches, fills a built-in table of labels, and answers from
 * both whether a label may be followed. LoadConfigParameters runs the whole load: LoadXmlConfig
 * shields the caller from exceptions, ReadControlFile checks the layout and walks the items, and
 * SetXmlCtrlConfig stores each named number in its member. The steps share mLoadFault, so the
 * final warning can say what stopped the load. Until LoadConfigParameters has run, the table is
 * all zero and the table lookups answer false.
 */
#include "config/vo_tracking_config.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device_dir.h"
#include "file_kind.h"
#include "vo_log.h"

namespace Tracking {
namespace {

constexpr const char *kRootName = "VoTrackingConfig";
constexpr const char *kAlgoControlName = "AlgoControl";
// The control file is a few hundred bytes; anything far larger is not ours
// and is refused before the parser tries to hold it in memory.
constexpr long kMaxConfigFileBytes = 1L << 20;

// Loads the document from a regular file of bounded size; on failure names
// what was wrong with the file in fault.
bool LoadBoundedFile(const char *path, tinyxml2::XMLDocument &doc, const char *&fault)
{
    Platform::OpenFault openFault = Platform::OpenFault::None;
    std::FILE *file = Platform::OpenRegularFile(path, kMaxConfigFileBytes, openFault);
    if (file == nullptr) {
        fault = Platform::OpenFaultText(openFault);
        return false;
    }
    const bool loaded = doc.LoadFile(file) == tinyxml2::XML_SUCCESS;
    // tinyxml2 leaves a FILE handed to it open, so it is closed here after a parse error as well
    // as after success.
    std::fclose(file);
    if (!loaded) {
        fault = "is not a well-formed XML document";
    }
    return loaded;
}

// A leading decimal integer (blanks, a sign, digits) within the int32 range;
// a number outside it is as unreadable as letters.
bool ReadInt32(const char *text, int32_t &value)
{
    // strtoll sets errno on overflow but does not clear it, so a stale ERANGE would make a good
    // number look unreadable.
    errno = 0;
    char *end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // No digits at all leaves end at text. The explicit bounds catch what fits long long but not
    // int32, such as 2147483648. Text after the digits is not looked at, so "12abc" reads as 12.
    // On failure value stays untouched.
    if (end == text || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

} // namespace

void VoTrackingConfig::LoadConfigParameters()
{
    if (LoadXmlConfig() != 0) {
        VO_LOGW("load xml fail, ALGO DISABLED! control file %s/%s %s", Platform::DeviceDir(), kConfigFileName,
                mLoadFault);
        // Only algoEnable is forced to 0 after a failed load; the other switches keep what they
        // held.
        algoEnable = 0;
    }
    // The table does not depend on the file and is filled after a failed load too. Row 0 admits
    // every label; rows 1 and 2 are cleared first and then opened label by label, so a repeated
    // call gives the same table.
    for (int label = 0; label < kOdLabelNum; ++label) {
        mOdEnableTable[0][label] = 1;
        mOdEnableTable[1][label] = 0;
        mOdEnableTable[2][label] = 0;
    }
    // These are used as column indices without a check, so each must stay below kOdLabelNum.
    const int smartZoomMode1Labels[] = {1, 2, 3, 7, 10};
    for (int label : smartZoomMode1Labels) {
        mOdEnableTable[1][label] = 1;
    }
    mOdEnableTable[2][1] = 1;
    // Read only through GetSmartZoomOdEnable with mode 2; GetNormalOdEnable settles this label
    // before it reaches the table.
    mOdEnableTable[2][kMoonLabel] = 1;
}

// Returns 0 or -1 and keeps the same answer for ControlFileRead. Called on its own, it neither
// clears algoEnable on failure nor fills the label table.
int VoTrackingConfig::LoadXmlConfig()
{
    // The XML parser allocates with throwing new; running out of memory while
    // reading the control file must not unwind into the host.
    try {
        mControlFileRead = ReadControlFile() == 0;
    } catch (...) {
        VO_LOGI("LoadXmlConfig err ");
        mLoadFault = "could not be read for want of memory";
        mControlFileRead = false;
    }
    return mControlFileRead ? 0 : -1;
}

int VoTrackingConfig::ReadControlFile()
{
    char path[1024];
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // Set before the call because a failing DevicePath does not write it; if the path is fine but
    // the file is not, LoadBoundedFile puts its own reason here.
    mLoadFault = "has a path that is too long";
    if (!Platform::DevicePath(kConfigFileName, path, sizeof(path)) || !LoadBoundedFile(path, doc, mLoadFault)) {
        VO_LOGI("LoadXmlConfig err ");
        return -1;
    }
    // The structure checks below say in their own lines what is missing.
    mLoadFault = "is not laid out as a control file";
    tinyxml2::XMLElement *root = doc.FirstChildElement();
    if (root == nullptr) {
        VO_LOGE("get rootElement fail err ");
        return -1;
    }
    if (root->Value() == nullptr) {
        VO_LOGE("get rootElement->Value fail");
        return -1;
    }
    // Only the length of kRootName is compared, so a longer element name that begins with it
    // passes too. The AlgoControl check below works the same way.
    if (std::strncmp(root->Value(), kRootName, std::strlen(kRootName)) != 0) {
        VO_LOGE("strncmp VoTrackingConfig fail");
        return -1;
    }
    // Just the first child element of the root is examined; another element placed ahead of
    // AlgoControl makes the whole file refused.
    tinyxml2::XMLElement *algoControl = root->FirstChildElement();
    if (algoControl == nullptr) {
        VO_LOGE("algoControlElement fail");
        return -1;
    }
    if (algoControl->Value() == nullptr) {
        VO_LOGE("algoControlElement->Value() fail");
        return -1;
    }
    if (std::strncmp(algoControl->Value(), kAlgoControlName, std::strlen(kAlgoControlName)) != 0) {
        VO_LOGE("strncmp algoControlElement->Value() fail");
        return -1;
    }
    tinyxml2::XMLElement *item = algoControl->FirstChildElement();
    if (item == nullptr) {
        VO_LOGE("algoControlElement->FirstChildElement fail");
        return -1;
    }
    // The items' element names play no part, only their two attributes, and an item lacking either
    // is passed over. When a name occurs twice, the later readable value wins.
    for (; item != nullptr; item = item->NextSiblingElement()) {
        const char *name = item->Attribute("name");
        const char *value = item->Attribute("value");
        if (name != nullptr && value != nullptr) {
            SetXmlCtrlConfig(name, value);
        }
    }
    VO_LOGI("algoEnable:%d, multiScale:%d, moonTracking:%d, touchTracking:%d, saliencyTracking:%d, "
            "motionTracking:%d, aiTracking:%d",
            algoEnable, multiScale, moonTracking, touchTracking, saliencyTracking, motionTracking, aiTracking);
    if (keepTracking != 0) {
        VO_LOGI("keepTracking:%d, keepPaddingPercent:%d, keepWindowPercent:%d, keepSquareArea:%d, keepLowPercent:%d, "
                "keepLowFloorMilli:%d, keepLowRun:%d, keepHideLow:%d, keepFreezeLow:%d, keepColourMilli:%d, "
                "keepColourMergePercent:%d, keepColourConfidence:%d, keepLookMilli:%d, keepLookFindMilli:%d, "
                "keepScaleWeightMilli:%d, keepScaleStepMilli:%d, keepScaleLevels:%d, keepLearnRateMilli:%d, "
                "keepKernelSigmaMilli:%d, keepMinWindowPixels:%d",
                keepTracking, keep.paddingPercent, keep.windowPercent, keep.squareArea, keep.lowPercent,
                keep.lowFloorMilli, keep.lowRun, keep.hideLow, keep.freezeLow, keep.colourMilli,
                keep.colourMergePercent, keep.colourConfidence, keep.lookMilli, keep.lookFindMilli,
                keep.scaleWeightMilli, keep.scaleStepMilli, keep.scaleLevels, keep.learnRateMilli,
                keep.kernelSigmaMilli, keep.minWindowPixels);
    }
    // Success means the layout was right. Unknown names and unreadable numbers do not fail the
    // load.
    return 0;
}

void VoTrackingConfig::SetXmlCtrlConfig(const char *name, const char *value)
{
    struct Key {
        const char *name;
        int32_t *member;
    };
    // The table holds addresses of this object's own members, so it is built anew in each call and
    // cannot be shared between objects. A new switch needs a line here to be settable from the
    // file.
    const Key keys[] = {
        {"algoEnable", &algoEnable},
        {"multiScale", &multiScale},
        {"moonTracking", &moonTracking},
        {"touchTracking", &touchTracking},
        {"saliencyTracking", &saliencyTracking},
        {"motionTracking", &motionTracking},
        {"aiTracking", &aiTracking},
        {"keepTracking", &keepTracking},
        {"keepPaddingPercent", &keep.paddingPercent},
        {"keepWindowPercent", &keep.windowPercent},
        {"keepSquareArea", &keep.squareArea},
        {"keepLowPercent", &keep.lowPercent},
        {"keepLowFloorMilli", &keep.lowFloorMilli},
        {"keepLowRun", &keep.lowRun},
        {"keepHideLow", &keep.hideLow},
        {"keepFreezeLow", &keep.freezeLow},
        {"keepColourMilli", &keep.colourMilli},
        {"keepColourMergePercent", &keep.colourMergePercent},
        {"keepColourConfidence", &keep.colourConfidence},
        {"keepLookMilli", &keep.lookMilli},
        {"keepLookFindMilli", &keep.lookFindMilli},
        {"keepScaleWeightMilli", &keep.scaleWeightMilli},
        {"keepScaleStepMilli", &keep.scaleStepMilli},
        {"keepScaleLevels", &keep.scaleLevels},
        {"keepLearnRateMilli", &keep.learnRateMilli},
        {"keepKernelSigmaMilli", &keep.kernelSigmaMilli},
        {"keepMinWindowPixels", &keep.minWindowPixels},
    };
    for (const Key &key : keys) {
        if (std::strcmp(name, key.name) != 0) {
            continue;
        }
        // An unreadable number leaves the member as it was: "abc" for keepLowRun keeps the default
        // 30. Values are not checked against a member's meaning, so a negative percentage is
        // stored as given.
        if (!ReadInt32(value, *key.member)) {
            VO_LOGE("setXmlCtrlConfig error");
        }
        return;
    }
}

bool VoTrackingConfig::GetSmartZoomOdEnable(OdTrackingMode mode, int label) const
{
    // An unknown mode falls back to row 0, which admits every label, and an unknown label to
    // column 0. Mode 5 with label 40 thus gives true, while mode 1 with label 40 gives false,
    // since row 1 does not open label 0.
    int row = (mode > 2 || mode < 0) ? 0 : mode;
    int column = (label > kOdLabelNum - 1 || label < 0) ? 0 : label;
    return mOdEnableTable[row][column] != 0;
}

bool VoTrackingConfig::GetNormalOdEnable(int label, float zoomRatio, bool normalOdOff) const
{
    int column = (label > kOdLabelNum - 1 || label < 0) ? 0 : label;
    // Decided ahead of normalOdOff, so this label can still be followed when normal detection is
    // off. It needs both the zoom and the switch: 9.96 passes with moonTracking 1, 9.9 does not.
    if (column == kMoonLabel) {
        return zoomRatio >= 9.95F && moonTracking != 0;
    }
    if (normalOdOff) {
        return false;
    }
    // Of the labels that get this far, row 2 opens only label 1; an out-of-range label became 0
    // and is refused.
    return mOdEnableTable[2][column] != 0;
}

} // namespace Tracking
