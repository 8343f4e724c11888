/*
 * Accepts each frame it is offered and answers with the no-target record, which makes it the
 * fallback of the manager's search. It keeps no data, so creation cannot fail, and preparing,
 * clearing and destroying have nothing to do.
 */
#include "states/none_tracking_state.h"

#include "manager/state_singleton.h"
#include "states/state_output.h"
#include "vo_log.h"

namespace Tracking {
namespace {
StateSingleton<NoneTrackingState> g_NoneTrackingState("g_NoneTrackingState is null");
} // namespace

NoneTrackingState::NoneTrackingState()
{
    VO_LOGI("Enter:NoneTrackingState()");
}

NoneTrackingState::~NoneTrackingState()
{
    VO_LOGI("Enter:~NoneTrackingState()");
}

NoneTrackingState *NoneTrackingState::GetInstance()
{
    return g_NoneTrackingState.Get();
}

void NoneTrackingState::DestroyInstance()
{
    g_NoneTrackingState.Destroy();
}

int NoneTrackingState::Create(VoTrackingConfig *)
{
    return 0;
}

bool NoneTrackingState::NeedRun(const TKParamIn &)
{
    // Ends the manager's search, so this state has to be asked last; a row sorted behind it would
    // never get a frame.
    return true;
}

void NoneTrackingState::Prepare(const TKParamIn &) {}

void NoneTrackingState::Run(TKParamOut &out)
{
    WriteNoTarget(out);
}

void NoneTrackingState::ClearUp() {}

void NoneTrackingState::Destroy() {}

} // namespace Tracking
