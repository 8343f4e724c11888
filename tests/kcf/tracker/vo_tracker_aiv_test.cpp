// VoTracker's accelerator path against a recording stand-in of the host's
// accelerator: the request list and its refresh rules, the flags and crop
// descriptors of each request, a context that fails, throws or changes the
// list's length, and inputs that keep the request from being made: in each
// of those the frame is tracked on the processor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kcf/tracker/vo_tracker.h"
#include "support/log_capture.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using Platform::LogLevel;
using TestSupport::LogCapture;
using TrackerTestFrames::Nv21Frame;
using Tracking::TrackerInput;
using Tracking::TrackingRoi;
using Tracking::VoTracker;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// NV21 holds one luma byte per pixel and half as many chroma bytes: 640 * 480 * 3 / 2 = 460800.
constexpr int32_t kFrameBytes = kWidth * kHeight * 3 / 2;
constexpr int32_t kNoBuffer = -1;
// The host block behind each entry of the request list.
constexpr int32_t kBufferOfEntry[19] = {5, 0,         1, 2,         3, kNoBuffer, kNoBuffer, 4,  6,        kNoBuffer,
                                        7, kNoBuffer, 8, kNoBuffer, 9, 10,        11,        12, kNoBuffer};

// What the accelerator saw in one request.
struct Request {
    int code;
    // A copy of the entries, whose addresses still point at live memory. The values below are
    // therefore copied out during the request, since the tracker may overwrite them for the next
    // one.
    std::vector<AivParam> list;
    int32_t updateFlag;
    int32_t isGray;
    int32_t crops[3][12];
    float ratios[3];
};

template <typename T> T ReadValue(const void *addr)
{
    // Copying the bytes avoids any demand on the alignment or type of the memory behind an entry.
    T value;
    std::memcpy(&value, addr, sizeof(T));
    return value;
}

class RecordingContext : public TKAivContext {
public:
    // Records first and answers afterwards, so the stored list is what the tracker handed over,
    // even when the answer throws or resizes it. It reads up to entry 18 and so relies on being
    // given the full list with valid addresses.
    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        const std::vector<AivParam> &list = *params;
        Request request{requestCode, list, ReadValue<int32_t>(list[6].addr), ReadValue<int32_t>(list[18].addr), {}, {}};
        // These entries are 48-byte blocks of 12 int32 values, one per trial window; the entry
        // after each holds that window's ratio.
        const int cropEntries[3] = {8, 10, 12};
        const int ratioEntries[3] = {9, 11, 13};
        for (int t = 0; t < 3; ++t) {
            std::memcpy(request.crops[t], list[cropEntries[t]].addr, sizeof(request.crops[t]));
            request.ratios[t] = ReadValue<float>(list[ratioEntries[t]].addr);
        }
        requests.push_back(request);
        // A set answer takes precedence over result; assigning nullptr to it brings result back
        // into force.
        if (answer) {
            return answer(*params);
        }
        return result;
    }

    int result = 0;
    std::vector<Request> requests;
    // In place of result: what the context does with the list, and its answer.
    std::function<int(std::vector<AivParam> &)> answer;
};

// The host's 13 blocks at the sizes the tracker needs.
struct HostBlocks {
    explicit HostBlocks(int32_t frameBytes = kFrameBytes)
    {
        // In block order, not in the order of the request list. Block 4 is the frame and the one
        // size that depends on the frame's dimensions.
        const int32_t sizes[TK_AIV_BUFFER_NUM] = {52224, 52224, 256,  2304, frameBytes, 50688, 48,
                                                  48,    48,    4608, 4608, 4608,       50688};
        for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
            bytes[b].assign(static_cast<size_t>(sizes[b]), 0);
        }
    }
    // Passes addresses without ownership, so this object must outlive the requests made with them.
    // Handing the same object over again gives the same addresses, which the tracker takes as
    // unchanged blocks.
    void HandTo(TrackerInput &input)
    {
        for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
            input.aivBuffers[b] = TKAivBuffer{bytes[b].data(), static_cast<int32_t>(bytes[b].size()), {}};
        }
    }
    std::vector<uint8_t> bytes[TK_AIV_BUFFER_NUM];
};

class VoTrackerAivTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tracker.Create(), 0); }

    // Repeated calls pass the same context and the same blocks, so apart from the stream type
    // nothing changes between frames unless a test changes it.
    TrackerInput MakeInput(int32_t streamType = 0)
    {
        TrackerInput input = TrackerTestFrames::Input(frame, 2.5F);
        input.streamType = streamType;
        input.aivContext = context;
        blocks.HandTo(input);
        return input;
    }

    Nv21Frame frame = Nv21Frame::Uniform(kWidth, kHeight, 90, 128, 128);
    std::shared_ptr<RecordingContext> context = std::make_shared<RecordingContext>();
    HostBlocks blocks;
    VoTracker tracker;
    TKRect target = {100, 100, 40, 40};
};

// What one list entry must look like in the first request and in the next. In the table, refresh
// is 1 in both for the entries that change per frame (0, 7, 8, 10 and 12) and drops from 1 to 0
// for the constants in entries 1 to 4.
struct EntryCase {
    int entry;
    int buffer; // kNoBuffer: a value held by the tracker
    int32_t length;
    int32_t kind;
    int32_t refreshFirst;
    int32_t refreshLater;
};

TEST_F(VoTrackerAivTest, FirstUpdateBuildsTheListAndLaterFramesStopResendingTheConstants)
{
    // Three kinds appear: 0 and 1 for host blocks and 2 for values held by the tracker. The latter
    // have capacity 0 because no host block stands behind them, while entries 14 to 17, of kind 1,
    // are never marked for refresh.
    const EntryCase cases[] = {
        {0, 5, 50688, 0, 1, 1},  {1, 0, 52224, 0, 1, 0},      {2, 1, 52224, 0, 1, 0},      {3, 2, 256, 0, 1, 0},
        {4, 3, 2304, 0, 1, 0},   {5, kNoBuffer, 4, 2, 0, 0},  {6, kNoBuffer, 4, 2, 0, 0},  {7, 4, kFrameBytes, 0, 1, 1},
        {8, 6, 48, 0, 1, 1},     {9, kNoBuffer, 8, 2, 0, 0},  {10, 7, 48, 0, 1, 1},        {11, kNoBuffer, 8, 2, 0, 0},
        {12, 8, 48, 0, 1, 1},    {13, kNoBuffer, 8, 2, 0, 0}, {14, 9, 4608, 1, 0, 0},      {15, 10, 4608, 1, 0, 0},
        {16, 11, 4608, 1, 0, 0}, {17, 12, 50688, 1, 0, 0},    {18, kNoBuffer, 4, 2, 0, 0},
    };
    // A held target without a peak is not learnt: one request per frame.
    TrackerInput input = MakeInput();
    input.keepCnt = 1;
    TKRect box = {0, 0, 0, 0};
    // There is no InitAiv before this: UpdateAiv builds the list by itself when none exists.
    tracker.UpdateAiv(input, box);
    tracker.UpdateAiv(input, box);
    // With exactly one request per frame, the frame index below can also serve as the request
    // index.
    ASSERT_EQ(context->requests.size(), 2U);

    for (const EntryCase &c : cases) {
        for (int frameIndex = 0; frameIndex < 2; ++frameIndex) {
            const Request &request = context->requests[frameIndex];
            ASSERT_EQ(request.list.size(), 19U);
            const AivParam &entry = request.list[c.entry];
            SCOPED_TRACE("entry " + std::to_string(c.entry) + ", frame " + std::to_string(frameIndex + 1));
            EXPECT_EQ(request.code, 4);
            if (c.buffer == kNoBuffer) {
                EXPECT_NE(entry.addr, nullptr);
                EXPECT_EQ(entry.capacity, 0);
            } else {
                EXPECT_EQ(entry.addr, blocks.bytes[c.buffer].data());
                EXPECT_EQ(entry.capacity, static_cast<int32_t>(blocks.bytes[c.buffer].size()));
            }
            EXPECT_EQ(entry.length, c.length);
            EXPECT_EQ(entry.kind, c.kind);
            EXPECT_EQ(entry.refresh, frameIndex == 0 ? c.refreshFirst : c.refreshLater);
        }
    }
}

TEST_F(VoTrackerAivTest, GreyFlagFollowsTheStreamInBothRequestKinds)
{
    struct GreyCase {
        int32_t streamType;
        int32_t isGray;
    };
    // The same tracker runs all three, starting with the grey stream. The flag must therefore fall
    // back to 0 in a list that is already built, and not stay as it was when the list was first
    // filled.
    const GreyCase cases[] = {{24, 1}, {0, 0}, {23, 0}};
    for (const GreyCase &c : cases) {
        SCOPED_TRACE("streamType " + std::to_string(c.streamType));
        context->requests.clear();
        TKRect box = target;
        ASSERT_EQ(tracker.InitAiv(MakeInput(c.streamType), box), 1.0F);
        tracker.UpdateAiv(MakeInput(c.streamType), box);
        // Learning, then detection and (the gates pass) learning again.
        ASSERT_EQ(context->requests.size(), 3U);
        // An update flag of 0 marks a learning request and 1 a detection.
        const int32_t flags[3] = {0, 1, 0};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(context->requests[r].updateFlag, flags[r]) << "request " << r;
            EXPECT_EQ(context->requests[r].isGray, c.isGray) << "request " << r;
        }
    }
}

TEST_F(VoTrackerAivTest, UpdateSendsTheThreeTrialWindowsInOneRequest)
{
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    tracker.UpdateAiv(MakeInput(), box);
    ASSERT_GE(context->requests.size(), 2U);
    // Request 0 is the learning request of InitAiv; the detection follows as request 1. A further
    // learning request may come after it, which is why the count above is a lower bound.
    const Request &request = context->requests[1];
    ASSERT_EQ(request.updateFlag, 1);

    // Target {100, 100, 40, 40} at padding 2.5, 2.5 x 0.926 and 2.5 x 1.08.
    const int32_t expected[3][12] = {
        {kHeight, kWidth, 104, 104, 70, 70, 170, 170, 0, 0, 100, 100},
        {kHeight, kWidth, 104, 104, 72, 72, 165, 165, 0, 0, 92, 92},
        {kHeight, kWidth, 104, 104, 66, 66, 174, 174, 0, 0, 108, 108},
    };
    // The ratio is window size over the 104 pixels it is resampled to, taken after the size was
    // cut to whole pixels: 40 * 2.5 * 0.926 = 92.6 becomes 92, and 92 / 104 = 0.884615.
    const float ratios[3] = {100.0F / 104.0F, 92.0F / 104.0F, 108.0F / 104.0F};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE("trial " + std::to_string(t));
        for (int v = 0; v < 12; ++v) {
            EXPECT_EQ(request.crops[t][v], expected[t][v]) << "value " << v;
        }
        EXPECT_FLOAT_EQ(request.ratios[t], ratios[t]);
    }
}

TEST_F(VoTrackerAivTest, InitThenUpdateRepeatsTheOneWindowInAllThreeDescriptors)
{
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    // This call works with a single window, yet the request has room for three, so the other two
    // descriptors must repeat it rather than keep zeros or leftovers.
    tracker.InitThenUpdateAiv(MakeInput(), box);
    ASSERT_GE(context->requests.size(), 2U);
    const Request &request = context->requests[1];
    EXPECT_EQ(request.updateFlag, 1);
    // Value 4 is the first coordinate of the source window, 120 - 100 / 2 = 70, and value 10 the
    // size of the window, 40 * 2.5 = 100.
    EXPECT_EQ(request.crops[0][4], 70);
    EXPECT_EQ(request.crops[0][10], 100);
    for (int t = 1; t < 3; ++t) {
        EXPECT_EQ(std::memcmp(request.crops[t], request.crops[0], sizeof(request.crops[0])), 0) << "trial " << t;
        EXPECT_EQ(request.ratios[t], request.ratios[0]) << "trial " << t;
    }
}

// What a broken context does in AivProcess.
struct FaultCase {
    // The messages name update_flag = 0 because the test that reads them lets the very first
    // request fail, the learning one of InitAiv.
    const char *name;
    std::function<int(std::vector<AivParam> &)> fault; // the request's answer
    const char *message;                               // logged once for the run
    bool listBuiltAnew;                                // the context may have changed any entry
};

std::vector<FaultCase> ContextFaults()
{
    // A plain -1 leaves the list untouched, so the tracker can go on using it. The other faults
    // end in a list that can no longer be relied on, even where the answer is 0.
    return {
        {"answers -1", [](std::vector<AivParam> &) { return -1; }, "aiv process update_flag = 0 failed", false},
        {"throws", [](std::vector<AivParam> &) -> int { throw std::runtime_error("accelerator lost"); },
         "aiv process update_flag = 0 threw an exception, taken as a failed request", true},
        {"cuts the list to 9 entries",
         [](std::vector<AivParam> &list) {
             list.resize(9);
             return 0;
         },
         "aiv process update_flag = 0 left the request list with 9 entries, expected 19", true},
        {"grows the list by 5 entries",
         [](std::vector<AivParam> &list) {
             list.resize(list.size() + 5, AivParam{nullptr, 0, 0, 0, 0});
             return 0;
         },
         "aiv process update_flag = 0 left the request list with 24 entries, expected 19", true},
        {"swaps in a list of its own",
         [](std::vector<AivParam> &list) {
             // The temporary takes over the original storage and frees it at the end of the
             // statement. The tracker's vector is left with two blank entries, and anything that
             // still pointed into the old one dangles.
             std::vector<AivParam>(2).swap(list);
             return 0;
         },
         "aiv process update_flag = 0 left the request list with 2 entries, expected 19", true},
    };
}

// A textured object moving over a textured background, 640 x 480.
Nv21Frame MovingScene(int i)
{
    // At i = 0 the object sits exactly on the target box; by frame 5 it has moved to (115, 110).
    const TrackerTestFrames::Background background{7U, 8, 110, 50};
    const TrackerTestFrames::Object object{TKRect{100 + 3 * i, 100 + 2 * i, 40, 40}, 11U};
    return TrackerTestFrames::Scene(kWidth, kHeight, background, object);
}

TEST_F(VoTrackerAivTest, FailedRequestsAreTrackedOnTheProcessorAsThePlainOperationsWould)
{
    for (const FaultCase &c : ContextFaults()) {
        SCOPED_TRACE(c.name);
        // Both trackers see identical frames, one through the accelerated calls and one through
        // the plain ones, and must agree at every step, so a state that drifts after a failure
        // shows up in a later frame.
        VoTracker accelerated;
        VoTracker plain;
        ASSERT_EQ(accelerated.Create(), 0);
        ASSERT_EQ(plain.Create(), 0);
        auto broken = std::make_shared<RecordingContext>();
        broken->answer = c.fault;
        LogCapture log;
        TKRect boxA = target;
        TKRect boxP = target;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            Nv21Frame scene = MovingScene(i);
            TrackerInput input = TrackerTestFrames::Input(scene, 2.5F);
            input.aivContext = broken;
            blocks.HandTo(input);
            float a = 0.0F;
            float p = 0.0F;
            // Frame 0 goes through Init, frame 1 through InitThenUpdate and frames 2 to 5 through
            // Update, which takes the failing context through all three entry points.
            if (i == 0) {
                a = accelerated.InitAiv(input, boxA);
                p = plain.Init(input, boxP);
            } else if (i == 1) {
                a = accelerated.InitThenUpdateAiv(input, boxA);
                p = plain.InitThenUpdate(input, boxP);
            } else {
                a = accelerated.UpdateAiv(input, boxA);
                p = plain.Update(input, boxP);
            }
            // Compared exactly: the fallback has to do the same arithmetic as the plain call, not
            // something close to it.
            EXPECT_EQ(a, p);
            EXPECT_TRUE(boxA.x == boxP.x && boxA.y == boxP.y && boxA.width == boxP.width && boxA.height == boxP.height);
            ASSERT_FALSE(broken->requests.empty());
            // The context recorded this list before spoiling it, so 19 entries here mean the
            // damage of the previous frame was repaired before the next request.
            EXPECT_EQ(broken->requests.back().list.size(), 19U) << "every request is handed the whole list";
        }
        // The object moves 15 pixels in five frames. Without this check, two trackers that both
        // stood still would agree as well.
        EXPECT_GT(boxA.x, target.x + 5) << "the object moved and the box went with it";
        // The later frames fail too, but with the failures unbroken by a success the tracker
        // writes no second line.
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1U) << "one line for the run of failures";
    }
}

TEST_F(VoTrackerAivTest, FailedRequestLogsTheGeometryOfItsWindows)
{
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    // Set after InitAiv, so the learning request succeeds and the detection is the first to fail.
    context->result = -1;
    LogCapture log;
    tracker.UpdateAiv(MakeInput(), box);

    std::vector<std::string> errors;
    for (const TestSupport::CapturedLine &line : log.Lines()) {
        // Lines of other levels may lie between the errors, so the order is checked among the
        // errors alone.
        if (line.level == LogLevel::Error) {
            errors.push_back(line.message);
        }
    }
    ASSERT_GE(errors.size(), 2U);
    // The failure comes first and the geometry second. The ratios are 100 / 104, 92 / 104 and 108
    // / 104, printed with six decimals.
    EXPECT_EQ(errors[0], "aiv process update_flag = 1 failed");
    EXPECT_EQ(errors[1], "src[480, 640], srcRoi1[70, 70, 170, 170], distRoi1[0, 0, 100, 100], srcRoi2[72, 72, 165, "
                         "165], distRoi2[0,0,92,92], srcRoi3[66,66,174,174], distRoi3[0,0,108,108], ratio1[0.961538], "
                         "ratio2[0.884615], ratio3[1.038462]");
    EXPECT_TRUE(log.ContainsSubstring("fin Update, result[")) << "the frame was tracked on the processor";
}

TEST_F(VoTrackerAivTest, FailedLearningRequestLogsItsOneWindow)
{
    TKRect box = target;
    context->result = -1;
    LogCapture log;
    // The return value is still 1: a failed request is made up for on the processor and does not
    // make the initialisation fail.
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "aiv process update_flag = 0 failed"));
    // Learning uses one window, so the line ends after ratio1 instead of listing three.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "src[480, 640], srcRoi1[70, 70, 170, 170], distRoi1[0, 0, 100, 100], "
                                              "ratio1[0.961538]"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "enter init_train_aiv"));
}

TEST_F(VoTrackerAivTest, AContextThatMisbehavedOnceIsAskedAgainWithTheListBuiltAnew)
{
    for (const FaultCase &c : ContextFaults()) {
        SCOPED_TRACE(c.name);
        VoTracker fresh;
        ASSERT_EQ(fresh.Create(), 0);
        context->requests.clear();
        TKRect box = target;
        // A good request first: the constants have been taken by the time the fault strikes, which
        // makes the refresh check below meaningful.
        ASSERT_EQ(fresh.InitAiv(MakeInput(), box), 1.0F);
        context->answer = c.fault;
        fresh.UpdateAiv(MakeInput(), box);
        // Clears the fault, and the context answers with result, which is 0, again.
        context->answer = nullptr;
        // A faulty update may have made more than one request, so the first request after the
        // recovery is found by count and not by a fixed index.
        const size_t before = context->requests.size();
        LogCapture log;
        fresh.UpdateAiv(MakeInput(), box);
        fresh.UpdateAiv(MakeInput(), box);
        ASSERT_GT(context->requests.size(), before);
        const Request &next = context->requests[before];
        ASSERT_EQ(next.list.size(), 19U);
        EXPECT_EQ(next.updateFlag, 1);
        for (int entry = 0; entry < 19; ++entry) {
            const int32_t buffer = kBufferOfEntry[entry];
            if (buffer != kNoBuffer) {
                EXPECT_EQ(next.list[entry].addr, blocks.bytes[buffer].data()) << "entry " << entry;
            }
        }
        // After a broken request the constants go again: the context may not have taken them.
        EXPECT_EQ(next.list[1].refresh, c.listBuiltAnew ? 1 : 0);
        // The last request belongs to the second good update. By then the constants have been
        // delivered in all cases, rebuilt list or not.
        EXPECT_EQ(context->requests.back().list[1].refresh, 0);
        // The count is of calls, not requests: the single UpdateAiv that met the fault gives 1.
        EXPECT_EQ(log.Count(LogLevel::Warn, "aiv requests served again after 1 calls tracked on the processor"), 1U);
    }
}

TEST_F(VoTrackerAivTest, EachRunOfFailuresIsLoggedOnce)
{
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    LogCapture log;
    context->result = -1;
    for (int i = 0; i < 5; ++i) {
        tracker.UpdateAiv(MakeInput(), box);
    }
    context->result = 0;
    tracker.UpdateAiv(MakeInput(), box);
    context->result = -1;
    tracker.UpdateAiv(MakeInput(), box);
    // The success in between ends the first run, so the sixth failure starts a new one and is
    // logged again. The five failures before it share one line.
    EXPECT_EQ(log.Count(LogLevel::Error, "aiv process update_flag = 1 failed"), 2U);
    EXPECT_EQ(log.Count(LogLevel::Warn, "aiv requests served again after 5 calls tracked on the processor"), 1U);
}

TEST_F(VoTrackerAivTest, DestroyMakesTheNextLifeBuildTheListFromItsOwnBlocks)
{
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    // Destroy has to drop the old list as well. If it survived, the next InitAiv would send
    // addresses of the first life's blocks.
    tracker.Destroy();
    ASSERT_EQ(tracker.Create(), 0);

    // Both sets of blocks are alive at the same time, so their addresses are certain to differ.
    HostBlocks others;
    TrackerInput input = MakeInput();
    others.HandTo(input);
    box = target;
    ASSERT_EQ(tracker.InitAiv(input, box), 1.0F);
    ASSERT_EQ(context->requests.size(), 2U);
    const Request &request = context->requests[1];
    // Entry 0 stands for block 5 and entry 17 for block 12, as in kBufferOfEntry.
    EXPECT_EQ(request.list[0].addr, others.bytes[5].data());
    EXPECT_EQ(request.list[17].addr, others.bytes[12].data());
    for (int entry = 1; entry <= 4; ++entry) {
        EXPECT_EQ(request.list[entry].refresh, 1) << "entry " << entry;
    }
}

TEST_F(VoTrackerAivTest, ConstantBlocksGoWithTheFirstRequestOnly)
{
    // Init learns (one request), InitThenUpdate detects and learns, Update
    // detects and learns: only the very first request carries the constants.
    TKRect box = target;
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    tracker.InitThenUpdateAiv(MakeInput(), box);
    tracker.UpdateAiv(MakeInput(), box);
    ASSERT_GE(context->requests.size(), 4U);
    for (size_t r = 0; r < context->requests.size(); ++r) {
        for (int entry = 1; entry <= 4; ++entry) {
            // Covers all four constant entries in all requests, whether they detect or learn, so a
            // refresh that was not switched off anywhere is found.
            EXPECT_EQ(context->requests[r].list[entry].refresh, r == 0 ? 1 : 0)
                << "request " << r << ", entry " << entry;
        }
    }
}

TEST_F(VoTrackerAivTest, ConstantBlocksGoAgainAfterAFailedRequest)
{
    TKRect box = target;
    context->result = -1;
    // The failed request has not delivered the constants, so they stay marked until a request
    // succeeds. This differs from a plain failure after a success, where the accelerator already
    // holds them and the mark stays 0.
    ASSERT_EQ(tracker.InitAiv(MakeInput(), box), 1.0F);
    context->result = 0;
    tracker.UpdateAiv(MakeInput(), box);
    tracker.UpdateAiv(MakeInput(), box);
    ASSERT_GE(context->requests.size(), 3U);
    // Request 0 comes from InitAiv and request 1 is the detection of the first UpdateAiv. Once
    // that one has succeeded, the mark is gone.
    const int32_t expected[3] = {1, 1, 0}; // the failed one, its repeat, the next frame
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(context->requests[r].list[1].refresh, expected[r]) << "request " << r;
    }
}

struct BlockChangeCase {
    const char *name;
    // When false, the old blocks are handed in again and must stay alive, as in the case where
    // just the context changes.
    bool newBlocks; // the host frees the old blocks and hands in new ones
    int32_t width;  // of the frames from the change on
    int32_t height;
    bool newContext;
};

TEST_F(VoTrackerAivTest, OtherBlocksFromTheHostRebuildTheListAndAreSentAnew)
{
    const BlockChangeCase cases[] = {
        {"every block at a new address, same sizes", true, kWidth, kHeight, false},
        {"a larger frame in a larger frame block", true, 1280, 720, false},
        {"a new accelerator with the same blocks", false, kWidth, kHeight, true},
    };
    for (const BlockChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        VoTracker fresh;
        ASSERT_EQ(fresh.Create(), 0);
        // Held through a pointer so that the test can free the blocks in the middle, as a host
        // would.
        auto old = std::make_unique<HostBlocks>();
        TrackerInput input = MakeInput();
        old->HandTo(input);
        TKRect box = target;
        ASSERT_EQ(fresh.InitAiv(input, box), 1.0F);

        Nv21Frame larger = Nv21Frame::Uniform(c.width, c.height, 90, 128, 128);
        // This replaces the whole input, so the context and the blocks have to be set again below.
        input = TrackerTestFrames::Input(larger, 2.5F);
        std::shared_ptr<RecordingContext> accelerator = c.newContext ? std::make_shared<RecordingContext>() : context;
        input.aivContext = accelerator;
        // Created while the old blocks still exist, so none of its addresses can match a freed
        // one. For 1280 x 720 the frame block grows to 1382400 bytes.
        HostBlocks next(c.width * c.height * 3 / 2);
        if (c.newBlocks) {
            next.HandTo(input);
            // From here on a request that still used the old list would point at freed memory.
            old.reset();
        } else {
            old->HandTo(input);
        }
        // The fixture's context keeps its requests from earlier cases, while a new one starts at
        // zero; counting from here works for both.
        const size_t before = accelerator->requests.size();
        LogCapture log;
        fresh.UpdateAiv(input, box);
        fresh.UpdateAiv(input, box);
        // Two updates follow the change, but the list may be rebuilt by the first alone; the
        // second finds the blocks and the context unchanged.
        EXPECT_EQ(log.Count(LogLevel::Info, "aiv blocks or context changed, request list built again"), 1U);
        ASSERT_GE(accelerator->requests.size(), before + 2);
        const Request &rebuilt = accelerator->requests[before];
        for (int entry = 0; entry < 19; ++entry) {
            const int32_t buffer = kBufferOfEntry[entry];
            if (buffer != kNoBuffer) {
                EXPECT_EQ(rebuilt.list[entry].addr, input.aivBuffers[buffer].addr) << "entry " << entry;
                EXPECT_EQ(rebuilt.list[entry].capacity, input.aivBuffers[buffer].size) << "entry " << entry;
            }
        }
        // The length of entry 7 follows the frame's dimensions, while its capacity follows the
        // block handed in.
        EXPECT_EQ(rebuilt.list[7].length, c.width * c.height * 3 / 2);
        for (int entry = 1; entry <= 4; ++entry) {
            EXPECT_EQ(rebuilt.list[entry].refresh, 1) << "entry " << entry;
            // The last request comes from the second update, after the constants were sent with
            // the rebuilt list.
            EXPECT_EQ(accelerator->requests.back().list[entry].refresh, 0) << "entry " << entry;
        }
    }
}

struct RefusalCase {
    const char *name;
    bool buildFirst; // a successful InitAiv builds the list before the refused call
    // Damages an input that is otherwise complete, so that the refusal can be traced to this one
    // change.
    std::function<void(TrackerInput &)> spoil;
    int operation; // 0 Init, 1 InitThenUpdate, 2 Update
    const char *message;
};

// Runs the same operation with or without the accelerator. The input is passed by value, so what
// one call does to its fields does not reach the other; the box is updated in place.
float Call(VoTracker &t, int operation, bool accelerated, TrackerInput input, TKRect &box)
{
    switch (operation) {
        case 0:
            return accelerated ? t.InitAiv(input, box) : t.Init(input, box);
        case 1:
            return accelerated ? t.InitThenUpdateAiv(input, box) : t.InitThenUpdate(input, box);
        default:
            return accelerated ? t.UpdateAiv(input, box) : t.Update(input, box);
    }
}

TEST_F(VoTrackerAivTest, MalformedContextsAndBlocksAreTrackedOnTheProcessorWithoutARequest)
{
    // Both this and the large frame are captured by reference and used by pointer, so they must
    // outlive the cases.
    std::vector<uint8_t> small(1000);
    Nv21Frame large = Nv21Frame::Uniform(1280, 720, 90, 128, 128);
    const RefusalCase cases[] = {
        {"empty context, init", false, [](TrackerInput &in) { in.aivContext.reset(); }, 0,
         "InitAiv, aiv context is empty"},
        {"empty context, update", true, [](TrackerInput &in) { in.aivContext.reset(); }, 2,
         "UpdateAiv, aiv context is empty"},
        {"empty context, init then update", true, [](TrackerInput &in) { in.aivContext.reset(); }, 1,
         "InitThenUpdateAiv, aiv context is empty"},
        {"missing features block", false, [](TrackerInput &in) { in.aivBuffers[12].addr = nullptr; }, 2,
         "UpdateAiv, aiv buffer 12 is missing"},
        {"kernel block too small", false, [](TrackerInput &in) { in.aivBuffers[9].size = 4000; }, 0,
         "InitAiv, aiv buffer 9 holds 4000 bytes, needs 4608"},
        {"frame block smaller than the frame", false,
         [&small](TrackerInput &in) {
             // The size is stated truthfully as 1000, which is what lets the tracker refuse the
             // block before anything is written to it.
             in.aivBuffers[4] = TKAivBuffer{small.data(), 1000, {}};
         },
         2, "UpdateAiv, aiv buffer 4 holds 1000 bytes, needs 460800"},
        {"a larger frame than the listed block", true,
         [&large](TrackerInput &in) {
             // The image grows but block 4 does not: 1280 * 720 * 3 / 2 = 1382400 bytes against
             // the 460800 it holds. The list already exists here, so the sizes have to be checked
             // against each frame, not just when the list is built.
             in.width = 1280;
             in.height = 720;
             in.imageData = large.Data();
         },
         2, "UpdateAiv, aiv buffer 4 holds 460800 bytes, needs 1382400"},
        {"init then update before the list is built", false, [](TrackerInput &) {}, 1,
         "InitThenUpdateAiv, aiv param list is not built"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        VoTracker fresh;
        VoTracker plain;
        ASSERT_EQ(fresh.Create(), 0);
        ASSERT_EQ(plain.Create(), 0);
        context->requests.clear();
        // The plain tracker gets the same start through Init, so both hold the same model when the
        // refused call comes.
        if (c.buildFirst) {
            // A failing request builds the list and leaves the model the processor learns.
            context->result = -1;
            TKRect box = target;
            ASSERT_EQ(fresh.InitAiv(MakeInput(), box), 1.0F);
            context->result = 0;
            box = target;
            ASSERT_EQ(plain.Init(MakeInput(), box), 1.0F);
        }
        // Taken after the preparation, whose own request must not count.
        const size_t requestsBefore = context->requests.size();
        TrackerInput input = MakeInput();
        c.spoil(input);

        LogCapture log;
        TKRect box = target;
        TKRect plainBox = target;
        // Both trackers get the same damaged input; the plain call has to come through it
        // unharmed, since it supplies the expected result.
        EXPECT_EQ(Call(fresh, c.operation, true, input, box), Call(plain, c.operation, false, input, plainBox));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        // The refusal has to happen before the context is called, not after a failed attempt.
        EXPECT_EQ(context->requests.size(), requestsBefore);
        // The frame counters agree as well, so the refused call advanced the tracker's state
        // exactly as far as the plain one, neither skipping the frame nor counting it twice.
        EXPECT_EQ(Access::FrameCnt(fresh), Access::FrameCnt(plain));
        EXPECT_TRUE(box.x == plainBox.x && box.y == plainBox.y && box.width == plainBox.width &&
                    box.height == plainBox.height);
    }
}

} // namespace
