// The result files of one run of a tracker on a sequence, in the layout the
// benchmark toolkits share, so results of earlier runs and of other trackers
// can be compared without running again:
//   results/<tracker>/<run>.txt  one box "x,y,w,h" per frame, 1-based as OTB
//                                writes boxes, whatever the sequence's layout;
//                                a lost frame "0,0,0,0"
//   results/<tracker>/<run>.csv  per frame: the time of the tracker call (wall
//                                clock and the thread's CPU clock) and
//                                what the tracker reported about itself (for
//                                the library its mode, confidence, flags and
//                                the rule that ended a mode)
// A run that starts later than frame 1 (TRE) holds its frames from the start.
#ifndef VOTRACK_RESULT_FILES_H
#define VOTRACK_RESULT_FILES_H

#include "analysis/metrics.h"

#include <string>
#include <vector>

namespace votrack {

enum class FrameEvent {
    Start,   // the tracker was started on this frame
    Tracked, // it tracked this frame
    Failure, // reset protocol: it lost the target here and sits out
    Skipped, // reset protocol: it sits out this frame
};

struct FrameRecord {
    int frame = 0; // 1-based frame of the sequence
    bool hasBox = false;
    Box box;                // 0-based pixels
    double ms = 0.0;        // the call by the wall clock
    double cpuMs = -1.0;    // by the thread's CPU clock; < 0: not measured (files of an older votrack)
    bool timed = false;     // the call did the tracker's work and counts in the times
    bool tracking = false;  // the tracker itself reports the target
    bool selfReport = true; // `tracking` and `timed` were recorded (not so for boxes alone)
    FrameEvent event = FrameEvent::Tracked;
    bool library = false; // the library's own fields below are set
    int mode = 0;         // trackingType
    double confidence = 0.0;
    int nearBorder = 0;
    int lowConfidence = 0;
    std::string stopReason; // the library: the rule that ended a mode on this frame, "rule: values"
};

std::string FormatBoxes(const std::vector<FrameRecord> &records);
std::string FormatFrameCsv(const std::vector<FrameRecord> &records);

// Boxes of a results file (commas, tabs or blanks); a box without area is a
// lost frame. Throws Error naming `source` and the line.
struct ResultBox {
    bool hasBox = false;
    Box box;
};
std::vector<ResultBox> ParseBoxes(const std::string &text, const std::string &source);
// Fills everything but the boxes into `records`, one row per record.
void ParseFrameCsv(const std::string &text, const std::string &source, std::vector<FrameRecord> &records);

// Each file is written as <name> + kPartialSuffix and renamed into place.
constexpr const char *kPartialSuffix = ".partial";

// Writes <run>.txt and <run>.csv into `trackerDir`, in the sub-folders a
// run named "set/split/sequence" needs; throws Error.
void WriteRunFiles(const std::string &trackerDir, const std::string &run, const std::vector<FrameRecord> &records);
bool RunFilesExist(const std::string &trackerDir, const std::string &run);
// Reads them back. Without the CSV (results of another toolkit) frames count
// from `firstFrame`, a frame with a box is tracked, none is timed, and no
// frame has `selfReport`.
std::vector<FrameRecord> ReadRunFiles(const std::string &trackerDir, const std::string &run, int firstFrame);

} // namespace votrack

#endif // VOTRACK_RESULT_FILES_H
