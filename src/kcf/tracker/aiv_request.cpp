// Built with exceptions: the host's AivProcess may throw, and a list it left
// without room can only be given some by an allocation that may throw too.
#include "kcf/tracker/aiv_request.h"

namespace Tracking {

bool RestoreAivListLength(std::vector<AivParam> &list, size_t entries)
{
    if (list.size() == entries) {
        return true;
    }
    try {
        // Within the capacity the list already has (a list cut short keeps
        // it) this allocates nothing; only a host that replaced the list's
        // storage makes it allocate.
        list.resize(entries, AivParam{nullptr, 0, 0, 0, 0});
    } catch (...) {
        return false;
    }
    return true;
}

AivRequestOutcome SendAivRequest(TKAivContext &context, int requestCode, std::vector<AivParam> &list)
{
    const size_t entries = list.size();
    AivRequestOutcome outcome{AivRequestFault::kNone, -1, entries};
    try {
        outcome.result = context.AivProcess(requestCode, &list);
    } catch (...) {
        outcome.fault = AivRequestFault::kThrew;
    }
    outcome.entriesAfter = list.size();
    if (outcome.entriesAfter != entries) {
        RestoreAivListLength(list, entries);
        if (outcome.fault == AivRequestFault::kNone) {
            outcome.fault = AivRequestFault::kListResized;
        }
    }
    if (outcome.fault == AivRequestFault::kNone && outcome.result != 0) {
        outcome.fault = AivRequestFault::kRefused;
    }
    return outcome;
}

} // namespace Tracking
