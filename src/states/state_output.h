// Output written by a state that has no target on this frame.
#ifndef STATES_STATE_OUTPUT_H
#define STATES_STATE_OUTPUT_H

#include "states/detector_labels.h"
#include "vo_tracking.h"

namespace Tracking {

// The record of the idle state: no box, no mode, not valid. Fields it does not
// name keep what the host left in them.
inline void WriteNoTarget(TKParamOut &out)
{
    out.rect = TKRect{0, 0, 0, 0};
    out.trackingType = TK_TRACKING_NONE;
    out.label = kNoLabel;
    out.confidence = 0.0F;
    out.trackingValid = 0;
    out.imageWidth = 0;
    out.imageHeight = 0;
}

} // namespace Tracking

#endif // STATES_STATE_OUTPUT_H
