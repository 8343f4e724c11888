// Object-detection state: starting, the main-object choice, the detection
// filter, the keep limits, the re-initialisation rule and the tracker input.
#include <memory>

#include "states/od_tracking_state_test_support.h"
#include "support/log_capture.h"

using TestSupport::LogCapture;
namespace Tracking {
namespace {

TEST_F(OdTrackingStateTest, StartsOnTheSecondFrameWithDetectionsThenFollows)
{
    HostFrame frame(640, 480);
    SetDetections(frame, {{kCentred, 1}});
    EXPECT_FALSE(Frame(frame)) << "the first frame with detections only counts";
    // A frame without detections between the two does not reset the count, so the next frame with
    // a detection starts tracking.
    ClearDetections(frame);
    EXPECT_FALSE(Frame(frame));
    SetDetections(frame, {{kCentred, 1}});
    TKParamOut out = MarkedOutput();
    ASSERT_TRUE(Frame(frame, out));
    // The starting frame teaches the filter and does not update it, so the output box is the
    // detection itself with a confidence of 1.
    EXPECT_EQ(kcf.calls, std::vector<std::string>({"Init"}));
    EXPECT_TRUE(SameRect(kcf.lastBox, kCentred));
    EXPECT_EQ(kcf.lastInput.imageData, frame.pixels.data());
    EXPECT_EQ(out.trackingType, 2);
    EXPECT_EQ(out.label, 1);
    EXPECT_EQ(out.trackCnt, 1);
    EXPECT_FLOAT_EQ(out.confidence, 1.0F);
    EXPECT_TRUE(SameRect(out.rect, kCentred));
    EXPECT_EQ(out.trackingValid, 1);
    EXPECT_EQ(out.modelRunState, 1);
    EXPECT_EQ(out.predictNum, 0);
    // The KCF-only way makes no predictions. The unused rectangles are still written as zeros, in
    // place of the marks the record started with.
    EXPECT_TRUE(SameRect(out.predictRects[2], TKRect{0, 0, 0, 0}));
    EXPECT_EQ(out.imageWidth, 640);
    EXPECT_EQ(out.imageHeight, 480);

    ClearDetections(frame);
    ASSERT_TRUE(Frame(frame, out));
    EXPECT_EQ(kcf.Count("Update"), 1);
    EXPECT_EQ(out.trackCnt, 2);
    EXPECT_TRUE(SameRect(out.rect, kcf.nextBox));
    EXPECT_FLOAT_EQ(out.confidence, 0.9F);
    EXPECT_EQ(out.label, 1);
}

TEST_F(OdTrackingStateTest, MainObjectChoice)
{
    struct Case {
        const char *name;
        std::vector<Detection> detections;
        size_t chosen;
    };
    // The reference point is the frame's centre (320, 240); kCentred is nearest, with area 10000.
    const Case cases[] = {
        {"nearest wins below 1.5 times its area", {{{380, 130, 119, 119}, 1}, {kCentred, 1}}, 1},
        {"larger wins at 1.5 times", {{{380, 130, 150, 100}, 1}, {kCentred, 1}}, 0},
        {"just below 1.5 times", {{{380, 130, 149, 100}, 1}, {kCentred, 1}}, 1},
        {"rank 3 beats a nearer larger rank 1", {{{220, 140, 200, 200}, 21}, {{380, 130, 100, 100}, 1}}, 1},
        {"disabled class is not a candidate", {{kCentred, 5}, {{380, 130, 100, 100}, 1}}, 1},
        {"a tie keeps the earlier", {{{250, 190, 100, 100}, 1}, {{290, 190, 100, 100}, 1}}, 0},
    };
    // Label 21 takes part only with this switch on, together with the zoom ratio set below.
    config.SetXmlCtrlConfig("moonTracking", "1");
    // Measured against kCentred's 10000, 119 * 119 = 14161 and 149 * 100 = 14900 stay below 1.5
    // times, while 150 * 100 = 15000 reaches it, so the limit itself counts. In the rank case the
    // label 21 box is centred and has an area of 40000, yet label 1 wins, so rank comes before
    // distance and size. In the tie the centres lie at x = 300 and x = 340, each 20 from 320.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        kcf.Forget();
        HostFrame frame(640, 480);
        frame.in.zoomRatio = 10.0F; // label 21 is trackable
        frame.in.odInfoValid = 1;
        frame.in.objectNum = static_cast<int32_t>(c.detections.size());
        for (size_t i = 0; i < c.detections.size(); ++i) {
            frame.in.objects[i].rect = c.detections[i].rect;
            frame.in.objects[i].label = c.detections[i].label;
        }
        // This frame only raises the detection count. The choice shows in the box that the next
        // frame's Init receives.
        Frame(frame);
        ASSERT_TRUE(Frame(frame));
        EXPECT_TRUE(SameRect(kcf.lastBox, c.detections[c.chosen].rect));
    }
}

TEST_F(OdTrackingStateTest, SearchFilter)
{
    struct Case {
        const char *name;
        int label;
        TKRect rect;
        bool accepted;
    };
    // Each limit is met from both sides. At the right edge 300 + 341 = 641 is outside and 299 +
    // 341 = 640 still fits. Sixty percent of 640 x 480 is 184320: 620 * 300 = 186000 is over it
    // and 614 * 300 = 184200 is under it. The centre may lie from x = 120 to x = 520, both
    // included: 69 + 50 = 119 fails and 70 + 50 = 120 passes.
    const Case cases[] = {
        {"label 1 side of 89", 1, {270, 140, 89, 200}, false},
        {"label 1 side of 90", 1, {270, 140, 90, 200}, true},
        {"past the right edge", 1, {300, 100, 341, 100}, false},
        {"up to the right edge", 1, {299, 100, 341, 100}, true},
        {"over 60 % of the frame", 1, {10, 10, 620, 300}, false},
        {"just under 60 %", 1, {10, 10, 614, 300}, true},
        {"centre left of the central region", 1, {69, 190, 100, 100}, false},
        {"centre on its left bound", 1, {70, 190, 100, 100}, true},
        {"centre on its right bound", 1, {470, 190, 100, 100}, true},
        {"centre right of it", 1, {471, 190, 100, 100}, false},
        {"label 21 side of 10", 21, {315, 235, 10, 10}, true},
        {"label 21 side of 9", 21, {315, 235, 9, 10}, false},
        {"negative width", 1, {400, 190, -100, 100}, false},
    };
    config.SetXmlCtrlConfig("moonTracking", "1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        HostFrame frame(640, 480);
        frame.in.zoomRatio = 10.0F;
        // Start returns whether its last frame is tracking, so false means that the filter turned
        // the detection down.
        EXPECT_EQ(Start(frame, c.rect, c.label), c.accepted);
    }
}

TEST_F(OdTrackingStateTest, TrackingFilterIsLooser)
{
    struct Case {
        const char *name;
        TKRect rect;
        bool accepted;
    };
    // While tracking: minimum side 50 and a central margin of 48 (a tenth of 480).
    const Case cases[] = {
        {"side of 89 passes", {100, 100, 89, 200}, true},
        {"side of 49 does not", {100, 100, 49, 200}, false},
        {"centre x of 48", {1, 100, 94, 100}, true},
        {"centre x of 47", {0, 100, 94, 100}, false},
    };
    // A side of 89 would fail the search limit of 90 but passes here. For the margin, the centre
    // of a box 94 wide at x = 1 is 1 + 47 = 48, which is allowed, and at x = 0 it is 47, which is
    // not.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        HostFrame frame(640, 480);
        Track(frame);              // to tracking
        // Brings the keep count to 1 first, so that the reset to 0 checked below can be seen.
        ASSERT_TRUE(Frame(frame)); // keep count 1
        ASSERT_EQ(OdTrackingStateTestAccess::KeepCnt(state), 1);
        kcf.Forget();
        SetDetections(frame, {{c.rect, 1}});
        ASSERT_TRUE(Frame(frame));
        // Label 1 always re-initialises when chosen; a filtered one only resets the keep count.
        EXPECT_EQ(kcf.Count("Init"), c.accepted ? 1 : 0);
        EXPECT_EQ(OdTrackingStateTestAccess::KeepCnt(state), 0);
        if (c.accepted) {
            EXPECT_TRUE(SameRect(kcf.lastBox, c.rect));
        }
    }
}

TEST_F(OdTrackingStateTest, KeepLimitFollowsTheRegionLabel)
{
    struct Case {
        int szRoiLabel;
        int framesKept; // frames without detections that still track
    };
    // Region label 21 allows 30 frames without a detection, labels 2 and 3 allow 25, and the rest
    // of the labels tried allow 15.
    const Case cases[] = {{0, 15}, {21, 30}, {2, 25}, {3, 25}, {7, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szRoiLabel);
        state.ClearUp();
        HostFrame frame(640, 480);
        Track(frame);
        // Set after tracking has begun: the limit follows the label in the current frames, not the
        // one present at the start.
        frame.in.szRoiLabel = c.szRoiLabel;
        EXPECT_EQ(FramesUntilDecline(frame, 100), c.framesKept);
        EXPECT_EQ(TrackingType(), 0);
        // Declining ends the run completely, so the next target begins with a keep count of zero.
        EXPECT_EQ(OdTrackingStateTestAccess::KeepCnt(state), 0);
    }
}

TEST_F(OdTrackingStateTest, DisabledClassesCountTowardTheLimitFilteredOnesReset)
{
    HostFrame frame(640, 480);
    Track(frame);
    // The bound of 10 is reached before the limit of 15, so the target is still tracked here.
    EXPECT_EQ(FramesUntilDecline(frame, 10), 10);
    EXPECT_EQ(kcf.lastInput.keepCnt, 10);
    // Class 5 is disabled, so these frames count as if nothing had been detected: 10 + 5 = 15,
    // which is the limit itself and still tracks.
    SetDetections(frame, {{kCentred, 5}});
    EXPECT_EQ(FramesUntilDecline(frame, 5), 5);
    EXPECT_EQ(OdTrackingStateTestAccess::KeepCnt(state), 15);
    // Label 1 is an enabled class, but 20 x 20 is under the tracking minimum of 50. The box cannot
    // become the target, yet it shows that something is there and sets the count back to 0.
    SetDetections(frame, {{{100, 100, 20, 20}, 1}});
    ASSERT_TRUE(Frame(frame));
    EXPECT_EQ(OdTrackingStateTestAccess::KeepCnt(state), 0);
    ClearDetections(frame);
    // The full allowance is available again, not just what was left of it.
    EXPECT_EQ(FramesUntilDecline(frame, 100), 15);
}

TEST_F(OdTrackingStateTest, AfterTrackingEndsTheNextTargetNeedsTwoFrames)
{
    HostFrame frame(640, 480);
    ASSERT_TRUE(Start(frame, kCentred));
    ClearDetections(frame);
    // One more than the limit of 15, because the first frame after the start does not raise the
    // keep count yet.
    EXPECT_EQ(FramesUntilDecline(frame, 100), 16);
    SetDetections(frame, {{kCentred, 1}});
    EXPECT_FALSE(Frame(frame));
    EXPECT_TRUE(Frame(frame));

    // Clearing in the middle of tracking must also forget the detections counted so far, or the
    // next frame would start at once.
    state.ClearUp();
    EXPECT_FALSE(Frame(frame)) << "ClearUp restarts the count";
    EXPECT_TRUE(Frame(frame));
}

TEST_F(OdTrackingStateTest, ReInitialisationRule)
{
    struct Case {
        const char *name;
        TKRect target;
        int label;
        TKRect roi;
        int roiLabel;
        float roiConfidence;
        int count;
        bool reInit;
    };
    const TKRect box = {100, 100, 100, 100};
    // The overlap is 26 wide and 100 high, 2600, and the union is 20000 - 2600 = 17400, which
    // gives 0.149.
    const TKRect shifted = {174, 100, 100, 100}; // IoU with box 0.149
    // The region stands for what is tracked now and the target for the new detection. Except in
    // the moved cases both share the centre (150, 150), so a single property differs. The area
    // ratios are 10000 / 6200 = 1.61 and 10000 / 7000 = 1.43: label 6 needs more than the second,
    // label 4 does not. The overlap of 0.149 is enough for label 6 but too little for label 16,
    // and it matters when there are two candidates; a single one of the same class is taken after
    // the move.
    const Case cases[] = {
        {"same box, same class", box, 6, box, 6, 0.5F, 1, false},
        {"higher rank and larger", box, 5, {105, 105, 90, 90}, 6, 0.5F, 1, true},
        {"higher rank but smaller", box, 5, {95, 95, 110, 110}, 6, 0.5F, 1, false},
        {"region confidence below 0.2", box, 6, box, 6, 0.19F, 1, true},
        {"region confidence of 0.2", box, 6, box, 6, 0.2F, 1, false},
        {"label 1 always", box, 1, box, 1, 0.5F, 1, true},
        {"label 21 always", box, 21, box, 21, 0.5F, 1, true},
        {"moved, one candidate", box, 6, shifted, 6, 0.5F, 1, true},
        {"moved, two candidates above the IoU floor", box, 6, shifted, 6, 0.5F, 2, true},
        {"moved, two candidates below the floor of label 16", box, 16, shifted, 16, 0.5F, 2, false},
        {"moved, other class", box, 6, shifted, 7, 0.5F, 1, false},
        {"area ratio 1.61", box, 6, {100, 119, 100, 62}, 6, 0.5F, 1, true},
        {"area ratio 1.43", box, 6, {100, 115, 100, 70}, 6, 0.5F, 1, false},
        {"area ratio 1.43 for label 4", box, 4, {100, 115, 100, 70}, 4, 0.5F, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostFrame frame(640, 480);
        frame.in.szRoiRect = c.roi;
        frame.in.szRoiLabel = c.roiLabel;
        frame.in.szRoiConfidence = c.roiConfidence;
        EXPECT_EQ(OdTrackingStateTestAccess::JudgeReInit(state, frame.in, c.target, c.label, c.count), c.reInit);
    }
}

// The stream the target was started from counts, with or without the
// detector's buffer: a host that names its one stream 2 or 24 and hands no
// buffer must not re-initialise on every detection.
TEST_F(OdTrackingStateTest, StreamChangeReInitialisesAndIsLogged)
{
    struct Case {
        const char *what;
        bool detectorBuffer;
    };
    const Case cases[] = {{"started on the frame", false}, {"started on the detector's buffer", true}};
    const TKRect box = {100, 100, 100, 100};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.ClearUp();
        HostFrame frame(640, 480);
        std::vector<uint8_t> aiod(640 * 480 * 3 / 2, 0);
        if (c.detectorBuffer) {
            frame.in.aiodBuffer = aiod.data();
            frame.in.aiodWidth = 640;
            frame.in.aiodHeight = 480;
        }
        // The stream at the start is the one that later detections are compared with.
        frame.in.streamType = 24;
        ASSERT_TRUE(Start(frame, kCentred));
        // Region and detection agree in box and class, and the confidence is above 0.2, so none of
        // the other rules asks for a new start. Any difference below comes from the stream.
        frame.in.szRoiRect = box;
        frame.in.szRoiLabel = 6;
        frame.in.szRoiConfidence = 0.5F;
        LogCapture log;
        EXPECT_FALSE(OdTrackingStateTestAccess::JudgeReInit(state, frame.in, box, 6, 1)) << "the same stream";
        EXPECT_TRUE(log.Contains(Platform::LogLevel::Info, "Od initOdType curr_last[6 6] changeRatio=1.000000 "
                                                           "iou=1.000000 dist = 0.000000, mConfidence = 0.500000"));
        // The stream is all that changes between the two calls. The log covers both, so a count of
        // one also shows that the first call did not report a switch.
        frame.in.streamType = 0;
        EXPECT_TRUE(OdTrackingStateTestAccess::JudgeReInit(state, frame.in, box, 6, 1)) << "another stream";
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, "tracker switch stream"), 1u);
    }
}

TEST_F(OdTrackingStateTest, PaddingFollowsTheTargetSize)
{
    struct Case {
        int label;
        TKRect rect;
        float padding;
    };
    // The frame's larger side is 640.
    const Case cases[] = {
        {1, {155, 75, 330, 330}, 1.6F},  {1, {160, 190, 320, 100}, 2.0F}, {1, {224, 190, 193, 100}, 2.0F},
        {1, {224, 190, 192, 100}, 2.5F}, {21, {155, 75, 330, 330}, 3.0F},
    };
    config.SetXmlCtrlConfig("moonTracking", "1");
    // The width is measured against 640: 330 is above one half and gives 1.6, while 320 is exactly
    // one half and already gets 2.0. 193 is just above three tenths and keeps 2.0, and 192 is
    // exactly three tenths and gets 2.5. Label 21 gets 3.0 even at 330, where label 1 has the
    // smallest padding.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rect.width);
        state.ClearUp();
        HostFrame frame(640, 480);
        frame.in.zoomRatio = 10.0F;
        ASSERT_TRUE(Start(frame, c.rect, c.label));
        EXPECT_FLOAT_EQ(kcf.lastInput.padding, c.padding);
        ClearDetections(frame);
        // An update follows the Init here, to show that the padding is not worked out anew from
        // the tracked box.
        ASSERT_TRUE(Frame(frame));
        EXPECT_FLOAT_EQ(kcf.lastInput.padding, c.padding) << "kept while tracking";
    }
}

TEST_F(OdTrackingStateTest, DetectorBufferAndAcceleratorVariants)
{
    struct Case {
        const char *name;
        int aiodWidth;
        bool useAiv;
        std::vector<std::string> initCalls;
        const char *update;
    };
    // The detector's buffer is used when its size equals the frame's, so the one 320 wide is
    // passed over and the filter learns from the frame. When it is used, a second call follows at
    // once to bring the filter from that buffer to the frame. The accelerator changes which
    // variant is called, not the order.
    const Case cases[] = {
        {"plain", 0, false, {"Init"}, "Update"},
        {"detector's buffer of another size", 320, false, {"Init"}, "Update"},
        {"accelerated", 0, true, {"InitAiv"}, "UpdateAiv"},
        // The stream of the detector's buffer stays in the tracker input from here on.
        {"plain on the detector's buffer", 640, false, {"Init", "InitThenUpdate"}, "Update"},
        {"accelerated on the detector's buffer", 640, true, {"InitAiv", "InitThenUpdateAiv"}, "UpdateAiv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.ClearUp();
        kcf.Forget();
        kcf.images.clear();
        HostFrame frame(640, 480);
        std::vector<uint8_t> aiod(640 * 480 * 3 / 2, 0);
        if (c.aiodWidth != 0) {
            frame.in.aiodBuffer = aiod.data();
            frame.in.aiodWidth = c.aiodWidth;
            frame.in.aiodHeight = 480;
            // Set whenever a buffer is given, even one of the wrong size. The log then names
            // stream 2 while the tracker input keeps 0, and the checks below tell the two apart.
            frame.in.streamType = 2;
        }
        frame.in.useAiv = c.useAiv ? 1 : 0;
        LogCapture log;
        ASSERT_TRUE(Start(frame, kCentred));
        ASSERT_EQ(kcf.calls, c.initCalls);
        // Two expected calls at the start mean that the filter learnt on the detector's buffer.
        const bool onAiod = c.initCalls.size() == 2;
        // The first picture is the one learnt from and the last is the one tracked on, so the last
        // is the frame in every case.
        EXPECT_EQ(kcf.images[0], onAiod ? aiod.data() : frame.pixels.data());
        EXPECT_EQ(kcf.images.back(), frame.pixels.data());
        EXPECT_EQ(kcf.lastInput.streamType, onAiod ? 2 : 0);
        EXPECT_EQ(log.Count(Platform::LogLevel::Info, "use AIOD buffer to init Tracker"), onAiod ? 1u : 0u);
        // Off is logged as -1, not as 0.
        EXPECT_TRUE(log.Contains(Platform::LogLevel::Info, c.useAiv ? "isUseAiv = 1" : "isUseAiv = -1"));
        EXPECT_TRUE(log.Contains(Platform::LogLevel::Info, "isUseDce = -1"));
        // The stream of the detections, whichever buffer the trackers started on.
        EXPECT_TRUE(log.Contains(Platform::LogLevel::Info, c.aiodWidth != 0 ? "[TINY: 0/2, SVEY: 24], streamType = 2"
                                                                            : "[TINY: 0/2, SVEY: 24], streamType = 0"));
        // From here on the calls belong to an ordinary tracking frame, which uses the preview
        // frame and a single update whatever the start was like.
        kcf.Forget();
        ClearDetections(frame);
        ASSERT_TRUE(Frame(frame));
        EXPECT_EQ(kcf.calls, std::vector<std::string>({c.update}));
        EXPECT_EQ(kcf.images.back(), frame.pixels.data());
    }
}

// The least that satisfies the interface. The test looks at which object is held and how often,
// not at any processing.
class NullContext : public TKAivContext {
public:
    int AivProcess(int, std::vector<AivParam> *) override { return 0; }
};

TEST_F(OdTrackingStateTest, PrepareCopiesTheHostFields)
{
    HostFrame frame(640, 480);
    auto first = std::make_shared<NullContext>();
    auto second = std::make_shared<NullContext>();
    // Its address serves as a pointer value that can be recognised after the copy.
    int block = 0;
    frame.in.aivContext = first;
    frame.in.aivBuffers[12].addr = &block;
    frame.in.aivBuffers[12].size = 4;
    frame.in.rotateAngle = 90;
    for (int i = 0; i < 9; ++i) {
        // Nine different values from 0 to 4, so a shifted or shortened copy would show. The last
        // is 0.5 * 8 = 4.0, which a float holds exactly, so the plain comparison below is sound.
        frame.in.homography[i] = 0.5F * static_cast<float>(i);
    }
    ASSERT_TRUE(Start(frame, kCentred));
    EXPECT_EQ(first.use_count(), 3) << "the test, the frame and the state";
    EXPECT_EQ(kcf.lastInput.aivBuffers[12].addr, &block);
    EXPECT_EQ(kcf.lastInput.aivBuffers[12].size, 4);
    EXPECT_EQ(kcf.lastInput.rotateAngle, 90);
    EXPECT_EQ(OdTrackingStateTestAccess::Homography(state)[8], 4.0F);

    // Replacing the pointer in the frame takes one reference from the first context. The state's
    // own goes when the next frame is prepared, which leaves just the test's.
    frame.in.aivContext = second;
    ClearDetections(frame);
    ASSERT_TRUE(Frame(frame));
    EXPECT_EQ(first.use_count(), 1) << "the previous frame's reference is dropped";
    EXPECT_EQ(second.use_count(), 3);
    EXPECT_EQ(OdTrackingStateTestAccess::Input(state).aivContext.get(), second.get());
}

} // namespace
} // namespace Tracking
