// Reaches into the saliency tracker for its tests: the outputs it decodes,
// its blocks, the jump reference, its template and its service buffers.
#ifndef TESTS_AI_SALIENCY_TRACKER_TEST_ACCESS_H
#define TESTS_AI_SALIENCY_TRACKER_TEST_ACCESS_H

#include "ai/saliency_tracker.h"

namespace Tracking {

struct SaliencyTrackerTestAccess {
    static void UseOutputs(SaliencyTracker &tracker, float *distances, float *scores)
    {
        tracker.mOutputs[0] = distances;
        tracker.mOutputs[1] = scores;
        tracker.mOutputNum = distances != nullptr ? 2 : 0;
    }
    static SaliencyAippPara &AippCurr(SaliencyTracker &tracker) { return tracker.mAippCurr; }
    static void SetLast(SaliencyTracker &tracker, const SaliencyBox &last)
    {
        tracker.mHasLast = true;
        tracker.mLastBox = last;
    }
    static void ForgetLast(SaliencyTracker &tracker) { tracker.mHasLast = false; }
    static bool HasLast(const SaliencyTracker &tracker) { return tracker.mHasLast; }
    static const SaliencyBox &Last(const SaliencyTracker &tracker) { return tracker.mLastBox; }
    // A template as Init stores it, without the service's buffers.
    static void StoreTemplate(SaliencyTracker &tracker, const SaliencyBox &box, unsigned int width, unsigned int height)
    {
        tracker.SetAippTemp(box, width, height);
        tracker.mHasLast = false;
        tracker.mInited = true;
    }
    static ZEPH_TensorBuffer *&TemplateImage(SaliencyTracker &tracker)
    {
        return tracker.mInputImage[SaliencyTracker::kTemplate];
    }
    static ZEPH_TensorBuffer *&CurrentImage(SaliencyTracker &tracker)
    {
        return tracker.mInputImage[SaliencyTracker::kCurrent];
    }
    static ZEPH_ModelManager *&ModelManager(SaliencyTracker &tracker) { return tracker.mModelManager; }
};

} // namespace Tracking

#endif // TESTS_AI_SALIENCY_TRACKER_TEST_ACCESS_H
