#include "states/saliency_tracking_state.h"

#include "manager/state_singleton.h"
#include "vo_log.h"

namespace Tracking {
namespace {
StateSingleton<SaliencyTrackingState> g_saliencyTrackingState("g_saliencyTrackingState is null");
} // namespace

SaliencyTrackingState::SaliencyTrackingState()
{
    VO_LOGI("Enter:SaliencyTrackingState()");
}

SaliencyTrackingState::~SaliencyTrackingState()
{
    VO_LOGI("Enter:~SaliencyTrackingState()");
}

SaliencyTrackingState *SaliencyTrackingState::GetInstance()
{
    return g_saliencyTrackingState.Get();
}

void SaliencyTrackingState::DestroyInstance()
{
    g_saliencyTrackingState.Destroy();
}

int SaliencyTrackingState::Create(VoTrackingConfig *config)
{
    mConfig = config;
    return 0;
}

bool SaliencyTrackingState::NeedRun(const TKParamIn &)
{
    return false;
}

void SaliencyTrackingState::Prepare(const TKParamIn &) {}

void SaliencyTrackingState::Run(TKParamOut &) {}

void SaliencyTrackingState::ClearUp() {}

void SaliencyTrackingState::Destroy()
{
    mConfig = nullptr;
}

} // namespace Tracking
