// Object-detection state, smart-zoom tracking: locking the detection under the
// host's region, re-choosing it among detections of the reported class, and
// reshaping a new target to the region's proportions.
#include <climits>

#include "config/vo_tracking_config.h"
#include "states/od_tracking_state.h"
#include "states/od_tracking_state_geometry.h"
#include "utils/tk_utils.h"
#include "utils/vo_tracker_geometry.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// Both comparisons against the grown box are strict, so a box spanning x 100 to 150 accepts a
// region centre from 89 to 161.
constexpr int32_t kLockGrowth = 12;
constexpr int32_t kBorderBand = 16;
constexpr float kRoiTrustedConfidence = 0.45F;
constexpr float kRoiAgreeConfidence = 0.2F;
constexpr float kRoiAgreeChangeRatio = 1.5F;
constexpr float kRoiAgreeIou = 0.4F;
constexpr float kRoiConfirmedConfidence = 0.18F;
constexpr float kRoiDisjointIou = 0.01F;
// The count must exceed this: 60 misses raise it from 0 to 60, and the next miss ends tracking.
constexpr int32_t kSzLostLimit = 59;

} // namespace

// Picks, among enabled detections whose grown box contains the centre of smartZoomRect, the one
// centred nearest to it. When none fits, the target stays untouched and false keeps the caller
// from starting smart-zoom tracking.
bool OdTrackingState::SzRoiPreProcess(const TKParamIn &in)
{
    if (in.odInfoValid == 0) {
        // Retried on the next frame that carries a detector result.
        mSzRoiPending = true;
        return false;
    }
    const TKPoint p = TkUtils::RectCenter(in.smartZoomRect);
    const int objectNum = TkUtils::ValidObjectCount(in);
    // One detector result spends the request, even if no box fits. Until then the callers test
    // this flag too, so the request outlives the frame on which smartZoomState was 1.
    mSzRoiPending = false;
    int best = -1;
    int bestDist = INT_MAX;
    for (int i = 0; i < objectNum; ++i) {
        const TKObject &o = in.objects[i];
        if (!mConfig->GetSmartZoomOdEnable(in.odTrackingMode, o.label)) {
            continue;
        }
        const TKRect &r = o.rect;
        // Widened to 64 bits first, so coordinates near the int32 limits cannot overflow.
        bool contains = int64_t{r.x} - kLockGrowth < p.x && p.x < int64_t{r.x} + r.width + kLockGrowth &&
                        int64_t{r.y} - kLockGrowth < p.y && p.y < int64_t{r.y} + r.height + kLockGrowth;
        if (!contains) {
            continue;
        }
        int dist = TkUtils::GetDistance(TkUtils::RectCenter(r), p);
        if (best == -1 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    if (best == -1) {
        return false;
    }
    TakeTarget(in.objects[best]);
    return true;
}

void OdTrackingState::SzTrackerUpdateProcess(const TKParamIn &in)
{
    if (in.szRoiConfidence > kRoiTrustedConfidence) {
        return;
    }
    bool found = true;
    if (!SzRoiTrackingProcess(in, found)) {
        // A miss counts only when no enabled detection of the class was reported, which includes
        // frames without a detector result. Detections that were seen but rejected leave the count
        // as it is.
        if (!found) {
            if (mSzLostCnt > kSzLostLimit) {
                VO_LOGI("Od Tracking ends by the smart-zoom lost rule: %d checked frames without a detection of "
                        "szRoiLabel %d",
                        mSzLostCnt + 1, in.szRoiLabel);
                StopTracking();
            } else {
                ++mSzLostCnt;
            }
        }
        return;
    }
    const float changeRatio = AreaChangeRatio(mTargetRect, in.szRoiRect);
    const float iou = TkUtils::GetRectIou(in.szRoiRect, mTargetRect);
    // The tracker keeps running only if all three tests pass. The new mTargetRect then has no
    // effect on mTrackRect, because Prepare copies it only in kInitialise.
    if (in.szRoiConfidence >= kRoiAgreeConfidence && changeRatio <= kRoiAgreeChangeRatio && iou >= kRoiAgreeIou) {
        return;
    }
    // ReshapeTarget divides by both sides of the region; an empty region leaves the detection's
    // own proportions.
    if (in.szRoiRect.width != 0 && in.szRoiRect.height != 0) {
        ReshapeTarget(in.szRoiRect);
    }
    mTrackerState = kInitialise;
}

// Keeps the centre and the shorter side and recomputes the longer one. A 200x100 target with a
// 150x100 region becomes 150x100; a square target keeps its width and gets a new height.
void OdTrackingState::ReshapeTarget(const TKRect &roi)
{
    const int32_t w = mTargetRect.width;
    const int32_t h = mTargetRect.height;
    const int32_t cx = TkUtils::RectCenter(mTargetRect).x;
    const int32_t cy = TkUtils::RectCenter(mTargetRect).y;
    // A square box has no orientation of its own: it takes the region's.
    const bool sameOrientation = w == h || (w > h && roi.width > roi.height) || (w < h && roi.width < roi.height);
    // With opposite orientations the region's ratio is inverted, so a 200x100 target stays
    // landscape under a 100x150 region: r is 1.5 and the width becomes 150.
    const float r = sameOrientation ? static_cast<float>(roi.width) / static_cast<float>(roi.height)
                                    : static_cast<float>(roi.height) / static_cast<float>(roi.width);
    int32_t newWidth = w;
    int32_t newHeight = h;
    if (w > h) {
        newWidth = TruncToInt(r * static_cast<float>(h));
    } else {
        newHeight = TruncToInt(static_cast<float>(w) / r);
    }
    mTargetRect = TKRect{SaturateToInt(int64_t{cx} - newWidth / 2), SaturateToInt(int64_t{cy} - newHeight / 2),
                         newWidth, newHeight};
}

bool OdTrackingState::SzRoiTrackingProcess(const TKParamIn &in, bool &found)
{
    found = false;
    if (in.odInfoValid == 0 || in.objectNum < 1) {
        return false;
    }
    const TKPoint l = TkUtils::RectCenter(in.szRoiRect);
    const int objectNum = TkUtils::ValidObjectCount(in);
    int best = -1;
    int bestDist = INT_MAX;
    for (int i = 0; i < objectNum; ++i) {
        const TKObject &o = in.objects[i];
        if (o.label != in.szRoiLabel || !mConfig->GetSmartZoomOdEnable(in.odTrackingMode, o.label)) {
            continue;
        }
        found = true;
        const TKRect &r = o.rect;
        bool inside = r.x >= kBorderBand && r.y >= kBorderBand &&
                      int64_t{r.x} + r.width <= int64_t{mFrameWidth} - kBorderBand &&
                      int64_t{r.y} + r.height <= int64_t{mFrameHeight} - kBorderBand;
        if (!inside) {
            continue;
        }
        // A detection almost disjoint from the region is refused only while the tracker has some
        // confidence; at 0.18 or below, the target may jump elsewhere.
        if (TkUtils::GetRectIou(r, in.szRoiRect) < kRoiDisjointIou && in.szRoiConfidence > kRoiConfirmedConfidence) {
            continue;
        }
        int dist = TkUtils::GetDistance(TkUtils::RectCenter(r), l);
        if (best == -1 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    if (best == -1) {
        return false;
    }
    mSzLostCnt = 0;
    TakeTarget(in.objects[best]);
    return true;
}

} // namespace Tracking
