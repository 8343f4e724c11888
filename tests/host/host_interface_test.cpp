// Drives the shared object through its six functions only, as a camera host
// does. The shared object under test reads its control file from a folder of
// the build tree.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <string>

#include "support/control_file.h"
#include "support/host_records.h"
#include "vo_tracking.h"

// Declared outside the unnamed namespace to give it external linkage, so that it can be defined in
// another source file.
int PublicHeaderOnlyRecordSize();

namespace {

// Lists the library's exported names by running nm and parsing its output. If the pipe can't be
// opened or nm prints nothing usable, the set is empty, which the caller's comparison reports as a
// failure.
std::set<std::string> DefinedDynamicSymbols(const std::string &library)
{
    std::set<std::string> symbols;
    // The -D option reads the dynamic symbol table and --defined-only drops the symbols the
    // library merely imports. The single quotes keep a path with spaces as one argument.
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return symbols;
    }
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        char address[64];
        char type[8];
        char name[400];
        // Each width is one less than its buffer, leaving room for the terminating zero. A line
        // counts only if it has all three fields: "0000000000001139 T StartVoTrackingAlgo" adds
        // the last one. The type letter is not tested, so an exported variable is listed as well
        // as a function.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) {
            symbols.insert(name);
        }
    }
    pclose(pipe);
    return symbols;
}

TEST(HostInterfaceTest, ExportsExactlyTheSixFunctions)
{
    const std::set<std::string> expected = {"CreateVoTrackingAlgo",  "StartVoTrackingAlgo", "ProcessVoTrackingAlgo",
                                            "ClearUpVoTrackingAlgo", "StopVoTrackingAlgo",  "DestroyVoTrackingAlgo"};
    // The sets are compared for equality in both builds, so an extra export fails the test just as
    // a missing one does.
    for (const char *library : {VOTRACKING_HOST_SO, VOTRACKING_DEVICE_SO}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(DefinedDynamicSymbols(library), expected);
    }
}

TEST(HostInterfaceTest, PublicHeaderStandsAlone)
{
    EXPECT_EQ(PublicHeaderOnlyRecordSize(), 1880 + 732 + 1);
}

class HostSessionTest : public ::testing::Test {
protected:
    // The control file is written before the library is created, so the switches are in place
    // whichever call reads them.
    void Start(const ControlItems &items)
    {
        WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText(items));
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        ASSERT_EQ(StartVoTrackingAlgo(), 0);
    }
    // GoogleTest runs this even after a failed assertion in the test body, so neither the
    // library's state nor the control file carries over into the next test.
    void TearDown() override
    {
        StopVoTrackingAlgo();
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }
};

TEST_F(HostSessionTest, MotionFramesAreCountedAndIdleLeavesUntouchedFields)
{
    Start({{"algoEnable", "1"}, {"motionTracking", "1"}});
    HostFrame frame(320, 240);
    TKParamOut out = MarkedOutput();
    frame.in.motionRect = {40, 30, 50, 60};
    // The count starts at 1 on the first motion frame and rises by one with each further frame.
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
        EXPECT_EQ(out.trackingType, 3);
        EXPECT_EQ(out.trackCnt, expected);
        EXPECT_FLOAT_EQ(out.confidence, 1.0F);
        EXPECT_EQ(out.rect.width, 50);
        EXPECT_EQ(out.imageWidth, 320);
    }

    frame.in.motionRect = {0, 0, 0, 0};
    // The record is filled with a known byte first, so a field the library leaves alone can be
    // told from one it sets. An idle frame must write the type, the valid flag and the confidence;
    // the four fields compared with a fresh record of the same fill must keep their marks.
    TKParamOut idle = MarkedOutput(0x5A);
    ASSERT_EQ(ProcessVoTrackingAlgo(&frame.in, &idle), 0);
    EXPECT_EQ(idle.trackingType, 0);
    EXPECT_EQ(idle.trackingValid, 0);
    EXPECT_EQ(idle.confidence, 0.0F);
    const TKParamOut marked = MarkedOutput(0x5A);
    EXPECT_EQ(idle.trackCnt, marked.trackCnt);
    EXPECT_EQ(idle.nearBorder, marked.nearBorder);
    EXPECT_EQ(idle.lowConfidence, marked.lowConfidence);
    EXPECT_EQ(idle.predictNum, marked.predictNum);

    frame.in.motionRect = {40, 30, 50, 60};
    ASSERT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    // The idle frame ended the run, so the count begins again at 1 instead of going on to 4.
    EXPECT_EQ(out.trackCnt, 1);
}

TEST_F(HostSessionTest, DisabledAlgorithmLeavesTheOutputUntouched)
{
    // Motion tracking stays on and the box is the one tracked in the motion test above, so
    // algoEnable is what must keep the output unwritten.
    Start({{"algoEnable", "0"}, {"motionTracking", "1"}});
    HostFrame frame(320, 240);
    frame.in.motionRect = {40, 30, 50, 60};
    TKParamOut out = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));
}

TEST_F(HostSessionTest, HostileCountsAndSizesDoNotCrash)
{
    Start({{"algoEnable", "1"}, {"motionTracking", "1"}, {"touchTracking", "1"}, {"saliencyTracking", "1"}});
    HostFrame frame(320, 240);
    TKParamOut out = MarkedOutput();
    // A bad object count is not an error of the call: each of these, negative or huge, must still
    // return 0. A negative width or a null record, below, must return -1.
    const int counts[] = {-1, 0, 10, 11, 1000000, -2147483647};
    for (int count : counts) {
        frame.in.objectNum = count;
        frame.in.odInfoValid = 1;
        EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0) << count;
    }
    frame.in.width = -320;
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
    TKParamOut refused = MarkedOutput();
    EXPECT_EQ(ProcessVoTrackingAlgo(nullptr, &refused), -1);
    EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, nullptr), -1);
}

TEST_F(HostSessionTest, HostileTouchesAndFrameSizesDoNotCrash)
{
    Start({{"algoEnable", "1"}, {"touchTracking", "1"}, {"motionTracking", "1"}});
    // The touches cover overflow and clipping. INT_MAX - 1 plus a width of INT_MAX does not fit an
    // int; {-50, -50, 60, 60} leaves 10 x 10 pixels inside the frame and {300, 220, 60, 60} leaves
    // 20 x 20. In the odd-sized 641 x 481 frame the box ends exactly at the corner, as 600 + 41 =
    // 641 and 440 + 41 = 481.
    struct Case {
        int width;
        int height;
        TKRect touch;
    };
    // Each frame buffer is exactly width * height * 3 / 2 bytes, so the
    // sanitizer build sees any read past it.
    const Case cases[] = {
        {320, 240, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}},
        {320, 240, {-1000000, -1000000, 2000000, 10}},
        {320, 240, {-50, -50, 60, 60}},
        {320, 240, {300, 220, 60, 60}},
        {320, 240, {0, 0, 320, 240}},
        {641, 481, {600, 440, 41, 41}},
        {1, 1, {0, 0, 1, 1}},
        {2, 2, {0, 0, 2, 2}},
        {7, 3, {1, 1, 5, 2}},
    };
    int touchId = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " touch " + std::to_string(c.touch.x) +
                     "," + std::to_string(c.touch.y));
        HostFrame frame(c.width, c.height);
        // Every case gets an id not used before in this test, so its touch can't be mistaken for a
        // repeat of the previous one.
        frame.in.touchId = touchId++;
        frame.in.touchRect = c.touch;
        TKParamOut out = MarkedOutput();
        // The same touch is sent on four frames, so that the work on the frames after the first is
        // exercised too. Only the return value is checked, not the box reported.
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
        }
    }
    // A negative size is refused before any state sees it, so the touch is not tracked.
    HostFrame negative(320, 240);
    negative.in.width = -320;
    negative.in.touchId = touchId++;
    // This box lies well inside a 320 x 240 frame, which leaves the negative width as the reason
    // for the refusal.
    negative.in.touchRect = {10, 10, 50, 50};
    TKParamOut out = MarkedOutput();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ProcessVoTrackingAlgo(&negative.in, &out), -1);
    }
    // The comparison covers the whole record, so a refused call may not write even a cleared type
    // or confidence.
    EXPECT_TRUE(SameBytes(out, MarkedOutput()));
}

} // namespace
