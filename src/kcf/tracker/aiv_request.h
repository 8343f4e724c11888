// One request to the host's accelerator, taken back whole. The context is the
// host's code: it may throw, or leave the request list longer or shorter than
// it was handed. Either fails the request, no exception leaves here, and the
// list gets its own length back.
#ifndef KCF_TRACKER_AIV_REQUEST_H
#define KCF_TRACKER_AIV_REQUEST_H

#include <cstddef>
#include <vector>

#include "vo_tracking.h"

namespace Tracking {

enum class AivRequestFault : int {
    kNone = 0,
    kRefused,     // AivProcess answered non-zero
    kThrew,       // AivProcess threw
    kListResized, // AivProcess left the list at another length
};

struct AivRequestOutcome {
    AivRequestFault fault;
    int result;          // what AivProcess answered; -1 when it threw
    size_t entriesAfter; // the list's length as AivProcess left it
};

AivRequestOutcome SendAivRequest(TKAivContext &context, int requestCode, std::vector<AivParam> &list);

// Brings the list back to entries entries (new ones zero); false when it
// could not be given the room.
bool RestoreAivListLength(std::vector<AivParam> &list, size_t entries);

} // namespace Tracking

#endif // KCF_TRACKER_AIV_REQUEST_H
