/*
 * Judges one finished result against its frame and names the fault for the log. Each check builds
 * on the one before: the range test needs a positive size, and the overlap test gets only boxes
 * whose far edges fit an int32. The first failing check decides, and nothing is changed here; the
 * caller acts on the answer.
 */
#include "manager/result_check.h"

#include <climits>
#include <cmath>

#include "utils/tk_utils.h"

namespace Tracking {

ResultFault FindResultFault(const TKParamOut &out, int32_t frameWidth, int32_t frameHeight)
{
    if (!std::isfinite(out.confidence)) {
        return ResultFault::kConfidenceNotFinite;
    }
    const TKRect &r = out.rect;
    if (r.width <= 0 || r.height <= 0) {
        return ResultFault::kEmptyBox;
    }
    // The host adds the size to the corner; that sum must stay an int32.
    const int64_t right = int64_t{r.x} + r.width;
    // With y = 2147483000 and height = 1000 the sum is 2147484000, above INT32_MAX (2147483647);
    // added as int32 it would overflow.
    const int64_t bottom = int64_t{r.y} + r.height;
    // Only the upper end needs a test: the sizes are positive here, so neither sum can fall below
    // INT32_MIN.
    if (right > INT32_MAX || bottom > INT32_MAX) {
        return ResultFault::kBoxBeyondRange;
    }
    if (!TkUtils::OverlapsFrame(r, frameWidth, frameHeight)) {
        return ResultFault::kBoxOffFrame;
    }
    return ResultFault::kNone;
}

const char *ResultFaultText(ResultFault fault)
{
    switch (fault) {
        case ResultFault::kNone:
            return "none";
        case ResultFault::kConfidenceNotFinite:
            return "confidence not finite";
        case ResultFault::kEmptyBox:
            return "box of non-positive size";
        case ResultFault::kBoxBeyondRange:
            return "box beyond the int32 range";
        case ResultFault::kBoxOffFrame:
            return "box off the frame";
    }
    return "unknown";
}

} // namespace Tracking
