#include "manager/tracking_manager.h"

#include <algorithm>
#include <new>

#include "config/vo_tracking_config.h"
#include "manager/state_table.h"
#include "vo_log.h"

namespace Tracking {
namespace {

const char *CurrentStateName(const TrackingStateBase *state)
{
    const TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        if (table[i].state == state && table[i].name != nullptr) {
            return table[i].name;
        }
    }
    return "no state";
}

} // namespace

TrackingManager::TrackingManager() : mConfig(nullptr), mCurrentState(nullptr)
{
    TrackingStateInfo *table = TrackingStateTable();
    std::sort(table, table + kTrackingStateNum, CmpPriority);
}

TrackingManager::~TrackingManager()
{
    mConfig = nullptr;
    mCurrentState = nullptr;
}

int TrackingManager::Create()
{
    VO_LOGI("Create TrackingManager");
    mConfig = new (std::nothrow) VoTrackingConfig();
    if (mConfig == nullptr) {
        return -1;
    }
    mConfig->LoadConfigParameters();

    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        TrackingStateInfo &row = table[i];
        row.state = row.getInstance();
        if (row.state != nullptr && row.state->Create(mConfig) != 0) {
            // A state that cannot be created is left out; the others still run.
            row.state->Destroy();
            row.destroyInstance();
            row.state = nullptr;
        }
    }
    return 0;
}

void TrackingManager::Process(const TKParamIn &in, TKParamOut &out)
{
    if (mConfig == nullptr || mConfig->GetTrackingAlgoEnable() == 0) {
        return;
    }
    TrackingStateBase *previous = mCurrentState;
    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        TrackingStateInfo &row = table[i];
        if (row.state == nullptr) {
            VO_LOGW("state is null %s", row.name);
            continue;
        }
        if (row.state->NeedRun(in)) {
            mCurrentState = row.state;
            break;
        }
    }
    if (previous != nullptr && previous != mCurrentState) {
        // The state that now takes the frames; the line of the state that
        // let go, when a rule of it ended its mode, comes before this one.
        VO_LOGI("TrackingManager: %s takes over", CurrentStateName(mCurrentState));
        previous->ClearUp();
    }
    if (mCurrentState == nullptr) {
        return;
    }
    mCurrentState->Prepare(in);
    mCurrentState->Run(out);
}

void TrackingManager::ClearUp()
{
    VO_LOGI("ClearUp TrackingState");
    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        TrackingStateInfo &row = table[i];
        if (row.name == nullptr || row.state == nullptr) {
            VO_LOGE("state is null %s", row.name != nullptr ? row.name : "");
            continue;
        }
        row.state->ClearUp();
    }
}

void TrackingManager::Destroy()
{
    VO_LOGI("Destroy TrackingManager");
    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        TrackingStateInfo &row = table[i];
        if (row.name == nullptr || row.state == nullptr) {
            VO_LOGE("state is null %s", row.name != nullptr ? row.name : "");
            continue;
        }
        row.state->Destroy();
        row.destroyInstance();
        row.state = nullptr;
    }
    // The states are gone; a pointer to one of them must not survive into the next Process.
    mCurrentState = nullptr;
    delete mConfig;
    mConfig = nullptr;
}

} // namespace Tracking
