/*
 * Owns the manager's life: builds and creates it, and takes it down again after a failed creation,
 * on request or at destruction.
 */
#include "manager/vo_tracking_algo.h"

#include <new>

#include "vo_log.h"

namespace Tracking {

VoTrackingAlgo::~VoTrackingAlgo()
{
    VO_LOGI("Enter::~VoTrackingAlgo");
    DestroyManager();
}

int VoTrackingAlgo::OnCreate()
{
    VO_LOGI("Enter::OnCreate");
    pTkManger = new (std::nothrow) TrackingManager();
    if (pTkManger == nullptr) {
        return -1;
    }
    if (pTkManger->Create() == 0) {
        return 0;
    }
    DestroyManager();
    VO_LOGE("create pTkManger failed.");
    return -1;
}

void VoTrackingAlgo::DestroyManager()
{
    if (pTkManger == nullptr) {
        return;
    }
    // Must come before the delete: the manager's destructor only clears its pointers, while
    // Destroy releases the states and the configuration.
    pTkManger->Destroy();
    delete pTkManger;
    pTkManger = nullptr;
}

} // namespace Tracking
