// The priority-ordered table of the five tracking states.
#ifndef MANAGER_STATE_TABLE_H
#define MANAGER_STATE_TABLE_H

#include <cstddef>

#include "manager/tracking_state_base.h"

namespace Tracking {

struct TrackingStateInfo {
    const char *name;
    TrackingStateBase *state;
    TrackingStateBase *(*getInstance)();
    void (*destroyInstance)();
    int priority;
};

constexpr size_t kTrackingStateNum = 5;

// The process-wide table, five rows, every state null until a manager creates them.
TrackingStateInfo *TrackingStateTable();

bool CmpPriority(const TrackingStateInfo &first, const TrackingStateInfo &second);

} // namespace Tracking

#endif // MANAGER_STATE_TABLE_H
