// Saliency tracking state. It is a row of the state table from the start and
// declines every frame until its tracking lands.
#ifndef STATES_SALIENCY_TRACKING_STATE_H
#define STATES_SALIENCY_TRACKING_STATE_H

#include "manager/tracking_state_base.h"

namespace Tracking {

class SaliencyTrackingState : public TrackingStateBase {
public:
    SaliencyTrackingState();
    ~SaliencyTrackingState() override;

    static SaliencyTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;

private:
    VoTrackingConfig *mConfig = nullptr;
};

} // namespace Tracking

#endif // STATES_SALIENCY_TRACKING_STATE_H
