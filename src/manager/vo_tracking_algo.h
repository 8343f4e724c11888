// The algorithm host behind the exported functions; owns the manager.
#ifndef MANAGER_VO_TRACKING_ALGO_H
#define MANAGER_VO_TRACKING_ALGO_H

#include "manager/tracking_manager.h"

namespace Tracking {

constexpr unsigned int kVersionMajor = 2;
constexpr unsigned int kVersionMinor = 0;
constexpr unsigned int kVersionPatch = 0;

class VoTrackingAlgo {
public:
    VoTrackingAlgo() = default;
    ~VoTrackingAlgo();
    VoTrackingAlgo(const VoTrackingAlgo &) = delete;
    VoTrackingAlgo &operator=(const VoTrackingAlgo &) = delete;

    int OnCreate();
    void DestroyManager();

    TrackingManager *pTkManger = nullptr;
};

} // namespace Tracking

#endif // MANAGER_VO_TRACKING_ALGO_H
