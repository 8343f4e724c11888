// Kernelised correlation filter tracker on FHOG features.
#ifndef KCF_VO_TRACKER_H
#define KCF_VO_TRACKER_H

#include <cstdint>

#include "kcf/tracker_common.h"
#include "kcf/vo_tracker_feature.h"

namespace Tracking {

class VoTracker : public TrackerBase {
public:
    VoTracker() = default;
    ~VoTracker() override;
    VoTracker(const VoTracker &) = delete;
    VoTracker &operator=(const VoTracker &) = delete;

    // Process-wide instance shared by the states, reference counted.
    static VoTracker *GetInstance();
    static void DestroyInstance();
    static int InstanceRefCount();

    int Create() override;
    void Destroy() override;
    float Init(TrackerInput input, TKRect &box) override;
    float InitThenUpdate(TrackerInput input, TKRect &box) override;
    float Update(TrackerInput input, TKRect &box) override;

    void FreeMemory();

private:
    VoTrackerFeature *mFeature = nullptr;
};

} // namespace Tracking

#endif // KCF_VO_TRACKER_H
