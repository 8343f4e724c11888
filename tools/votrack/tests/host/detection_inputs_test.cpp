/*
 * Checks how per-frame detection settings travel from scenario JSON to the parameter block.
 * Scenario::FromJson parses the text, ScenarioCursor adds up the changes to the asked frame, and
 * WriteDetectionInputs copies the resulting DetectionInputs into a TKParamIn together with the
 * frame pointer and size. A second test feeds values that must be refused and checks that the
 * message names the place of the bad value.
 */
#include "common/error.h"
#include "host/detection_inputs.h"
#include "host/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace votrack;

namespace {

TEST(DetectionInputsTest, ScenarioFieldsAreStickyAndReachTheRecord)
{
    Scenario s = Scenario::FromJson(R"({
        "defaults": {"globalState": 1, "streamType": 2},
        "frames": [
            {"frame": 2, "smartZoomState": 1, "smartZoomRect": [10, 20, 30, 40], "useAiv": 1, "aiodBuffer": 1},
            {"frame": 4, "szRoiRect": [1, 2, 3, 4], "szRoiLabel": 21, "sceneChangeState": 1,
             "homography": [1, 0, 4, 0, 1, -2, 0, 0, 1], "odTrackingMode": 2, "normalOdOff": 1,
             "borderMarginX": 7, "borderMarginY": 8, "rotateAngle": 90},
            {"frame": 4, "smartZoomState": 2},
            {"frame": 6, "aiodBuffer": 0}
        ]})",
                                    "d.json");
    ScenarioCursor cursor(s);
    const DetectionInputs f1 = cursor.At(1).detection;
    EXPECT_EQ(f1.globalState, 1);
    EXPECT_EQ(f1.streamType, 2);
    EXPECT_EQ(f1.smartZoomState, 0);
    EXPECT_EQ(f1.homography, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1})) << "a still camera by default";

    // Frame 5 has no entry, so its state is the sum of frames 2 and 4: the rectangle and useAiv
    // come from frame 2, the label from the first entry of frame 4, and globalState from the
    // defaults.
    const DetectionInputs f5 = cursor.At(5).detection;
    EXPECT_EQ(f5.smartZoomState, 2) << "a later change of the same frame wins";
    EXPECT_EQ(f5.smartZoomRect.width, 30);
    EXPECT_EQ(f5.useAiv, 1);
    EXPECT_EQ(f5.szRoiLabel, 21);
    EXPECT_EQ(f5.sceneChangeState, 1);
    EXPECT_EQ(f5.globalState, 1);

    // An NV21 frame holds a full luma plane and half as much chroma: 64 * 48 * 3 / 2 = 4608 bytes.
    std::vector<uint8_t> frame(64 * 48 * 3 / 2);
    TKParamIn in{};
    WriteDetectionInputs(f5, frame.data(), 64, 48, in);
    EXPECT_EQ(in.smartZoomState, 2);
    EXPECT_EQ(in.smartZoomRect.y, 20);
    EXPECT_EQ(in.szRoiRect.height, 4);
    EXPECT_EQ(in.szRoiLabel, 21);
    EXPECT_EQ(in.globalState, 1);
    EXPECT_EQ(in.sceneChangeState, 1);
    // The nine numbers keep their list order. A transposed copy would put the 4 at index 6 and
    // leave 0 here.
    EXPECT_FLOAT_EQ(in.homography[2], 4.0F);
    EXPECT_FLOAT_EQ(in.homography[5], -2.0F);
    EXPECT_EQ(in.streamType, 2U);
    EXPECT_EQ(in.useAiv, 1);
    EXPECT_EQ(in.odTrackingMode, 2);
    EXPECT_EQ(in.normalOdOff, 1);
    EXPECT_EQ(in.borderMarginX, 7);
    EXPECT_EQ(in.borderMarginY, 8);
    EXPECT_EQ(in.rotateAngle, 90);
    // In the scenario aiodBuffer is a 0 or 1 flag; 1 hands over the caller's frame itself, so the
    // pointers must be equal.
    EXPECT_EQ(in.aiodBuffer, frame.data());
    EXPECT_EQ(in.aiodWidth, 64);
    EXPECT_EQ(in.aiodHeight, 48);

    // The same block is reused on purpose. Frame 6 sets aiodBuffer to 0, and the writer has to
    // clear the pointer and width left by frame 5, not just skip them.
    WriteDetectionInputs(cursor.At(6).detection, frame.data(), 64, 48, in);
    EXPECT_EQ(in.aiodBuffer, nullptr);
    EXPECT_EQ(in.aiodWidth, 0);
}

TEST(DetectionInputsTest, BadValuesNameTheirPlace)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {R"({"frames": [{"frame": 1, "useAiv": 256}]})", "frames[0].useAiv: expected 0 to 255, got 256"},
        {R"({"frames": [{"frame": 1, "streamType": -1}]})", "frames[0].streamType: expected 0 to"},
        {R"({"frames": [{"frame": 1, "aiodBuffer": 2}]})", "frames[0].aiodBuffer: expected 0 to 1"},
        {R"({"frames": [{"frame": 1, "globalState": 1.5}]})", "frames[0].globalState: expected an integer"},
        {R"({"frames": [{"frame": 1, "szRoiRect": [1, 2, 3]}]})", "frames[0].szRoiRect: expected [x, y"},
        {R"({"frames": [{"frame": 1, "homography": [1, 0, 0, 0, 1, 0, 0, 0]}]})",
         "frames[0].homography: expected 9 numbers"},
        {R"({"frames": [{"frame": 1, "homography": [1, 0, 0, 0, 1, 0, 0, 0, "1"]}]})",
         "frames[0].homography[8]: expected a number"},
        {R"({"defaults": {"smartZoom": 1}})", "smartZoomState, szRoiLabel"},
    };
    for (const auto &c : cases) {
        try {
            Scenario::FromJson(c.text, "d.json");
            // Reached when the parser took a bad value. ADD_FAILURE does not leave the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
