// The six exported functions around the one process-wide algorithm instance.
// The host calls them from one thread, or serialises them.
#include <new>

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
Tracking::FailureRun g_callsBack;
bool g_calledBackThisFrame = false;

bool RefusedInsideFrame(const char *function)
{
    if (!g_frameRunning) {
        return false;
    }
    g_calledBackThisFrame = true;
    if (g_callsBack.Failed(0)) {
        VO_LOGE("%s called from inside ProcessVoTrackingAlgo (the accelerator's AivProcess), refused", function);
    }
    return true;
}

class FrameRunning {
public:
    FrameRunning()
    {
        g_frameRunning = true;
        g_calledBackThisFrame = false;
    }
    ~FrameRunning()
    {
        g_frameRunning = false;
        if (!g_calledBackThisFrame) {
            const int64_t refused = g_callsBack.Cleared();
            if (refused > 1) {
                VO_LOGW("%lld calls into the library from inside AivProcess were refused",
                        static_cast<long long>(refused));
            }
        }
    }
    FrameRunning(const FrameRunning &) = delete;
    FrameRunning &operator=(const FrameRunning &) = delete;
};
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
        return -1;
    }
    // Null records are refused like an unusable image; a negative size is as unusable as zero.
    if (in == nullptr || out == nullptr || in->imageData == nullptr || in->width <= 0 || in->height <= 0) {
        VO_LOGE("CheckInputError");
        return -1;
    }
    if (g_VoTrackingAlgo->pTkManger == nullptr) {
        return 0;
    }
    FrameRunning running;
    g_VoTrackingAlgo->pTkManger->Process(*in, *out);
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
    }
    VO_LOGI("Destroy TKAlgo");
}

} // extern "C"
