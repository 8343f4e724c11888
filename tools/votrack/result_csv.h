// The replay CSV: one row per frame with every field of TKParamOut, the
// result of ProcessVoTrackingAlgo, the time of the call and the host's
// touch inputs.
#ifndef VOTRACK_RESULT_CSV_H
#define VOTRACK_RESULT_CSV_H

#include "scenario.h"
#include "vo_tracking.h"

#include <string>

namespace votrack {

std::string CsvHeader();
std::string CsvRow(int frameNumber, int ret, const TKParamOut &out, const HostInputs &inputs, double milliseconds);

} // namespace votrack

#endif // VOTRACK_RESULT_CSV_H
