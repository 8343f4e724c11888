// The host fields that object-detection and smart-zoom tracking read besides
// the detector's objects: the smart-zoom request and region, the camera's
// global motion, the detector's stream and buffer, the accelerator switch.
// A scenario sets them per frame; each holds until changed.
#ifndef VOTRACK_DETECTION_INPUTS_H
#define VOTRACK_DETECTION_INPUTS_H

#include "vo_tracking.h"

#include <array>
#include <optional>
#include <string>

namespace votrack {

// Integer fields by their TKParamIn names, with the range each accepts.
#define VOTRACK_DETECTION_INT_FIELDS(X)                                                                                \
    X(smartZoomState, INT32_MIN, INT32_MAX)                                                                            \
    X(szRoiLabel, INT32_MIN, INT32_MAX)                                                                                \
    X(globalState, INT32_MIN, INT32_MAX)                                                                               \
    X(sceneChangeState, INT32_MIN, INT32_MAX)                                                                          \
    X(odTrackingMode, INT32_MIN, INT32_MAX)                                                                            \
    X(streamType, 0, INT32_MAX)                                                                                        \
    X(rotateAngle, INT32_MIN, INT32_MAX)                                                                               \
    X(borderMarginX, INT32_MIN, INT32_MAX)                                                                             \
    X(borderMarginY, INT32_MIN, INT32_MAX)                                                                             \
    X(normalOdOff, 0, 255)                                                                                             \
    X(useAiv, 0, 255)                                                                                                  \
    X(aiodBuffer, 0, 1) // 1: the frame itself is handed as the detector's buffer, at the frame's size

#define VOTRACK_DETECTION_RECT_FIELDS(X)                                                                               \
    X(smartZoomRect)                                                                                                   \
    X(szRoiRect)

struct DetectionInputs {
#define VOTRACK_FIELD(name, low, high) int name = 0;
    VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
#define VOTRACK_FIELD(name) TKRect name{};
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
    // Identity: a still camera. Row-major, as the host fills it.
    std::array<float, 9> homography{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct DetectionChange {
#define VOTRACK_FIELD(name, low, high) std::optional<int> name;
    VOTRACK_DETECTION_INT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
#define VOTRACK_FIELD(name) std::optional<TKRect> name;
    VOTRACK_DETECTION_RECT_FIELDS(VOTRACK_FIELD)
#undef VOTRACK_FIELD
    std::optional<std::array<float, 9>> homography;
};

void ApplyDetectionChange(const DetectionChange &change, DetectionInputs &inputs);
// Later changes of the same frame override earlier ones field by field.
void MergeDetectionChange(const DetectionChange &later, DetectionChange &into);
// "smartZoomState, szRoiLabel, ..., homography" for error messages.
std::string DetectionFieldNames();

// Writes the fields into the record; the detector's buffer, when asked for,
// is `frame` at width x height.
void WriteDetectionInputs(const DetectionInputs &inputs, uint8_t *frame, int width, int height, TKParamIn &in);

} // namespace votrack

#endif // VOTRACK_DETECTION_INPUTS_H
