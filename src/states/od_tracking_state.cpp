#include "states/od_tracking_state.h"

#include "manager/state_singleton.h"
#include "vo_log.h"

namespace Tracking {
namespace {
StateSingleton<OdTrackingState> g_OdTrackingState("g_OdTrackingState is null");
} // namespace

OdTrackingState::OdTrackingState()
{
    VO_LOGI("Enter:OdTrackingState()");
}

OdTrackingState::~OdTrackingState()
{
    VO_LOGI("Enter:~OdTrackingState()");
}

OdTrackingState *OdTrackingState::GetInstance()
{
    return g_OdTrackingState.Get();
}

void OdTrackingState::DestroyInstance()
{
    g_OdTrackingState.Destroy();
}

int OdTrackingState::Create(VoTrackingConfig *config)
{
    mConfig = config;
    return 0;
}

bool OdTrackingState::NeedRun(const TKParamIn &)
{
    return false;
}

void OdTrackingState::Prepare(const TKParamIn &) {}

void OdTrackingState::Run(TKParamOut &) {}

void OdTrackingState::ClearUp() {}

void OdTrackingState::Destroy()
{
    mConfig = nullptr;
}

} // namespace Tracking
