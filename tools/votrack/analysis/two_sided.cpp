#include "analysis/two_sided.h"

#include "analysis/metrics.h"

#include <algorithm>

namespace votrack {

double TwoSided::OnTargetShare() const
{
    return targetFrames > 0 ? static_cast<double>(onTarget) / targetFrames : 0.0;
}

double TwoSided::FalseBoxShare() const
{
    return reported > 0 ? static_cast<double>(falseBox) / reported : 0.0;
}

int TwoSided::StopsOnTarget() const
{
    return static_cast<int>(
        std::count_if(stops.begin(), stops.end(), [](const TrackingStop &s) { return s.onTarget; }));
}

void TwoSided::Add(const TwoSided &other)
{
    targetFrames += other.targetFrames;
    onTarget += other.onTarget;
    reported += other.reported;
    falseBox += other.falseBox;
    stops.insert(stops.end(), other.stops.begin(), other.stops.end());
}

std::string StopRule(const std::string &reason)
{
    return reason.substr(0, std::min(reason.find(':'), reason.find(" | ")));
}

TwoSided MeasureTwoSided(const std::vector<TwoSidedFrame> &frames)
{
    TwoSided measure;
    const TwoSidedFrame *last = nullptr; // the last frame reported since the start or the last stop
    for (const TwoSidedFrame &f : frames) {
        const double iou = f.reported && f.hasTarget ? Iou(f.box, f.truth) : 0.0;
        measure.targetFrames += f.hasTarget ? 1 : 0;
        measure.onTarget += f.hasTarget && f.reported && iou >= kOnTargetIou ? 1 : 0;
        measure.reported += f.reported ? 1 : 0;
        measure.falseBox += f.reported && iou <= 0.0 ? 1 : 0;
        if (f.stopReason.empty()) {
            last = f.reported ? &f : last;
            continue;
        }
        // The frame a rule fires on has no box of the mode it ended, and the
        // frames before it may have held theirs back: whether the subject was
        // still held is told by the last box reported.
        TrackingStop stop;
        stop.frame = f.frame;
        stop.rule = StopRule(f.stopReason);
        stop.iou = last != nullptr && last->hasTarget ? Iou(last->box, last->truth) : 0.0;
        stop.onTarget = stop.iou >= kOnTargetIou;
        measure.stops.push_back(stop);
        last = nullptr;
    }
    return measure;
}

} // namespace votrack
