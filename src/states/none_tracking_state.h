// Idle state: takes every frame no other state wants and reports nothing tracked.
#ifndef STATES_NONE_TRACKING_STATE_H
#define STATES_NONE_TRACKING_STATE_H

#include "manager/tracking_state_base.h"

namespace Tracking {

class NoneTrackingState : public TrackingStateBase {
public:
    NoneTrackingState();
    ~NoneTrackingState() override;

    static NoneTrackingState *GetInstance();
    static void DestroyInstance();

    int Create(VoTrackingConfig *config) override;
    bool NeedRun(const TKParamIn &in) override;
    void Prepare(const TKParamIn &in) override;
    void Run(TKParamOut &out) override;
    void ClearUp() override;
    void Destroy() override;
};

} // namespace Tracking

#endif // STATES_NONE_TRACKING_STATE_H
