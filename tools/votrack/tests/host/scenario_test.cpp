/*
 * Checks the scenario that drives a replay, from JSON text or touch options to the inputs of a
 * given frame. A Scenario holds the switches, defaults and per-frame changes; a ScenarioCursor
 * walks over them in frame order and returns the HostInputs in force, so a value stays until a
 * later change. Touches are numbered along the way, and the cursor is asked for frames in rising
 * order. The other tests cover refusals, where the message must name the file and the place in it.
 */
#include "common/error.h"
#include "host/scenario.h"

#include <gtest/gtest.h>

#include <string>

using namespace votrack;

namespace {

bool SameRect(const TKRect &a, const TKRect &b)
{
    // Compares all four fields and gives one bool, so a mismatch is reported as a whole and not
    // per field.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(ScenarioTest, ChangesAreStickyAndTouchesTakeNewIds)
{
    Scenario s = Scenario::FromJson(R"({
        "config": {"aiTracking": 1},
        "defaults": {"szRoiConfidence": 0.5},
        "frames": [
            {"frame": 3, "touch": [10, 20, 30, 40], "zoomRatio": 2},
            {"frame": 5, "motionRect": [1, 2, 3, 4], "touchTrackingOn": 0},
            {"frame": 7, "touch": [50, 60, 70, 80]},
            {"frame": 8, "objects": [{"rect": [1, 1, 5, 5], "score": 0.75, "label": 21}], "odInfoValid": 1},
            {"frame": 9, "objects": [], "objectNum": 12}
        ]})",
                                    "s.json");
    EXPECT_EQ(s.Config().at("aiTracking"), 1);
    // Frames 3 and 7 carry a touch; the other entries change other inputs and must not appear
    // here.
    EXPECT_EQ(s.TouchFrames(), (std::vector<int>{3, 7}));

    ScenarioCursor cursor(s);
    HostInputs f1 = cursor.At(1);
    // Id 0 means that no touch has happened yet; the first one takes id 1.
    EXPECT_EQ(f1.touchId, 0);
    EXPECT_EQ(f1.touchTrackingOn, 1); // host defaults
    EXPECT_FLOAT_EQ(f1.zoomRatio, 1.0f);
    EXPECT_FLOAT_EQ(f1.szRoiConfidence, 0.5f); // from "defaults"

    // Frame 4 has no entry of its own and shows what frame 3 left behind.
    HostInputs f4 = cursor.At(4);
    EXPECT_EQ(f4.touchId, 1);
    EXPECT_TRUE(SameRect(f4.touchRect, TKRect{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(f4.zoomRatio, 2.0f);

    HostInputs f6 = cursor.At(6);
    EXPECT_EQ(f6.touchId, 1); // same touch, kept by the host
    EXPECT_EQ(f6.touchTrackingOn, 0);
    EXPECT_TRUE(SameRect(f6.motionRect, TKRect{1, 2, 3, 4}));

    HostInputs f8 = cursor.At(8);
    // The new id, and not the box, marks a new touch: frame 7 raises it from 1 to 2, and frame 8
    // keeps it.
    EXPECT_EQ(f8.touchId, 2);
    EXPECT_TRUE(SameRect(f8.touchRect, TKRect{50, 60, 70, 80}));
    ASSERT_EQ(f8.objects.size(), 1u);
    EXPECT_EQ(f8.objects[0].label, 21);
    EXPECT_FLOAT_EQ(f8.objects[0].score, 0.75f);
    // The count stays unset until a scenario states one, although the list already holds an
    // object.
    EXPECT_FALSE(f8.objectNum.has_value());
    EXPECT_EQ(f8.odInfoValid, 1);

    // An empty list at frame 9 replaces the object of frame 8. objectNum is passed on as written,
    // so a scenario can claim 12 objects with none in the list.
    HostInputs f20 = cursor.At(20);
    EXPECT_TRUE(f20.objects.empty());
    EXPECT_EQ(f20.objectNum.value_or(-1), 12);
}

TEST(ScenarioTest, SkippedFramesStillApplyTheirChanges)
{
    Scenario s =
        Scenario::FromJson(R"({"frames": [{"frame": 2, "zoomRatio": 3}, {"frame": 4, "touch": [1,1,2,2]}]})", "s.json");
    ScenarioCursor cursor(s);
    // The cursor jumps straight to frame 10, yet the changes of frames 2 and 4 must both be
    // applied on the way, including the numbering of the touch.
    HostInputs f10 = cursor.At(10);
    EXPECT_FLOAT_EQ(f10.zoomRatio, 3.0f);
    EXPECT_EQ(f10.touchId, 1);
}

TEST(ScenarioTest, TouchOptionsAddToTheScenario)
{
    Scenario s;
    s.AddTouchOption("12:5,6,7,8");
    s.AddTouchOption("3:-4,0,1,1"); // a box may start outside the frame
    // The options were added as 12, then 3, but the touches are kept by frame. Ids follow that
    // order too, so frame 3 gets id 1 and frame 12 gets id 2.
    EXPECT_EQ(s.TouchFrames(), (std::vector<int>{3, 12}));
    ScenarioCursor cursor(s);
    EXPECT_EQ(cursor.At(3).touchId, 1);
    EXPECT_EQ(cursor.At(12).touchId, 2);
    // Asking for frame 12 again must still give its box; a cursor may be asked twice for the frame
    // it stands on.
    EXPECT_TRUE(SameRect(cursor.At(12).touchRect, TKRect{5, 6, 7, 8}));

    // Frame and box are joined by a colon, frames start at 1, and the box needs exactly four whole
    // numbers with a size above 0. The list breaks these rules one at a time.
    const char *const bad[] = {"12",           "12:5,6,7",    "0:5,6,7,8", "x:5,6,7,8",  "12:5,6,0,8",
                               "12:5,6,7,8,9", "12:5,6,7,8x", ":5,6,7,8",  "12:5;6;7;8", "12:3, 4 ,a,5"};
    for (const char *option : bad) {
        // A fresh scenario per option keeps a refusal from being caused by a touch that is already
        // on frame 12.
        Scenario t;
        EXPECT_THROW(t.AddTouchOption(option), UsageError) << option;
    }
    EXPECT_THROW(s.AddTouchOption("12:1,1,1,1"), UsageError); // second touch on frame 12
}

// A malformed scenario and a piece of the message it must give; the rest of the wording is free.
struct BadJson {
    const char *text;
    const char *expected;
};

TEST(ScenarioTest, MalformedScenariosNameFileAndPlace)
{
    // Several cases sit just past a limit: frame 0 when numbering starts at 1, eleven objects when
    // ten are allowed, and a frame number of 99999999999, which is above the 2147483647 a 32-bit
    // int can hold.
    const BadJson cases[] = {
        {"{\"frames\": [", "s.json: parse error"},
        {"[1, 2]", "s.json: top level"},
        {R"({"frame": []})", "unknown key 'frame'"},
        {R"({"frames": {}})", "s.json: frames"},
        {R"({"frames": [{"touch": [1,2,3,4]}]})", "frames[0]: expected an object with \"frame\""},
        {R"({"frames": [{"frame": 0}]})", "frames[0].frame: frames are numbered from 1"},
        {R"({"frames": [{"frame": 1.5}]})", "frames[0].frame: expected an integer"},
        {R"({"frames": [{"frame": 1, "touch": [1,2,3]}]})", "frames[0].touch: expected [x, y, width, height]"},
        {R"({"frames": [{"frame": 1, "touch": [1,2,0,3]}]})", "frames[0].touch: width and height"},
        {R"({"frames": [{"frame": 1, "zoom": 2}]})", "frames[0]: unknown key 'zoom'"},
        {R"({"frames": [{"frame": 1, "zoomRatio": "2"}]})", "frames[0].zoomRatio: expected a number"},
        {R"({"frames": [{"frame": 1, "touch": [1,1,1,1]}, {"frame": 1, "touch": [2,2,2,2]}]})",
         "a second touch at frame 1"},
        {R"({"defaults": {"touch": [1,1,1,1]}})", "defaults: unknown key 'touch'"},
        {R"({"config": {"algoEnabled": 1}})", "unknown switch 'algoEnabled'"},
        {R"({"frames": [{"frame": 1, "objects": [{"score": 1}]}]})", "frames[0].objects[0]: missing \"rect\""},
        {R"({"frames": [{"frame": 1, "objects": [{"rect": [0,0,1,1], "colour": 1}]}]})", "unknown key 'colour'"},
        {R"({"frames": [{"frame": 1, "objects": [{"rect":[0,0,1,1]},{"rect":[0,0,1,1]},{"rect":[0,0,1,1]},
            {"rect":[0,0,1,1]},{"rect":[0,0,1,1]},{"rect":[0,0,1,1]},{"rect":[0,0,1,1]},{"rect":[0,0,1,1]},
            {"rect":[0,0,1,1]},{"rect":[0,0,1,1]},{"rect":[0,0,1,1]}]}]})",
         "at most 10 objects"},
        {R"({"frames": [{"frame": 99999999999}]})", "integer out of range"},
    };
    for (const BadJson &c : cases) {
        try {
            Scenario::FromJson(c.text, "s.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error &e) {
            std::string message = e.what();
            // rfind with position 0 can match at the very start alone, so this is a prefix test:
            // the file name has to lead the message.
            EXPECT_EQ(message.rfind("s.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            // The message must stay on one line, also when it passes on a JSON parse error.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(ScenarioTest, MissingFileIsNamed)
{
    try {
        Scenario::FromFile("/nonexistent/s.json");
        ADD_FAILURE();
    } catch (const Error &e) {
        // The path has to be in the message, so that the user can tell which file was not opened.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/s.json"), std::string::npos);
    }
}

} // namespace
