/*
 * Ties each tracking state class to its name, its creation and release functions and its priority.
 * Small templates give the static functions of the classes one common signature, so the manager
 * can treat the rows alike. The rows start without a state; the manager sorts them first and then
 * fills in the instances.
 */
#include "manager/state_table.h"

#include "states/md_tracking_state.h"
#include "states/none_tracking_state.h"
#include "states/od_tracking_state.h"
#include "states/saliency_tracking_state.h"
#include "states/tod_tracking_state.h"

namespace Tracking {
namespace {

// Converts the result to the base pointer; T::GetInstance returns a T pointer, so its own address
// would not fit the table's function type.
template <typename T> TrackingStateBase *GetStateInstance()
{
    return T::GetInstance();
}

template <typename T> void DestroyStateInstance()
{
    T::DestroyInstance();
}

template <typename T> constexpr TrackingStateInfo Row(const char *name, int priority)
{
    return TrackingStateInfo{name, nullptr, &GetStateInstance<T>, &DestroyStateInstance<T>, priority};
}

TrackingStateInfo g_trackingStateTable[kTrackingStateNum] = {
    Row<TodTrackingState>("TodTrackingState", 1),    Row<SaliencyTrackingState>("SaliencyTrackingState", 2),
    Row<OdTrackingState>("OdTrackingState", 3),      Row<MdTrackingState>("MdTrackingState", 4),
    Row<NoneTrackingState>("NoneTrackingState", 10),
};

} // namespace

TrackingStateInfo *TrackingStateTable()
{
    return g_trackingStateTable;
}

// Lower numbers sort first, so 1 is asked before 10. The comparison must stay strict, because
// std::sort requires that equal rows compare false.
bool CmpPriority(const TrackingStateInfo &first, const TrackingStateInfo &second)
{
    return first.priority < second.priority;
}

} // namespace Tracking
