// The six exported functions around the one process-wide algorithm instance.
// The host calls them from one thread, or serialises them.
#include <new>

#include "config/vo_tracking_config.h"
#include "manager/vo_tracking_algo.h"
#include "utils/failure_run.h"
#include "vo_log.h"
#include "vo_tracking.h"

namespace {
Tracking::VoTrackingAlgo *g_VoTrackingAlgo = nullptr;

// True while a frame runs. The host's accelerator is called from inside the
// frame; a call back into the library from there (a Destroy above all) would
// change or free the instance under the frame, so it is refused.
bool g_frameRunning = false;
// Refused calls, whichever function: a host that calls back on every request
// is told once for the run of frames that do.
Tracking::FrameFailureRun g_callsBack;

bool RefusedInsideFrame(const char *function)
{
    if (!g_frameRunning) {
        return false;
    }
    if (g_callsBack.Failed(0)) {
        VO_LOGE("%s called from inside ProcessVoTrackingAlgo (the accelerator's AivProcess), refused", function);
    }
    return true;
}

class FrameRunning {
public:
    FrameRunning() { g_frameRunning = true; }
    ~FrameRunning()
    {
        g_frameRunning = false;
        const int64_t refused = g_callsBack.EndFrame();
        if (refused > 1) {
            VO_LOGW("%lld calls into the library from inside AivProcess were refused", static_cast<long long>(refused));
        }
    }
    FrameRunning(const FrameRunning &) = delete;
    FrameRunning &operator=(const FrameRunning &) = delete;
};

// A host that calls Process in a loop on a wrong instance hears of it once:
// the line is told again only after an instance has worked in between.
Tracking::FailureRun g_processWithoutInstance;
Tracking::FailureRun g_processWithoutManager;

// Refuses, naming the field, a frame the library cannot read.
bool InputUsable(const TKParamIn *in, const TKParamOut *out)
{
    if (in == nullptr) {
        VO_LOGE("CheckInputError: in is null");
        return false;
    }
    if (out == nullptr) {
        VO_LOGE("CheckInputError: out is null");
        return false;
    }
    if (in->imageData == nullptr) {
        VO_LOGE("CheckInputError: imageData is null");
        return false;
    }
    // A negative size is as unusable as zero.
    if (in->width <= 0) {
        VO_LOGE("CheckInputError: width %d, needs at least 1", in->width);
        return false;
    }
    if (in->height <= 0) {
        VO_LOGE("CheckInputError: height %d, needs at least 1", in->height);
        return false;
    }
    return true;
}
} // namespace

extern "C" {

int CreateVoTrackingAlgo(void)
{
    if (RefusedInsideFrame("CreateVoTrackingAlgo")) {
        return -1;
    }
    if (g_VoTrackingAlgo != nullptr) {
        VO_LOGW("CreateVoTrackingAlgo: an instance exists already, refused");
        return -1;
    }
    Tracking::VoTrackingAlgo *algo = new (std::nothrow) Tracking::VoTrackingAlgo();
    if (algo == nullptr) {
        return -1;
    }
    algo->pTkManger = nullptr;
    g_VoTrackingAlgo = algo;
    int ret = algo->OnCreate();
    VO_LOGI("ret= %d, Create TKAlgo Version is: %u.%u.%u", ret, Tracking::kVersionMajor, Tracking::kVersionMinor,
            Tracking::kVersionPatch);
    return ret;
}

int StartVoTrackingAlgo(void)
{
    if (RefusedInsideFrame("StartVoTrackingAlgo")) {
        return -1;
    }
    if (g_VoTrackingAlgo == nullptr) {
        VO_LOGW("StartVoTrackingAlgo: no instance, CreateVoTrackingAlgo comes first");
        return -1;
    }
    VO_LOGI("Enter::OnInit");
    return 0;
}

int ProcessVoTrackingAlgo(TKParamIn *in, TKParamOut *out)
{
    if (RefusedInsideFrame("ProcessVoTrackingAlgo")) {
        return -1;
    }
    if (g_VoTrackingAlgo == nullptr) {
        if (g_processWithoutInstance.Failed(0)) {
            VO_LOGW("ProcessVoTrackingAlgo: no instance, CreateVoTrackingAlgo comes first; frames refused");
        }
        return -1;
    }
    g_processWithoutInstance.Cleared();
    if (!InputUsable(in, out)) {
        return -1;
    }
    Tracking::TrackingManager *manager = g_VoTrackingAlgo->pTkManger;
    if (manager == nullptr) {
        // Creation failed: nothing can track, and the host must not take the
        // untouched output for a result.
        if (g_processWithoutManager.Failed(0)) {
            VO_LOGE("ProcessVoTrackingAlgo: CreateVoTrackingAlgo failed, frames refused until it succeeds");
        }
        return -1;
    }
    g_processWithoutManager.Cleared();
    if (manager->Config() != nullptr && !manager->Config()->ControlFileRead()) {
        return TK_ALGO_DISABLED;
    }
    FrameRunning running;
    manager->Process(*in, *out);
    return 0;
}

void ClearUpVoTrackingAlgo(void)
{
    if (RefusedInsideFrame("ClearUpVoTrackingAlgo")) {
        return;
    }
    if (g_VoTrackingAlgo == nullptr) {
        return;
    }
    VO_LOGD("Enter::OnClearUp");
    if (g_VoTrackingAlgo->pTkManger != nullptr) {
        g_VoTrackingAlgo->pTkManger->ClearUp();
    }
}

void StopVoTrackingAlgo(void)
{
    if (RefusedInsideFrame("StopVoTrackingAlgo")) {
        return;
    }
    if (g_VoTrackingAlgo != nullptr) {
        VO_LOGI("Enter::OnDeInit");
    }
}

void DestroyVoTrackingAlgo(void)
{
    if (RefusedInsideFrame("DestroyVoTrackingAlgo")) {
        return;
    }
    if (g_VoTrackingAlgo != nullptr) {
        VO_LOGI("Enter::OnDestory");
        g_VoTrackingAlgo->DestroyManager();
        delete g_VoTrackingAlgo;
        g_VoTrackingAlgo = nullptr;
    } else {
        VO_LOGW("DestroyVoTrackingAlgo: no instance to destroy");
    }
    VO_LOGI("Destroy TKAlgo");
}

} // extern "C"
