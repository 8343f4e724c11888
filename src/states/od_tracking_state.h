// Od tracking state. It is a row of the state table from the start and
// declines every frame until its tracking lands.
#ifndef STATES_OD_TRACKING_STATE_H
#define STATES_OD_TRACKING_STATE_H

#include "manager/tracking_state_base.h"

namespace Tracking {

class OdTrackingState : public TrackingStateBase {
public:
    OdTrackingState();
    ~OdTrackingState() override;

    static OdTrackingState *GetInstance();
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

#endif // STATES_OD_TRACKING_STATE_H
