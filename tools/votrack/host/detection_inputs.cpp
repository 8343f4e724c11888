/*
 * Carries the detection fields from a scenario's changes to the library's input record. Changes
 * for one frame are merged, then applied to the inputs that persist between frames, and those are
 * written into the record. The first steps are generated from the header's field lists, while the
 * final write names each field by hand, so a field added to a list needs a line there too.
 */
#include "host/detection_inputs.h"

namespace votrack {

void ApplyDetectionChange(const DetectionChange &change, DetectionInputs &inputs)
{
// Tests whether a value is present, not whether it is nonzero, so a change to 0 is applied. The
// variadic part swallows the range that integer fields carry and rectangles lack.
#define VOTRACK_FIELD(name, ...)                                                                                       \
    if (change.name) {                                                                                                 \
        inputs.name = *change.name;                                                                                    \
    }
    VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
    VOTRACK_FIELD(homography)
#undef VOTRACK_FIELD
}

void MergeDetectionChange(const DetectionChange &later, DetectionChange &into)
{
// Copies the optional only when set, so a field the later change leaves out keeps its earlier
// value.
#define VOTRACK_FIELD(name, ...)                                                                                       \
    if (later.name) {                                                                                                  \
        into.name = later.name;                                                                                        \
    }
    VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
    VOTRACK_FIELD(homography)
#undef VOTRACK_FIELD
}

std::string DetectionFieldNames()
{
    std::string names;
// Every listed name ends in ", ", which is why homography, in neither list, can close the text
// without a separator.
#define VOTRACK_FIELD(name, ...) names += #name ", ";
    VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
    return names + "homography";
}

void WriteDetectionInputs(const DetectionInputs &inputs, uint8_t *frame, int width, int height, TKParamIn &in)
{
    in.smartZoomState = inputs.smartZoomState;
    in.smartZoomRect = inputs.smartZoomRect;
    in.szRoiRect = inputs.szRoiRect;
    in.szRoiLabel = inputs.szRoiLabel;
    in.globalState = inputs.globalState;
    in.sceneChangeState = inputs.sceneChangeState;
    for (size_t i = 0; i < inputs.homography.size(); ++i) {
        in.homography[i] = inputs.homography[i];
    }
    in.odTrackingMode = inputs.odTrackingMode;
    // The narrowing casts here and below rely on the header's ranges (0 and up, or 0 to 255)
    // having been enforced earlier; nothing is checked at this point.
    in.streamType = static_cast<uint32_t>(inputs.streamType);
    in.rotateAngle = inputs.rotateAngle;
    in.borderMarginX = inputs.borderMarginX;
    in.borderMarginY = inputs.borderMarginY;
    in.normalOdOff = static_cast<uint8_t>(inputs.normalOdOff);
    in.useAiv = static_cast<uint8_t>(inputs.useAiv);
    // Hands over the frame's own pointer without a copy, so the frame must outlive the use of the
    // record. When not asked for, pointer and size are cleared together.
    in.aiodBuffer = inputs.aiodBuffer != 0 ? frame : nullptr;
    in.aiodWidth = inputs.aiodBuffer != 0 ? width : 0;
    in.aiodHeight = inputs.aiodBuffer != 0 ? height : 0;
}

} // namespace votrack
