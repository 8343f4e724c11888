#include "ai/ai_vo_tracker.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "support/log_capture.h"
#include "support/model_files.h"
#include "support/nv21_frame.h"
#include "support/test_dir.h"
#include "support/vo_tracker_test_frames.h"

// The host stand-in of the inference service logs through its own copy of the
// log; present only in builds that link the stand-in.
extern "C" __attribute__((weak)) void VoInferenceStandinSetLogSink(Platform::LogSink sink, void *user);

namespace {

using TestSupport::LogCapture;
using TestSupport::Nv21Frame;
using Tracking::AiVoTracker;
using Tracking::TrackerInput;

// A block-textured, coloured object over finer, duller ground.
Nv21Frame SceneFrame(int width, int height, const TKRect &object)
{
    // The right and bottom edges are exclusive: an object 48 wide at x = 60 covers columns 60 to
    // 107.
    auto inside = [object](int x, int y) {
        return x >= object.x && x < object.x + object.width && y >= object.y && y < object.y + object.height;
    };
    // Chroma has half the resolution of luma in each direction, so its coordinates are doubled
    // before they are compared with the object.
    return Nv21Frame(
        width, height,
        [=](int x, int y) {
            // Object luma runs from 30 to 229 in blocks of 6 pixels, ground luma from 100 to 129
            // in blocks of 3. The object pattern is computed from its own corner and so moves with
            // it, while the ground stays still.
            return static_cast<uint8_t>(
                inside(x, y) ? 30 + TrackerTestFrames::Hash((x - object.x) / 6, (y - object.y) / 6, 1) % 200U
                             : 100 + TrackerTestFrames::Hash(x / 3, y / 3, 2) % 30U);
        },
        [=](int cx, int cy) { return static_cast<uint8_t>(inside(2 * cx, 2 * cy) ? 180 : 128); },
        [=](int cx, int cy) { return static_cast<uint8_t>(inside(2 * cx, 2 * cy) ? 90 : 128); });
}

// The result points into the frame's pixels and does not own them, so the frame has to outlive
// every use of the input.
TrackerInput Input(Nv21Frame &frame, int angle = 0)
{
    TrackerInput input;
    input.width = frame.Width();
    input.height = frame.Height();
    input.imageData = frame.Data();
    input.rotateAngle = angle;
    return input;
}

// Distance between box centres in pixels. Halves are kept in double: at equal x, widths of 48 and
// 45 put the centres 1.5 apart. A wrong size around the right centre goes unnoticed here, which is
// why Follow measures the overlap too.
double CentreError(const TKRect &a, const TKRect &b)
{
    const double dx = (a.x + 0.5 * a.width) - (b.x + 0.5 * b.width);
    const double dy = (a.y + 0.5 * a.height) - (b.y + 0.5 * b.height);
    return std::sqrt(dx * dx + dy * dy);
}

// Shared area over joint area, from 0 to 1 for boxes with a size. Two 48 x 40 boxes 4 pixels apart
// in x share 44 x 40 = 1760 of 3840 - 1760 = 2080, about 0.85.
double Iou(const TKRect &a, const TKRect &b)
{
    const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides are tested because boxes apart in x and in y give two negative numbers, whose
    // product would look like an overlap.
    const double inter = w > 0 && h > 0 ? static_cast<double>(w) * h : 0.0;
    return inter / (static_cast<double>(a.width) * a.height + static_cast<double>(b.width) * b.height - inter);
}

const TKRect kStart = {60, 50, 48, 40};

// The tracker on the models of one folder, given back at the end.
class AiVoTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (AiModelManagerProxy::GetInstance() == nullptr) {
            GTEST_SKIP() << "the inference service is unavailable in this build";
        }
    }

    void TearDown() override
    {
        // The count may be above one, or zero after a skip or a failed creation. Emptying it makes
        // the next test build its instance from its own model folder.
        while (AiVoTracker::InstanceRefCount() > 0) {
            AiVoTracker::DestroyInstance();
        }
        Platform::SetDeviceDir(nullptr);
    }

    // Each call adds a reference. The folder must be set first, as the call that creates the
    // instance loads the models from it.
    static AiVoTracker *Take(const std::string &modelDir)
    {
        Platform::SetDeviceDir(modelDir.c_str());
        return AiVoTracker::GetInstance();
    }

    struct Run {
        double worstError = 0.0;
        double meanIou = 0.0;
        float lastScore = 0.0F;
    };

    // Follows an object of 48 x 40 moving about 3 pixels a frame to the right
    // and down over 40 frames of 320 x 240.
    static Run Follow(AiVoTracker &tracker, int angle)
    {
        Run run;
        TKRect truth = kStart;
        Nv21Frame first = SceneFrame(320, 240, truth);
        // The box starts on the object and afterwards holds only what the tracker wrote. The true
        // position is never fed back, so errors can build up over the run as they would in use.
        TKRect box = truth;
        EXPECT_EQ(tracker.Init(Input(first, angle), box), 1.0F);
        const int frames = 40;
        for (int i = 1; i <= frames; ++i) {
            // The sine makes the horizontal speed swing between about 1 and 7 pixels a frame. At i
            // = 40 the object is at x = 60 + 160 + 5 = 225, y = 130, so with its 48 x 40 size it
            // stays inside the frame.
            truth.x = 60 + 4 * i - static_cast<int>(10 * std::sin(i * 0.3));
            truth.y = 50 + 2 * i;
            Nv21Frame frame = SceneFrame(320, 240, truth);
            run.lastScore = tracker.Update(Input(frame, angle), box);
            // The true box is in coordinates of the unrotated frame at every angle, so the tracker
            // has to turn its result back before returning it.
            run.worstError = std::max(run.worstError, CentreError(box, truth));
            run.meanIou += Iou(box, truth) / frames;
        }
        return run;
    }
};

TEST_F(AiVoTrackerTest, SharedInstanceIsCountedAndRecreated)
{
    AiVoTracker *first = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(first, nullptr);
    // While a reference is held, taking the instance again returns the same object and only raises
    // the count.
    EXPECT_EQ(Take(TestSupport::DeviceDirWithModels()), first);
    EXPECT_EQ(AiVoTracker::InstanceRefCount(), 2);
    AiVoTracker::DestroyInstance();
    EXPECT_EQ(AiVoTracker::InstanceRefCount(), 1);
    AiVoTracker::DestroyInstance();
    EXPECT_EQ(AiVoTracker::InstanceRefCount(), 0);
    AiVoTracker::DestroyInstance(); // nothing left: no effect
    EXPECT_EQ(AiVoTracker::InstanceRefCount(), 0);
    EXPECT_NE(Take(TestSupport::DeviceDirWithModels()), nullptr);
}

TEST_F(AiVoTrackerTest, FramesLargerThan768AreRefused)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    struct Case {
        int width, height;
        bool accepted;
    };
    const Case cases[] = {{768, 768, true}, {769, 100, false}, {100, 770, false}};
    for (const Case &c : cases) {
        Nv21Frame frame = SceneFrame(c.width, c.height, TKRect{40, 30, 48, 40});
        const std::string message = "input yuv width = " + std::to_string(c.width) +
                                    ", height = " + std::to_string(c.height) +
                                    ", larger than the maximum preset width and height";
        TKRect box = {40, 30, 48, 40};
        LogCapture log;
        EXPECT_EQ(tracker->Init(Input(frame), box), c.accepted ? 1.0F : 0.0F) << c.width << "x" << c.height;
        for (int i = 0; i < 20; ++i) {
            const float score = tracker->Update(Input(frame), box);
            EXPECT_EQ(score > 0.0F, c.accepted) << c.width << "x" << c.height;
        }
        if (c.accepted) {
            EXPECT_FALSE(log.ContainsSubstring("larger than the maximum"));
        } else {
            EXPECT_EQ(log.Count(Platform::LogLevel::Error, message), 1u)
                << "once for the run of " << c.width << "x" << c.height << " frames";
            EXPECT_EQ(box.x, 40);
            EXPECT_EQ(box.width, 48);
        }
    }
}

TEST_F(AiVoTrackerTest, AnglesOtherThanQuarterTurnsAreRefused)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    Nv21Frame frame = SceneFrame(320, 240, kStart);
    TKRect box = kStart;
    LogCapture log;
    EXPECT_EQ(tracker->Init(Input(frame, 45), box), 0.0F);
    EXPECT_EQ(tracker->Update(Input(frame, -90), box), 0.0F);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(tracker->Update(Input(frame, 45), box), 0.0F);
    }
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "input rotate angle = 45, not a multiple of 90 degrees"), 2u)
        << "once for each run of one angle";
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "input rotate angle = -90, not a multiple of 90 degrees"), 1u);
    EXPECT_EQ(box.x, 60);
}

TEST_F(AiVoTrackerTest, BoxesWithoutSizeAreRefusedAndTheTemplateKept)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    Nv21Frame frame = SceneFrame(320, 240, kStart);
    TKRect expected = kStart;
    ASSERT_EQ(tracker->Init(Input(frame), expected), 1.0F);
    // Reference result of one good Init and one Update. Each refused box below must lead to
    // exactly the same score and box.
    const float expectedScore = tracker->Update(Input(frame), expected);

    const TKRect refused[] = {{60, 50, 0, 0}, {60, 50, -40, 30}, {60, 50, 40, -30}, {60, 50, INT_MIN, INT_MIN}};
    for (const TKRect &r : refused) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        TKRect box = kStart;
        // A fresh good Init in each round undoes what the previous Update may have changed in the
        // tracker, so the rounds do not depend on each other.
        ASSERT_EQ(tracker->Init(Input(frame), box), 1.0F);
        TKRect bad = r;
        LogCapture log;
        EXPECT_EQ(tracker->Init(Input(frame), bad), 0.0F);
        EXPECT_TRUE(log.Contains(Platform::LogLevel::Error, "AiVoTracker::Init, invalid box[60, 50, " +
                                                                std::to_string(r.width) + ", " +
                                                                std::to_string(r.height) + "]"));
        // The template of the last good Init is the one searched for.
        EXPECT_EQ(tracker->Update(Input(frame), box), expectedScore);
        EXPECT_EQ(box.x, expected.x);
        EXPECT_EQ(box.width, expected.width);
    }
}

TEST_F(AiVoTrackerTest, AnUpdateBeforeAnyGoodInitScoresNothing)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    ASSERT_EQ(AiVoTracker::InstanceRefCount(), 1) << "a fresh tracker, without a template";
    Nv21Frame frame = SceneFrame(320, 240, kStart);
    TKRect box = kStart;
    LogCapture log;
    EXPECT_EQ(tracker->Update(Input(frame), box), 0.0F);
    TKRect empty = {60, 50, 0, 0};
    EXPECT_EQ(tracker->Init(Input(frame), empty), 0.0F);
    EXPECT_EQ(tracker->InitThenUpdate(Input(frame), box), 0.0F);
    EXPECT_EQ(box.x, kStart.x);
    EXPECT_EQ(box.width, kStart.width);
    EXPECT_EQ(log.Count(Platform::LogLevel::Error, "Run update model failed"), 2u);
}

TEST_F(AiVoTrackerTest, InitThenUpdateOfARefusedFrameScoresNothing)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    Nv21Frame frame = SceneFrame(320, 240, kStart);
    TKRect box = kStart;
    ASSERT_EQ(tracker->Init(Input(frame), box), 1.0F);
    const float score = tracker->InitThenUpdate(Input(frame), box);
    EXPECT_GT(score, 0.0F);
    EXPECT_LE(score, 1.0F);
    Nv21Frame large = SceneFrame(800, 600, kStart);
    LogCapture log;
    const TKRect found = box;
    EXPECT_EQ(tracker->InitThenUpdate(Input(large), box), 0.0F) << "not the " << score << " of the last good one";
    EXPECT_EQ(box.x, found.x);
    // The accelerator variants are not the Siamese tracker's.
    const TKRect before = box;
    EXPECT_EQ(tracker->UpdateAiv(Input(frame), box), 0.0F);
    EXPECT_EQ(box.x, before.x);
    EXPECT_EQ(box.width, before.width);
}

TEST_F(AiVoTrackerTest, FollowsAMovingObjectAtEveryRotation)
{
    AiVoTracker *tracker = Take(TestSupport::DeviceDirWithModels());
    ASSERT_NE(tracker, nullptr);
    for (int angle : {0, 90, 180, 270}) {
        // All four angles share one tracker; the Init inside Follow is what separates the runs.
        const Run run = Follow(*tracker, angle);
        EXPECT_LT(run.worstError, 6.0) << "angle " << angle;
        // For boxes of the right size, an overlap of 0.7 is a shift of about 8 pixels along the
        // 48-pixel side. The centre is already held to 6, so this mainly limits errors in width
        // and height.
        EXPECT_GT(run.meanIou, 0.7) << "angle " << angle;
        EXPECT_GT(run.lastScore, 0.5F) << "angle " << angle;
    }
}

TEST_F(AiVoTrackerTest, ASecondConformingModelRunsThroughTheSameCode)
{
    const std::string dir = CurrentTestDir();
    std::string reason;
    if (!TestSupport::MakeModels("alt", dir, reason)) {
        GTEST_SKIP() << "cannot write the models: " << reason;
    }
    // The models must be on disk before this call, since creating the instance reads them.
    AiVoTracker *tracker = Take(dir);
    ASSERT_NE(tracker, nullptr);
    const Run run = Follow(*tracker, 0);
    EXPECT_LT(run.worstError, 6.0);
    EXPECT_GT(run.meanIou, 0.7);
}

// The service's own lines, while the object lives.
class ServiceLines {
public:
    ServiceLines()
    {
        if (VoInferenceStandinSetLogSink != nullptr) {
            // The hook takes a plain function and an untyped pointer, so the static Sink gets the
            // object back through that pointer.
            VoInferenceStandinSetLogSink(&ServiceLines::Sink, this);
        }
    }
    ~ServiceLines()
    {
        if (VoInferenceStandinSetLogSink != nullptr) {
            // Sets the sink to null instead of restoring an earlier one, so two of these objects
            // must not overlap in time. Without this the service would go on writing to a
            // destroyed object.
            VoInferenceStandinSetLogSink(nullptr, nullptr);
        }
    }
    // The service holds this object's address, and a copy destroyed early would unregister the
    // sink of the original.
    ServiceLines(const ServiceLines &) = delete;
    ServiceLines &operator=(const ServiceLines &) = delete;
    std::string Text() const { return mText; }

private:
    static void Sink(Platform::LogLevel, const char *, const char *message, void *user)
    {
        static_cast<ServiceLines *>(user)->mText += std::string(message) + "\n";
    }
    std::string mText;
};

// Create fails with the service's, the model manager's and the tracker's
// lines, and no instance is left.
void ExpectCreateFails(const std::string &dir, const std::string &serviceSays)
{
    // Both captures start before the instance is asked for, because the failure is logged during
    // creation.
    LogCapture log;
    ServiceLines service;
    Platform::SetDeviceDir(dir.c_str());
    EXPECT_EQ(AiVoTracker::GetInstance(), nullptr) << dir;
    EXPECT_EQ(AiVoTracker::InstanceRefCount(), 0);
    EXPECT_TRUE(log.ContainsSubstring("LoadModel ModelManager_loadFromModelDescriptions failed! ret=")) << dir;
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Error, "load init model failed")) << dir;
    EXPECT_TRUE(log.Contains(Platform::LogLevel::Error, "create AiTkModelManager failed!")) << dir;
    if (VoInferenceStandinSetLogSink != nullptr) {
        // The service names the file and says what is wrong with it.
        EXPECT_NE(service.Text().find("SiamDW_127.om: " + serviceSays), std::string::npos) << service.Text();
    }
}

TEST_F(AiVoTrackerTest, MissingModelsFailCreate)
{
    const std::string dir = CurrentTestDir();
    // The folder exists but holds no models, so the failure comes from reading the files.
    std::filesystem::create_directories(dir);
    ExpectCreateFails(dir, "cannot read");
}

TEST_F(AiVoTrackerTest, ModelsOfOtherShapesFailCreate)
{
    const std::string dir = CurrentTestDir();
    std::string reason;
    if (!TestSupport::MakeModels("wrong-shapes", dir, reason)) {
        GTEST_SKIP() << "cannot write the models: " << reason;
    }
    // These files can be read, so the service gets as far as their tensor shapes and gives a
    // different reason than for missing ones.
    ExpectCreateFails(dir, "not the shapes");
}

} // namespace
