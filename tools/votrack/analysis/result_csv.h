// The replay CSV: one row per frame with every field of TKParamOut, the
// result of ProcessVoTrackingAlgo, the time of the call and the host's
// touch inputs.
#ifndef VOTRACK_RESULT_CSV_H
#define VOTRACK_RESULT_CSV_H

#include "host/scenario.h"
#include "vo_tracking.h"

#include <string>

namespace votrack {

// What the host learnt beside the output record: the reason a rule of the
// library gave for ending a mode on this frame, and the frame's score
// against the ground truth when there is one.
struct CsvExtras {
    std::string stopReason;
    bool scored = false;
    double iou = 0.0;
    double centreError = 0.0;
};

// A free text as one field that plain comma splitting keeps whole.
std::string CsvText(std::string text);

// `groundTruth` adds the iou and centreError columns.
std::string CsvHeader(bool groundTruth = false);
std::string CsvRow(int frameNumber, int ret, const TKParamOut &out, const HostInputs &inputs, double milliseconds,
                   const CsvExtras &extras = CsvExtras{}, bool groundTruth = false);

} // namespace votrack

#endif // VOTRACK_RESULT_CSV_H
