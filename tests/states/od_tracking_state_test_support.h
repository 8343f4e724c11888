// Fixture of the object-detection state tests: the state created in the
// KCF-only way with scripted trackers in place of the real ones, and helpers
// that fill the detector fields of a host frame.
#ifndef TESTS_STATES_OD_TRACKING_STATE_TEST_SUPPORT_H
#define TESTS_STATES_OD_TRACKING_STATE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "config/vo_tracking_config.h"
#include "states/od_tracking_state.h"
#include "support/host_records.h"
#include "support/log_capture.h"
#include "utils/tk_utils.h"

namespace Tracking {

// A tracker whose confidences and boxes the test chooses. It records every
// call by name with the input and box it was given.
class ScriptedOdTracker : public TrackerBase {
public:
    int Create() override { return 0; }
    void Destroy() override {}
    float Init(TrackerInput input, TKRect &box) override { return Learn("Init", input, box); }
    float InitThenUpdate(TrackerInput input, TKRect &box) override { return Follow("InitThenUpdate", input, box); }
    float Update(TrackerInput input, TKRect &box) override { return Follow("Update", input, box); }
    float InitAiv(TrackerInput input, TKRect &box) override { return Learn("InitAiv", input, box); }
    float InitThenUpdateAiv(TrackerInput input, TKRect &box) override
    {
        return Follow("InitThenUpdateAiv", input, box);
    }
    float UpdateAiv(TrackerInput input, TKRect &box) override { return Follow("UpdateAiv", input, box); }
    void Recentre(const TKRect &box) override
    {
        calls.emplace_back("Recentre");
        recentredOn.push_back(box);
    }

    int Count(const std::string &name) const
    {
        int n = 0;
        for (const std::string &call : calls) {
            n += call == name ? 1 : 0;
        }
        return n;
    }
    void Forget()
    {
        calls.clear();
        recentredOn.clear();
    }

    float initConfidence = 1.0F;
    float updateConfidence = 0.9F;
    bool moveBox = true; // updates write nextBox
    TKRect nextBox = {300, 200, 100, 100};
    std::vector<std::string> calls;
    std::vector<uint8_t *> images; // imageData of each call
    TrackerInput lastInput;
    TKAivContext *lastContext = nullptr;
    TKRect lastBox = {0, 0, 0, 0}; // box as the state passed it
    std::vector<TKRect> recentredOn;

private:
    float Learn(const char *name, const TrackerInput &input, TKRect &box)
    {
        Record(name, input, box);
        return initConfidence;
    }
    float Follow(const char *name, const TrackerInput &input, TKRect &box)
    {
        Record(name, input, box);
        if (moveBox) {
            box = nextBox;
        }
        return updateConfidence;
    }
    void Record(const char *name, const TrackerInput &input, const TKRect &box)
    {
        calls.emplace_back(name);
        images.push_back(input.imageData);
        lastInput = input;
        // Only the state's own copy may hold the host's context between frames.
        lastInput.aivContext.reset();
        lastContext = input.aivContext.get();
        lastBox = box;
    }
};

struct OdTrackingStateTestAccess {
    static TrackerBase *KcfTracker(OdTrackingState &state) { return state.mKcfTracker; }
    static void UseKcf(OdTrackingState &state, TrackerBase *tracker) { state.mKcfTracker = tracker; }
    static void UseAi(OdTrackingState &state, TrackerBase *tracker, KalmanFilterTracker *kalman)
    {
        state.mIsAiTracking = tracker != nullptr;
        state.mAiTracker = tracker;
        state.mKalman = kalman;
    }
    static int TrackerState(const OdTrackingState &state) { return state.mTrackerState; }
    static int TrackingType(const OdTrackingState &state) { return state.mOdTrackingType; }
    static int KeepCnt(const OdTrackingState &state) { return state.mOdTrackingKeepCnt; }
    static int SzLostCnt(const OdTrackingState &state) { return state.mSzLostCnt; }
    static bool SzRoiPending(const OdTrackingState &state) { return state.mSzRoiPending; }
    static TKRect TargetRect(const OdTrackingState &state) { return state.mTargetRect; }
    static const TrackerInput &Input(const OdTrackingState &state) { return state.mTrackerInput; }
    static const float *Homography(const OdTrackingState &state) { return state.mHomography; }
    static bool JudgeReInit(OdTrackingState &state, const TKParamIn &in, TKRect target, int label, int count)
    {
        state.mTargetRect = target;
        state.mTargetLabel = label;
        return state.JudgeOdTrackerReInit(in, TkUtils::RectCenter(in.szRoiRect), count);
    }
    // Puts the state into the middle of a run, for the output rules.
    static void SetRun(OdTrackingState &state, int type, int modelRunState, int label, float confidence, int keepCnt,
                       int lostCnt, TKRect box)
    {
        state.mOdTrackingType = type;
        state.mTrackerState = 2;
        state.mModelRunState = modelRunState;
        state.mTrackLabel = label;
        state.mConfidence = confidence;
        state.mOdTrackingKeepCnt = keepCnt;
        state.mSzLostCnt = lostCnt;
        state.mTrackRect = box;
    }
    static void PostProcess(const OdTrackingState &state, TKParamOut &out) { state.PostProcessTrackingReult(out); }
};

// 640 x 480: while searching a detection's centre must lie in [120, 520] x [120, 360].
constexpr TKRect kCentred = {270, 190, 100, 100};

inline bool SameRect(const TKRect &a, const TKRect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

struct Detection {
    TKRect rect;
    int label;
};

inline void SetDetections(HostFrame &frame, std::initializer_list<Detection> detections)
{
    frame.in.odInfoValid = 1;
    frame.in.objectNum = 0;
    for (const Detection &d : detections) {
        TKObject &o = frame.in.objects[frame.in.objectNum++];
        o.rect = d.rect;
        o.label = d.label;
        o.score = 0.9F;
    }
}

inline void ClearDetections(HostFrame &frame)
{
    frame.in.odInfoValid = 0;
    frame.in.objectNum = 0;
}

class OdTrackingStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            TestSupport::LogCapture quiet; // whatever control file the folder holds, only its label table is used
            config.LoadConfigParameters();
        }
        for (const char *name : {"aiTracking", "moonTracking"}) {
            config.SetXmlCtrlConfig(name, "0");
        }
        config.SetXmlCtrlConfig("algoEnable", "1");
        ASSERT_EQ(state.Create(&config), 0);
        realKcf = OdTrackingStateTestAccess::KcfTracker(state);
        OdTrackingStateTestAccess::UseKcf(state, &kcf);
    }
    void TearDown() override
    {
        OdTrackingStateTestAccess::UseKcf(state, realKcf);
        OdTrackingStateTestAccess::UseAi(state, nullptr, nullptr);
        state.Destroy();
    }

    // One frame as the manager drives it; whether the state took it.
    bool Frame(HostFrame &frame, TKParamOut &out)
    {
        if (!state.NeedRun(frame.in)) {
            return false;
        }
        state.Prepare(frame.in);
        state.Run(out);
        return true;
    }
    bool Frame(HostFrame &frame)
    {
        TKParamOut out = MarkedOutput();
        return Frame(frame, out);
    }

    // Two frames with the detection: the first counts, the second starts tracking.
    bool Start(HostFrame &frame, TKRect rect, int label = 1)
    {
        SetDetections(frame, {{rect, label}});
        Frame(frame);
        return Frame(frame);
    }

    // Starts detection tracking on rect and moves on to tracking, with no detection left in the frame.
    void Track(HostFrame &frame, TKRect rect = kCentred)
    {
        ASSERT_TRUE(Start(frame, rect));
        ClearDetections(frame);
        ASSERT_TRUE(Frame(frame));
    }

    // Frames until the state declines, at most limit.
    int FramesUntilDecline(HostFrame &frame, int limit)
    {
        int frames = 0;
        while (frames < limit && Frame(frame)) {
            ++frames;
        }
        return frames;
    }

    int TrackerState() const { return OdTrackingStateTestAccess::TrackerState(state); }
    int TrackingType() const { return OdTrackingStateTestAccess::TrackingType(state); }

    VoTrackingConfig config;
    OdTrackingState state;
    ScriptedOdTracker kcf;
    TrackerBase *realKcf = nullptr;
};

} // namespace Tracking

#endif // TESTS_STATES_OD_TRACKING_STATE_TEST_SUPPORT_H
