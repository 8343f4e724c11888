// The six exported functions around the one process-wide algorithm instance.
// The host calls them from one thread, or serialises them.
#include <new>

#include "manager/vo_tracking_algo.h"
#include "vo_log.h"
#include "vo_tracking.h"

namespace {
Tracking::VoTrackingAlgo *g_VoTrackingAlgo = nullptr;
} // namespace

extern "C" {

int CreateVoTrackingAlgo(void)
{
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
    if (g_VoTrackingAlgo == nullptr) {
        return -1;
    }
    VO_LOGI("Enter::OnInit");
    return 0;
}

int ProcessVoTrackingAlgo(TKParamIn *in, TKParamOut *out)
{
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
    g_VoTrackingAlgo->pTkManger->Process(*in, *out);
    return 0;
}

void ClearUpVoTrackingAlgo(void)
{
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
    if (g_VoTrackingAlgo != nullptr) {
        VO_LOGI("Enter::OnDeInit");
    }
}

void DestroyVoTrackingAlgo(void)
{
    if (g_VoTrackingAlgo != nullptr) {
        VO_LOGI("Enter::OnDestory");
        g_VoTrackingAlgo->DestroyManager();
        delete g_VoTrackingAlgo;
        g_VoTrackingAlgo = nullptr;
    }
    VO_LOGI("Destroy TKAlgo");
}

} // extern "C"
