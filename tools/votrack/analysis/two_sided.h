// The two ways a tracker fails a camera: it loses a subject it could still
// follow, or it reports a box on something else (focus and exposure then
// go to the wrong thing, which is worse than no box). Two shares see both:
//   on target  frames whose reported box overlaps the truth by IoU >= 0.5,
//              over the frames that have a target;
//   false box  frames reported as tracked whose box does not touch the truth
//              (IoU 0, or no target at all), over the reported frames;
// and, for the library, every end of tracking with the rule that made it and
// the overlap of the last box it reported before.
#ifndef VOTRACK_TWO_SIDED_H
#define VOTRACK_TWO_SIDED_H

#include "media/box.h"

#include <string>
#include <vector>

namespace votrack {

constexpr double kOnTargetIou = 0.5;

// One frame as the measure sees it.
struct TwoSidedFrame {
    int frame = 0;
    bool hasTarget = false; // the truth holds a box with an area
    Box truth;
    bool reported = false; // the tracker reports the target, with a box
    Box box;
    std::string stopReason; // "rule: values" where a rule of the library ended a mode
};

// An end of tracking: the frame a rule fired on, the rule, and the overlap
// of the last box reported before it, against the truth of that box's frame
// (0 when none was reported since the start or the stop before).
struct TrackingStop {
    int frame = 0;
    std::string rule;
    double iou = 0.0;
    bool onTarget = false; // iou >= kOnTargetIou
};

struct TwoSided {
    int targetFrames = 0;
    int onTarget = 0;
    int reported = 0;
    int falseBox = 0;
    std::vector<TrackingStop> stops;

    double OnTargetShare() const;
    double FalseBoxShare() const; // 0 when nothing was reported
    int StopsOnTarget() const;
    // Frames and stops of `other` pooled into this.
    void Add(const TwoSided &other);
};

// The frames of one run, in order.
TwoSided MeasureTwoSided(const std::vector<TwoSidedFrame> &frames);

// "late-confidence" of "late-confidence: conf=... | switch: ..." (the first rule).
std::string StopRule(const std::string &reason);

} // namespace votrack

#endif // VOTRACK_TWO_SIDED_H
