// The last look at a tracking result before the host reads it: a result is
// handed over as valid only when the host can use it as it stands.
#ifndef MANAGER_RESULT_CHECK_H
#define MANAGER_RESULT_CHECK_H

#include <cstdint>

#include "vo_tracking.h"

namespace Tracking {

enum class ResultFault : int {
    kNone = 0,
    kConfidenceNotFinite,
    kEmptyBox,
    kBoxBeyondRange,
    kBoxOffFrame,
};

// What makes a result unusable on a frame of frameWidth x frameHeight, the
// first fault found; kNone for a usable one.
ResultFault FindResultFault(const TKParamOut &out, int32_t frameWidth, int32_t frameHeight);

const char *ResultFaultText(ResultFault fault);

} // namespace Tracking

#endif // MANAGER_RESULT_CHECK_H
