// A tracker as an evaluation drives it: started on the first box, stepped
// on every later frame, with what it reported on the last one.
#ifndef VOTRACK_EVAL_TRACKER_H
#define VOTRACK_EVAL_TRACKER_H

#include "analysis/metrics.h"
#include "common/call_timer.h"
#include "eval/protocols/detection_protocol.h"
#include "vo_tracking.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace votrack {

// A tracker's whole-pixel box as the scores take it.
inline Box BoxOf(const cv::Rect &r)
{
    return Box{static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
               static_cast<double>(r.height)};
}

class EvalTracker {
public:
    virtual ~EvalTracker() = default;
    virtual std::string Name() const = 0;
    // First frame of a sequence: the target's box.
    virtual void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &box) = 0;
    virtual void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) = 0;
    // End of the sequence: release what Start took.
    virtual void Stop() {}
    // Under the detection protocol: the detector's result on the frame the
    // next Start or Step gets.
    virtual void SetDetection(const DetectorFrame &) {}

    // Result of the last Start or Step.
    bool HasBox() const { return mHasBox; }
    const Box &CurrentBox() const { return mBox; }
    bool Tracking() const { return mTracking; } // the tracker itself reports the target
    const CallTime &Time() const { return mTime; }
    // The last call did the tracker's work: timed frames are those. The
    // library does none once touch tracking has ended.
    virtual bool Working() const { return mTracking; }

    // What the library reports about itself on the last frame; `set` only
    // for the library.
    struct LibraryFields {
        bool set = false;
        int mode = 0; // trackingType
        double confidence = 0.0;
        int nearBorder = 0;
        int lowConfidence = 0;
        std::string stopReason; // a rule of the library ended a mode on the frame: "rule: values"
    };

    const LibraryFields &Fields() const { return mFields; }

protected:
    void TakeFields(const TKParamOut &out)
    {
        mFields = LibraryFields{true,           out.trackingType,  static_cast<double>(out.confidence),
                                out.nearBorder, out.lowConfidence, ""};
    }

    LibraryFields mFields;
    bool mHasBox = false;
    bool mTracking = false;
    Box mBox;
    CallTime mTime;
};

} // namespace votrack

#endif // VOTRACK_EVAL_TRACKER_H
