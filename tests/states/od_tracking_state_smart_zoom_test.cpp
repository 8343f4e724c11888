// Object-detection state, smart-zoom tracking: the lock under the host's
// region, the re-choice among detections of the reported class, the reshape,
// the lost count and the switches from object-detection tracking.
#include "states/od_tracking_state_test_support.h"

namespace Tracking {
namespace {

// Gives the smart-zoom tests a common start: a locked target that has already been followed for a
// frame, with a host region that agrees with it. Tests then change one input at a time, such as
// the region, its confidence or the detections.
class OdSmartZoomTest : public OdTrackingStateTest {
protected:
    // Locks the object under the region's centre and moves to tracking.
    void Lock(HostFrame &frame, TKRect rect, int label)
    {
        // State 1 is the request to lock. The same rectangle serves as region and as detection, so
        // the region's centre surely lies inside the object.
        frame.in.smartZoomState = 1;
        frame.in.smartZoomRect = rect;
        SetDetections(frame, {{rect, label}});
        TKParamOut out = MarkedOutput();
        // One frame is enough here, unlike object-detection tracking, which needs two frames with
        // detections.
        ASSERT_TRUE(Frame(frame, out));
        ASSERT_EQ(out.trackingType, 1);
        ASSERT_EQ(out.label, label);
        // The request is withdrawn and the detections are removed, so the next frame follows the
        // target with the tracker alone.
        frame.in.smartZoomState = 0;
        ClearDetections(frame);
        ASSERT_TRUE(Frame(frame));
        frame.in.szRoiRect = rect;
        frame.in.szRoiLabel = label;
        // 0.3 lies between two limits: below 0.2 a chosen detection re-initialises the trackers,
        // while at 0.5 the region is no longer checked against detections. With 0.3 the check runs
        // but does not by itself force an Init.
        frame.in.szRoiConfidence = 0.3F;
        // The Init of the lock must not be counted by the tests, which look for a further one.
        kcf.Forget();
    }
};

// A lock is a single frame with the request and the detections together. Horizontally the centre
// may miss the object by up to 11 pixels: a left edge at 331 is 11 right of 320 and accepted, 332
// is not. On the other side, 249 + 60 = 309 is accepted and 308 is not.
TEST_F(OdSmartZoomTest, LockUnderTheRegionCentre)
{
    struct Case {
        const char *name;
        int mode;
        std::vector<Detection> detections;
        int locked; // index, or -1
    };
    // The region's centre is (320, 240).
    const Case cases[] = {
        {"left edge 11 pixels right of the centre", 0, {{{331, 200, 60, 80}, 4}}, 0},
        {"left edge 12 pixels right of it", 0, {{{332, 200, 60, 80}, 4}}, -1},
        {"right edge 11 pixels left of it", 0, {{{249, 200, 60, 80}, 4}}, 0},
        {"right edge 12 pixels left of it", 0, {{{248, 200, 60, 80}, 4}}, -1},
        {"class not of interest in mode 1", 1, {{{300, 200, 60, 80}, 8}}, -1},
        {"class of interest in mode 1", 1, {{{300, 200, 60, 80}, 7}}, 0},
        {"the nearest centre wins", 0, {{{250, 180, 100, 100}, 4}, {{290, 210, 60, 60}, 9}}, 1},
        {"no filter of size or border", 0, {{{310, 0, 20, 480}, 4}}, 0},
    };
    // In the case of two candidates the first has its centre at (300, 230), about 22 pixels away,
    // and the second exactly at (320, 240), so index 1 wins although it is smaller and comes
    // later.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        kcf.Forget();
        HostFrame frame(640, 480);
        frame.in.smartZoomState = 1;
        frame.in.smartZoomRect = {300, 220, 40, 40};
        // Mode 1 limits the classes that may be locked, here 7 but not 8; in mode 0 labels 4 and 9
        // are accepted.
        frame.in.odTrackingMode = c.mode;
        frame.in.odInfoValid = 1;
        frame.in.objectNum = static_cast<int32_t>(c.detections.size());
        for (size_t i = 0; i < c.detections.size(); ++i) {
            frame.in.objects[i].rect = c.detections[i].rect;
            frame.in.objects[i].label = c.detections[i].label;
        }
        TKParamOut out = MarkedOutput();
        ASSERT_EQ(Frame(frame, out), c.locked >= 0) << "a lock needs no second frame";
        if (c.locked >= 0) {
            EXPECT_EQ(out.trackingType, 1);
            EXPECT_EQ(out.label, c.detections[c.locked].label);
            // Init receives the detection's own box, not the region the host sent.
            EXPECT_TRUE(SameRect(kcf.lastBox, c.detections[c.locked].rect));
        }
    }
}

// A request is remembered until a detector result arrives. The first such result settles it either
// way, by a lock or by dropping it, so an old request cannot seize an object that appears later.
TEST_F(OdSmartZoomTest, RequestWaitsForADetectorResult)
{
    HostFrame frame(640, 480);
    frame.in.smartZoomState = 1;
    frame.in.smartZoomRect = {300, 220, 40, 40};
    EXPECT_FALSE(Frame(frame));
    EXPECT_TRUE(OdTrackingStateTestAccess::SzRoiPending(state));
    // The host needs to raise the request for one frame only; the state keeps it pending after
    // that.
    frame.in.smartZoomState = 0;
    EXPECT_FALSE(Frame(frame));
    SetDetections(frame, {{{300, 200, 60, 80}, 4}});
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(out.trackingType, 1);
    EXPECT_FALSE(OdTrackingStateTestAccess::SzRoiPending(state));

    // A result without a candidate drops the request.
    state.ClearUp();
    frame.in.smartZoomState = 1;
    ClearDetections(frame);
    EXPECT_FALSE(Frame(frame));
    frame.in.smartZoomState = 0;
    // The right edge is at 10 + 60 = 70, far from the centre x of 320, so this result offers no
    // candidate.
    SetDetections(frame, {{{10, 10, 60, 60}, 4}});
    EXPECT_FALSE(Frame(frame));
    EXPECT_FALSE(OdTrackingStateTestAccess::SzRoiPending(state));
    SetDetections(frame, {{{300, 200, 60, 80}, 4}});
    EXPECT_FALSE(Frame(frame)) << "label 4 is no object-detection target";
}

// While locked, a detection of the reported class may replace the target. The cases separate three
// outcomes: the detection is rejected, it is taken as the target while the trackers run on, or the
// trackers are initialised anew, possibly on a reshaped box.
TEST_F(OdSmartZoomTest, ReChoiceAmongDetectionsOfTheReportedClass)
{
    struct Case {
        const char *name;
        TKRect roi;
        float roiConfidence;
        Detection detection;
        bool chosen;
        bool reInit;
        TKRect initBox;
    };
    const TKRect none = {0, 0, 0, 0};
    // The border band is 16 pixels: a right edge at 524 + 100 = 624 = 640 - 16 passes, 625 does
    // not. Reshaping turns the region's side ratio to the target's orientation: region 40 x 60
    // gives 1.5, so a target 100 x 50 keeps its height and gets width 75 around its centre x of
    // 250. With a square target, region 50 x 100 gives 100 x 200 around y 240, hence a top of 140.
    const Case cases[] = {
        {"agreeing detection keeps the trackers", kCentred, 0.3F, {{275, 195, 100, 100}, 2}, true, false, none},
        {"region confidence below 0.2 re-initialises",
         kCentred,
         0.19F,
         {{275, 195, 100, 100}, 2},
         true,
         true,
         {275, 195, 100, 100}},
        {"x of 15 is in the border band", {20, 190, 100, 100}, 0.3F, {{15, 190, 100, 100}, 2}, false, false, none},
        {"x of 16 is not", {20, 190, 100, 100}, 0.3F, {{16, 190, 100, 100}, 2}, true, false, none},
        {"right edge at 624", {520, 190, 100, 100}, 0.3F, {{524, 190, 100, 100}, 2}, true, false, none},
        {"right edge at 625", {520, 190, 100, 100}, 0.3F, {{525, 190, 100, 100}, 2}, false, false, none},
        {"disjoint from a confident region", kCentred, 0.3F, {{400, 190, 100, 100}, 2}, false, false, none},
        {"disjoint from an unconfirmed region",
         kCentred,
         0.18F,
         {{400, 190, 100, 100}, 2},
         true,
         true,
         {400, 190, 100, 100}},
        {"other class", kCentred, 0.3F, {{275, 195, 100, 100}, 3}, false, false, none},
        {"new target 100 x 50, region 40 x 60",
         {210, 195, 40, 60},
         0.3F,
         {{200, 200, 100, 50}, 2},
         true,
         true,
         {213, 200, 75, 50}},
        // A square target takes the region's own aspect ratio.
        {"region taller, target square",
         {270, 190, 50, 100},
         0.3F,
         {{270, 190, 100, 100}, 2},
         true,
         true,
         {270, 140, 100, 200}},
        {"region wider, target square",
         {270, 190, 100, 50},
         0.3F,
         {{270, 190, 100, 100}, 2},
         true,
         true,
         {270, 215, 100, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        HostFrame frame(640, 480);
        Lock(frame, kCentred, 2);
        // Taken after the lock, because a rejected detection must leave exactly this box in place.
        const TKRect before = OdTrackingStateTestAccess::TargetRect(state);
        frame.in.szRoiRect = c.roi;
        frame.in.szRoiConfidence = c.roiConfidence;
        SetDetections(frame, {c.detection});
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        // A chosen detection becomes the target even when the trackers are not initialised again.
        EXPECT_TRUE(SameRect(OdTrackingStateTestAccess::TargetRect(state),
                             c.chosen ? (c.reInit ? c.initBox : c.detection.rect) : before));
        EXPECT_EQ(kcf.Count("Init"), c.reInit ? 1 : 0);
        EXPECT_EQ(out.trackingType, 1);
        // Only a frame without any detection of the class counts as lost.
        EXPECT_EQ(OdTrackingStateTestAccess::SzLostCnt(state), c.detection.label == 2 ? 0 : 1);
        if (c.reInit) {
            EXPECT_TRUE(SameRect(kcf.lastBox, c.initBox));
            EXPECT_EQ(out.trackCnt, 1);
        }
    }
}

// The lost count adds up over separate stretches: 30 frames, two pauses of 50 that do not count,
// then 30 more reach 60, and the next frame ends tracking. The pauses neither add to the count nor
// reset it.
TEST_F(OdSmartZoomTest, EndsOnTheSixtyFirstFrameWithoutTheClass)
{
    HostFrame frame(640, 480);
    Lock(frame, kCentred, 2);
    // Label 3 is not the reported class 2, so a detection at the very same place still counts as a
    // loss.
    SetDetections(frame, {{kCentred, 3}});
    EXPECT_EQ(FramesUntilDecline(frame, 30), 30);
    EXPECT_EQ(OdTrackingStateTestAccess::SzLostCnt(state), 30);

    frame.in.szRoiConfidence = 0.5F; // trusted region: not checked
    EXPECT_EQ(FramesUntilDecline(frame, 50), 50);
    frame.in.szRoiConfidence = 0.3F;
    SetDetections(frame, {{{0, 190, 100, 100}, 2}}); // offered but in the border band: not counted
    EXPECT_EQ(FramesUntilDecline(frame, 50), 50);
    EXPECT_EQ(OdTrackingStateTestAccess::SzLostCnt(state), 30);

    ClearDetections(frame);
    EXPECT_EQ(FramesUntilDecline(frame, 100), 30);
    EXPECT_EQ(TrackingType(), 0);
}

// Both requests move a running object-detection track to smart zoom. State 2 keeps target, label 1
// and frame count, so the next update makes 3. State 1 drops them and locks label 9 under the
// region, with the count back at 1.
TEST_F(OdSmartZoomTest, SwitchesFromDetectionTracking)
{
    struct Case {
        const char *name;
        int smartZoomState;
        bool reInit;
    };
    const Case cases[] = {{"state 2 carries the trackers on", 2, false}, {"state 1 locks anew", 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        HostFrame frame(640, 480);
        Track(frame);
        kcf.Forget();
        frame.in.smartZoomState = c.smartZoomState;
        frame.in.smartZoomRect = {300, 220, 40, 40};
        SetDetections(frame, {{{290, 210, 60, 60}, 9}});
        TKParamOut out = MarkedOutput();
        ASSERT_TRUE(Frame(frame, out));
        EXPECT_EQ(out.trackingType, 1);
        EXPECT_EQ(kcf.calls, std::vector<std::string>({c.reInit ? "Init" : "Update"}));
        EXPECT_EQ(out.trackCnt, c.reInit ? 1 : 3);
        EXPECT_EQ(out.label, c.reInit ? 9 : 1);
    }
}

// The region's centre and the detection's centre are both (460, 360), which would lock at once if
// nothing were tracked. The existing lock must win.
TEST_F(OdSmartZoomTest, NewRequestWhileLockedIsNotActedUpon)
{
    HostFrame frame(640, 480);
    Lock(frame, kCentred, 2);
    // At 0.5 the region is not checked, so the missing class 2 cannot add to the lost count
    // meanwhile.
    frame.in.szRoiConfidence = 0.5F;
    frame.in.smartZoomState = 1;
    frame.in.smartZoomRect = {440, 340, 40, 40};
    SetDetections(frame, {{{430, 330, 60, 60}, 9}});
    EXPECT_EQ(FramesUntilDecline(frame, 5), 5);
    EXPECT_EQ(kcf.Count("Init"), 0);
    EXPECT_TRUE(SameRect(OdTrackingStateTestAccess::TargetRect(state), kCentred));
}

// On steady frames a fresh detection that still matches the tracker's box saves the update, and
// one that has moved away causes it. For the first, the overlap is 95 x 95 = 9025 of a union of
// 10975; for the second, 98 x 99 = 9702 of 10298.
TEST_F(OdSmartZoomTest, FreshDetectionDecidesTheUpdateOnSteadyFrames)
{
    struct Case {
        TKRect detection;
        bool updated;
    };
    // The tracker reports kCentred; IoU 0.822 with the first detection, 0.942 with the second.
    const Case cases[] = {{{275, 195, 100, 100}, true}, {{272, 191, 100, 100}, false}};
    for (const Case &c : cases) {
        state.ClearUp();
        kcf.nextBox = kCentred;
        HostFrame frame(640, 480);
        Lock(frame, kCentred, 2);
        // Set after Lock, whose own second frame is meant to run under the default state.
        frame.in.globalState = 1;
        SetDetections(frame, {{c.detection, 2}});
        ASSERT_TRUE(Frame(frame));
        EXPECT_EQ(kcf.Count("Update"), c.updated ? 1 : 0) << c.detection.x;
        ClearDetections(frame);
        ASSERT_TRUE(Frame(frame));
        // The count is cumulative over both frames, so an unchanged value means that this frame
        // made no update.
        EXPECT_EQ(kcf.Count("Update"), c.updated ? 1 : 0) << "no fresh detection: skipped";
    }
}

} // namespace
} // namespace Tracking
