/*
 * Hands out one process-wide tracker through a shared, reference-counted holder; the tracking
 * entry points return a constant 0 and leave the caller's box unchanged.
 */
#include "kcf/vo_tracker.h"

#include "kcf/tracker_singleton.h"

namespace Tracking {
namespace {
TrackerSingleton<VoTracker> g_voTracker("failed to new g_voTracker");
} // namespace

VoTracker *VoTracker::GetInstance()
{
    return g_voTracker.Acquire();
}

void VoTracker::DestroyInstance()
{
    g_voTracker.Release();
}

int VoTracker::InstanceRefCount()
{
    return g_voTracker.RefCount();
}

VoTracker::~VoTracker()
{
    // Destroy may already have run FreeMemory on this object, so FreeMemory has to tolerate a
    // second call.
    FreeMemory();
}

int VoTracker::Create()
{
    return 0;
}

void VoTracker::Destroy()
{
    FreeMemory();
}

void VoTracker::FreeMemory()
{
}

float VoTracker::Init(TrackerInput, TKRect &)
{
    return 0.0F;
}

float VoTracker::InitThenUpdate(TrackerInput, TKRect &)
{
    return 0.0F;
}

float VoTracker::Update(TrackerInput, TKRect &)
{
    return 0.0F;
}

} // namespace Tracking
