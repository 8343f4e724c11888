// Object-detection state: the per-frame gate, the detection filter, the choice
// of the main object, the re-initialisation rule and the tracker input.
#include <algorithm>
#include <climits>
#include <cmath>

#include "config/vo_tracking_config.h"
#include "safe_c.h"
#include "states/od_tracking_state.h"
#include "states/od_tracking_state_geometry.h"
#include "states/target_padding.h"
#include "utils/tk_utils.h"
#include "vo_log.h"

namespace Tracking {
namespace {

// Detection classes compete by rank first: the top-ranked label above the
// second-ranked ones above the rest.
int ClassRank(AiDetectionLabel label)
{
    if (label == kNoLabel) {
        return 0;
    }
    if (label == kTopRankLabel) {
        return 3;
    }
    if (label >= kSecondRankFirstLabel && label <= kSecondRankLastLabel) {
        return 2;
    }
    return 1;
}

// Smallest side a detection needs while no target is tracked.
int32_t SearchMinSide(AiDetectionLabel label)
{
    if (label == kTopRankLabel) {
        return 90;
    }
    if (label == kMidSideSearchLabel) {
        return 80;
    }
    if (kLargeSideSearchLabels.Has(label)) {
        return 120;
    }
    return label == kMoonLabel ? 10 : 60;
}

constexpr int32_t kTrackingMinSide = 50;
constexpr int32_t kTrackingMoonMinSide = 10;
constexpr float kTrackingCentralFraction = 0.1F;
constexpr float kSearchCentralFraction = 0.25F;
constexpr float kSearchWideCentralFraction = 0.35F;
constexpr int64_t kMaxAreaPercent = 60;
// Applies only between candidates of equal rank: 30000 against 20000 pixels gives 1.5 and the
// larger box wins, while 28000 gives 1.4 and the nearer one wins.
constexpr float kLargerAreaRatio = 1.5F;

constexpr int32_t kKeepLimit = 15;
constexpr int32_t kKeepLimitMoon = 30;
constexpr int32_t kKeepLimitLong = 25;

constexpr float kReInitRoiConfidence = 0.2F;
constexpr float kReInitIou = 0.4F;

} // namespace

// Advances the state machine by one frame and returns whether there is a target to run on.
// kInitialise lasts a single frame: the call that finds it moves on to kTracking without looking
// at detections, and checking resumes on the call after that.
bool OdTrackingState::NeedRun(const TKParamIn &in)
{
    if (mConfig == nullptr) {
        return false;
    }
    // Stored before the dispatch below, because ChooseMainObject and OdInputFilter read the frame
    // size from these members and not from the input.
    mFrameWidth = in.width;
    mFrameHeight = in.height;
    mBorderMarginX = in.borderMarginX;
    mBorderMarginY = in.borderMarginY;
    mTargetUpdated = false;

    switch (mOdTrackingType) {
        case kDetectionTracking:
            VO_LOGI("OdTrackingTypeProcess mOdTrackingKeepCnt=%d", mOdTrackingKeepCnt);
            if (mTrackerState == kTracking) {
                OdTrackerUpdateProcess(in);
            } else if (mTrackerState == kInitialise) {
                mTrackerState = kTracking;
                // Cleared here so that, once this target is lost, the next search again skips its
                // first frame with detections.
                mOdInitCnt = 0;
                mOdTrackingKeepCnt = 0;
            } else {
                VO_LOGE("error mTrackerState=%d!", mTrackerState);
            }
            break;
        case kSmartZoomTracking:
            if (mTrackerState == kTracking) {
                SzTrackerUpdateProcess(in);
            } else if (mTrackerState == kInitialise) {
                mTrackerState = kTracking;
                mSzLostCnt = 0;
            } else {
                VO_LOGE("error mTrackerState=%d!", mTrackerState);
            }
            break;
        case kSearching:
            NoTrackingTypeProcess(in);
            break;
        default:
            break;
    }
    return mTrackerState != kIdle;
}

// Records only the wanted target. The box being tracked, mTrackRect, changes when Prepare runs in
// kInitialise, so a target can be taken on each frame without disturbing the running tracker.
void OdTrackingState::TakeTarget(const TKObject &object)
{
    mTargetRect = object.rect;
    mTargetLabel = object.label;
    mTargetUpdated = true;
}

void OdTrackingState::StartTracking(int32_t trackingType)
{
    mOdTrackingType = trackingType;
    mTrackerState = kInitialise;
}

// NeedRun returns false in the same call because the state is kIdle, and the next call goes to the
// search branch.
void OdTrackingState::StopTracking()
{
    mOdTrackingType = kSearching;
    mTrackerState = kIdle;
}

// A smart-zoom request is served before the ordinary search, and skips the waiting frame that the
// search requires. If no box fits the request, the ordinary search still gets its turn on this
// frame.
void OdTrackingState::NoTrackingTypeProcess(const TKParamIn &in)
{
    if ((in.smartZoomState == 1 || mSzRoiPending) && SzRoiPreProcess(in)) {
        StartTracking(kSmartZoomTracking);
        return;
    }
    if (in.odInfoValid == 0 || in.objectNum < 1) {
        return;
    }
    // The first frame with detections after a reset only counts.
    if (mOdInitCnt++ < 1) {
        return;
    }
    bool found = false;
    int count = 0;
    // While searching there is no tracked region, so nearness is measured from the frame centre;
    // OdTrackerUpdateProcess measures it from the centre of szRoiRect.
    int idx = ChooseMainObject(in, TKPoint{mFrameWidth / 2, mFrameHeight / 2}, found, count);
    if (idx != -1) {
        TakeTarget(in.objects[idx]);
        StartTracking(kDetectionTracking);
    }
}

void OdTrackingState::OdTrackerUpdateProcess(const TKParamIn &in)
{
    if (in.smartZoomState == 2) {
        // The running trackers carry on as smart-zoom tracking.
        mOdTrackingType = kSmartZoomTracking;
        mTrackerState = kTracking;
        return;
    }
    if ((in.smartZoomState == 1 || mSzRoiPending) && SzRoiPreProcess(in)) {
        StartTracking(kSmartZoomTracking);
        return;
    }

    TKPoint ref = TkUtils::RectCenter(in.szRoiRect);
    bool found = false;
    int count = 0;
    if (in.odInfoValid != 0 && in.objectNum >= 1) {
        int idx = ChooseMainObject(in, ref, found, count);
        if (idx != -1) {
            TakeTarget(in.objects[idx]);
            if (JudgeOdTrackerReInit(in, ref, count)) {
                mTrackerState = kInitialise;
            }
            mOdTrackingKeepCnt = 0;
            return;
        }
        if (found) {
            // Objects of a trackable class are there, only filtered out.
            mOdTrackingKeepCnt = 0;
            return;
        }
    }

    int32_t limit = kKeepLimit;
    if (in.szRoiLabel == kMoonLabel) {
        limit = kKeepLimitMoon;
    } else if (kLongKeepLabels.Has(in.szRoiLabel)) {
        limit = kKeepLimitLong;
    }
    if (mOdTrackingKeepCnt < limit) {
        ++mOdTrackingKeepCnt;
    } else {
        VO_LOGI("Od Tracking ends by the keep rule: %d frames without a usable detection, limit %d for szRoiLabel %d",
                mOdTrackingKeepCnt + 1, limit, in.szRoiLabel);
        mOdTrackingKeepCnt = 0;
        StopTracking();
    }
}

// Finds two winners among the boxes that pass the filter, the best by score and the nearest to
// ref, then settles between them by rank and, on equal rank, by area. Returns an index into
// in.objects, or -1 when no box passes.
int OdTrackingState::ChooseMainObject(const TKParamIn &in, TKPoint ref, bool &found, int &count) const
{
    const int objectNum = TkUtils::ValidObjectCount(in);
    if (objectNum < 1) {
        return -1;
    }
    const float frameArea = static_cast<float>(mFrameWidth) * static_cast<float>(mFrameHeight);
    int scoreIdx = -1;
    float bestScore = 0.0F;
    int distIdx = -1;
    int bestDist = INT_MAX;
    for (int i = 0; i < objectNum; ++i) {
        const TKObject &o = in.objects[i];
        if (!mConfig->GetNormalOdEnable(o.label, in.zoomRatio, in.normalOdOff != 0)) {
            continue;
        }
        // Set before the filter, so found can be true with a result of -1, and count includes
        // boxes that are filtered out. The caller uses found to tell a rejected object from an
        // absent one.
        found = true;
        ++count;
        if (OdInputFilter(o.label, o.rect)) {
            continue;
        }
        // Rank outweighs size: a box filling 60 percent of the frame gains 3 points from its area,
        // while one step in rank is worth 10.
        float score =
            static_cast<float>(BoxArea(o.rect)) / frameArea * 5.0F + 10.0F * static_cast<float>(ClassRank(o.label));
        if (score > bestScore) {
            scoreIdx = i;
            bestScore = score;
        }
        int dist = TkUtils::GetDistance(TkUtils::RectCenter(o.rect), ref);
        // A distance saturated for a far reference point still names a candidate.
        if (distIdx == -1 || dist < bestDist) {
            distIdx = i;
            bestDist = dist;
        }
    }
    if (scoreIdx == -1 || distIdx == -1) {
        return -1;
    }
    const TKObject &largest = in.objects[scoreIdx];
    const TKObject &nearest = in.objects[distIdx];
    int nearestRank = ClassRank(nearest.label);
    int largestRank = ClassRank(largest.label);
    if (nearestRank > largestRank) {
        return distIdx;
    }
    if (nearestRank < largestRank) {
        return scoreIdx;
    }
    // The divisor is positive because OdInputFilter has rejected boxes with a side under 10
    // pixels.
    float areaRatio = static_cast<float>(BoxArea(largest.rect)) / static_cast<float>(BoxArea(nearest.rect));
    return areaRatio >= kLargerAreaRatio ? scoreIdx : distIdx;
}

bool OdTrackingState::OdInputFilter(AiDetectionLabel label, TKRect rect) const
{
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0) {
        return true;
    }
    if (int64_t{rect.x} + rect.width > mFrameWidth || int64_t{rect.y} + rect.height > mFrameHeight) {
        return true;
    }
    const bool tracking = mTrackerState != kIdle;
    int32_t minSide = SearchMinSide(label);
    if (tracking) {
        minSide = label == kMoonLabel ? kTrackingMoonMinSide : kTrackingMinSide;
    }
    if (rect.width < minSide || rect.height < minSide) {
        return true;
    }
    // In 64 bits: the product of a frame above 71.6 Mpx with 60 passes 2^32.
    const int64_t maxArea = int64_t{mFrameWidth} * int64_t{mFrameHeight} * kMaxAreaPercent / 100;
    if (BoxArea(rect) > maxArea) {
        return true;
    }
    float fraction = kSearchCentralFraction;
    if (tracking) {
        fraction = kTrackingCentralFraction;
    } else if (kWideSearchLabels.Has(label)) {
        fraction = kSearchWideCentralFraction;
    }
    const int32_t m = static_cast<int32_t>(static_cast<float>(std::min(mFrameWidth, mFrameHeight)) * fraction);
    const TKPoint centre = TkUtils::RectCenter(rect);
    return centre.x < m || centre.x > int64_t{mFrameWidth} - m || centre.y < m || centre.y > int64_t{mFrameHeight} - m;
}

bool OdTrackingState::JudgeOdTrackerReInit(const TKParamIn &in, TKPoint ref, int count)
{
    if (in.streamType != static_cast<uint32_t>(mStreamType)) {
        VO_LOGI("tracker switch stream");
        return true;
    }
    float ratioLimit = 1.6F;
    float iouFloor = 0.1F;
    if (kStrictReInitLabels.Has(mTargetLabel)) {
        ratioLimit = 1.4F;
        iouFloor = 0.2F;
    }
    const int64_t areaT = BoxArea(mTargetRect);
    const int64_t areaR = BoxArea(in.szRoiRect);
    const float changeRatio = AreaChangeRatio(mTargetRect, in.szRoiRect);
    const float iou = TkUtils::GetRectIou(in.szRoiRect, mTargetRect);
    // The distance is for the log only: measured inside the macro, when the level lets the line through.
    VO_LOGI("Od initOdType curr_last[%d %d] changeRatio=%f iou=%f dist = %f, mConfidence = %f", mTargetLabel,
            in.szRoiLabel, changeRatio, iou,
            std::sqrt(static_cast<float>(TkUtils::GetDistance(ref, TkUtils::RectCenter(mTargetRect)))),
            in.szRoiConfidence);

    if (ClassRank(mTargetLabel) > ClassRank(in.szRoiLabel) && areaT > areaR) {
        return true;
    }
    if (in.szRoiConfidence < kReInitRoiConfidence) {
        return true;
    }
    if (kAlwaysReInitLabels.Has(mTargetLabel)) {
        return true;
    }
    const bool boxChanged = changeRatio > ratioLimit || iou < kReInitIou;
    const bool candidatesAllow = count == 1 || (count >= 2 && iou > iouFloor);
    return boxChanged && candidatesAllow && mTargetLabel == in.szRoiLabel;
}

void OdTrackingState::Prepare(const TKParamIn &in)
{
    mIsUseAiv = in.useAiv != 0;
    for (int i = 0; i < TK_AIV_BUFFER_NUM; ++i) {
        mTrackerInput.aivBuffers[i] = in.aivBuffers[i];
    }
    // Takes a reference on the host's context and drops the previous frame's.
    mTrackerInput.aivContext = in.aivContext;
    mTrackerInput.width = in.width;
    mTrackerInput.height = in.height;
    mTrackerInput.imageData = in.imageData;
    mTrackerInput.rotateAngle = in.rotateAngle;
    mFrameBuffer = in.imageData;

    mGlobalState = in.globalState;
    mSceneChangeState = in.sceneChangeState;
    if (memcpy_s(mHomography, sizeof(mHomography), in.homography, sizeof(in.homography)) != 0) {
        VO_LOGE("%s(%d), memcopy  error", "Prepare", 330);
    }

    if (mOdTrackingType == kDetectionTracking) {
        mTrackerInput.keepCnt = mOdTrackingKeepCnt;
    } else if (mOdTrackingType == kSmartZoomTracking) {
        mTrackerInput.keepCnt = mSzLostCnt;
    }
    mUseAiodBuffer = false;
    if (mTrackerState != kInitialise) {
        return;
    }

    mTrackRect = mTargetRect;
    mTrackLabel = mTargetLabel;
    mTrackerInput.padding = mTrackLabel == kMoonLabel ? 3.0F : TargetPadding(mTrackRect, in.width, in.height);
    // The detections of this target come from this stream, whichever buffer
    // the trackers start on: a later change of stream is a change of source.
    mStreamType = static_cast<int32_t>(in.streamType);
    if (in.aiodBuffer != nullptr && in.aiodWidth == mFrameWidth && in.aiodHeight == mFrameHeight) {
        mTrackerInput.imageData = in.aiodBuffer;
        mUseAiodBuffer = true;
        mTrackerInput.streamType = static_cast<int32_t>(in.streamType);
        VO_LOGI("use AIOD buffer to init Tracker");
    }
}

} // namespace Tracking
