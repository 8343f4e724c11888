// The contract shared by every tracker: the per-call input record, the
// records trackers exchange, the tracker interface and the process mutex.
#ifndef TRACKER_TRACKER_COMMON_H
#define TRACKER_TRACKER_COMMON_H

#include <pthread.h>

#include <cstdint>
#include <memory>

#include "vo_tracking.h"

namespace qx {
namespace os {

class Mutex {
public:
    Mutex() { pthread_mutex_init(&mMutex, nullptr); }
    ~Mutex() { pthread_mutex_destroy(&mMutex); }
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;
    void Lock() { pthread_mutex_lock(&mMutex); }
    void Unlock() { pthread_mutex_unlock(&mMutex); }

private:
    pthread_mutex_t mMutex;
};

class MutexGuard {
public:
    explicit MutexGuard(Mutex &mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~MutexGuard() { mMutex.Unlock(); }
    MutexGuard(const MutexGuard &) = delete;
    MutexGuard &operator=(const MutexGuard &) = delete;

private:
    Mutex &mMutex;
};

} // namespace os
} // namespace qx

namespace Tracking {

constexpr float kFloatEpsilon = 1.1920929e-07F;

// An Init that refuses its target returns 0 and keeps the model of the
// previous target; the caller must not go on to Update that older model.
inline bool InitRefused(float confidence)
{
    return !(confidence > 0.0F);
}

struct TrackerTuning {
    // Weight of a trial scale's peak against the current scale's.
    float scaleWeight = 0.0F;
    // Size ratio of neighbouring trial scales (the processor's search only).
    float scaleStep = 0.0F;
    // Trial steps at most from the current scale, the better side going on
    // while it gains; 0: one each way, the first to beat the current one
    // taking over.
    int32_t scaleLevels = 0;
    // Share of a learnt frame in the model.
    float learnRate = 0.0F;
    // Width of the kernel, taken by Init for the target's whole run.
    float kernelSigma = 0.0F;
};

// A tuned value, or the tracker's own where the caller left it 0.
inline float TunedOr(float tuned, float own)
{
    return tuned > 0.0F ? tuned : own;
}

struct TrackerInput {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t *imageData = nullptr;
    float padding = 1.0F;
    int32_t keepCnt = 0;
    int32_t rotateAngle = 0;
    int32_t streamType = 0;
    // Weight in percent of the target's colour likelihood merged with the
    // correlation response where the tracker places the target; 0: the
    // correlation alone.
    int32_t colourMergePercent = 0;
    // With the merge: true, the confidence is the merged response's peak;
    // false, the correlation response's own peak.
    bool colourMergedConfidence = false;
    // Nonzero: Init keeps the window it learns as a frozen reference and each
    // Update measures its box against it (VoTracker::LookSimilarity); 0: neither.
    int32_t measureLook = 0;
    // Above 0, with measureLook: a box whose likeness is below findBelow has
    // the reference sought over its window, and the window moves to the place
    // found when that place's likeness reaches findAbove.
    float findBelow = 0.0F;
    float findAbove = 0.0F;
    // Correlation filter tuning of one caller; each 0 leaves the tracker's
    // own value, so every other caller tracks as before.
    TrackerTuning tuning;
    TKAivBuffer aivBuffers[TK_AIV_BUFFER_NUM] = {};
    std::shared_ptr<TKAivContext> aivContext;
};

struct TrackingResult {
    TrackingPoint offset;
    float apce;
    float peak;
};

struct TrackingRoi {
    float x;
    float y;
    float width;
    float height;
};

struct CropRoi {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Planar image: channels planes of width x height bytes.
struct TrackerFrame {
    int32_t width;
    int32_t height;
    int32_t channels;
    uint8_t *data;
};

class TrackerBase {
public:
    virtual ~TrackerBase() = default;
    virtual int Create() = 0;
    virtual void Destroy() = 0;
    virtual float Init(TrackerInput input, TKRect &box) = 0;
    virtual float InitThenUpdate(TrackerInput input, TKRect &box) = 0;
    virtual float Update(TrackerInput input, TKRect &box) = 0;
    virtual float InitAiv(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    virtual float InitThenUpdateAiv(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    virtual float UpdateAiv(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    virtual float InitDce(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    virtual float InitThenUpdateDce(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    virtual float UpdateDce(TrackerInput input, TKRect &box) { return Unsupported(input, box); }
    // Hands the tracker the box another tracker or the smoother left: its
    // next Update searches around it. A tracker that searches from the box
    // each Update is given has nothing to do.
    virtual void Recentre(const TKRect &box) { static_cast<void>(box); }
    // With input.measureLook, how alike the last Update's box is to the box
    // learnt at Init, in [-1, 1]; a tracker that keeps no such reference says 1.
    virtual float LookSimilarity() const { return 1.0F; }

private:
    // A variant a tracker does not offer leaves the box alone and reports 0.
    static float Unsupported(const TrackerInput &, TKRect &) { return 0.0F; }
};

} // namespace Tracking

#endif // TRACKER_TRACKER_COMMON_H
