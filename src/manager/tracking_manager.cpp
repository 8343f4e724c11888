#include "manager/tracking_manager.h"

#include <algorithm>
#include <new>

#include "config/vo_tracking_config.h"
#include "manager/result_check.h"
#include "manager/state_table.h"
#include "states/state_output.h"
#include "utils/ai_tk_utils.h"
#include "utils/tk_utils.h"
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
    NoteObjectCount(in);
    TrackingStateBase *previous = mCurrentState;
    TrackingStateInfo *table = TrackingStateTable();
    for (size_t i = 0; i < kTrackingStateNum; ++i) {
        TrackingStateInfo &row = table[i];
        if (row.state == nullptr) {
            // A state left out at creation stays out: once is enough to say so.
            if (mMissingState[i].Failed(0)) {
                VO_LOGW("state is null %s", row.name);
            }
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
    if (mCurrentState != nullptr) {
        mCurrentState->Prepare(in);
        mCurrentState->Run(out);
        if (out.trackingValid == 1) {
            RefuseUnusableResult(in, out);
        }
    }
    AiTkUtils::EndFrame();
}

void TrackingManager::NoteObjectCount(const TKParamIn &in)
{
    const int used = TkUtils::ValidObjectCount(in);
    if (used == in.objectNum) {
        const int64_t run = mObjectCountRun.Cleared();
        if (run > 0) {
            VO_LOGW("objectNum in range again after %lld frames", static_cast<long long>(run));
        }
        return;
    }
    if (mObjectCountRun.Failed(0)) {
        VO_LOGW("objectNum %d out of range 0..%d, %d entries read", in.objectNum, TK_MAX_OBJECT_NUM, used);
    }
}

// The states' rules can produce boxes a host cannot draw or crop (no size,
// off the frame, beyond int32) and confidences that are no number. Whatever
// the cause, such a result leaves as the no-target record.
void TrackingManager::RefuseUnusableResult(const TKParamIn &in, TKParamOut &out)
{
    const ResultFault fault = FindResultFault(out, in.width, in.height);
    if (fault == ResultFault::kNone) {
        const int64_t run = mResultRun.Cleared();
        if (run > 0) {
            VO_LOGW("results usable again after %lld refused frames", static_cast<long long>(run));
        }
        return;
    }
    if (mResultRun.Failed(static_cast<int>(fault))) {
        VO_LOGE("result refused, %s: type %d, roi[%d, %d, %d, %d], conf=%f on %dx%d", ResultFaultText(fault),
                out.trackingType, out.rect.x, out.rect.y, out.rect.width, out.rect.height,
                static_cast<double>(out.confidence), in.width, in.height);
    }
    WriteNoTarget(out);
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
