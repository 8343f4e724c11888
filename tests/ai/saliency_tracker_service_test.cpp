// The saliency tracker on the inference service: loading its model, the
// shared instance, and following a region with the default model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "ai/saliency_tracker.h"
#include "ai/saliency_tracker_test_access.h"
#include "device_dir.h"
#include "inference/ai_model_manager_proxy.h"
#include "support/log_capture.h"
#include "support/model_files.h"
#include "support/nv21_frame.h"
#include "support/test_dir.h"

using Platform::LogLevel;
using TestSupport::LogCapture;

namespace Tracking {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSide = 72;

// Bounds the value to 0..255 before the cast, because converting an out-of-range double to uint8_t
// is undefined in C++. The fraction is cut off, not rounded: 105.9 becomes 105.
uint8_t Clamp(double value)
{
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

// A colourful textured square at (ox, oy) on a dull background.
TestSupport::Nv21Frame RegionFrame(int ox, int oy, int width = kWidth, int height = kHeight)
{
    // Half-open on both axes: with ox = 200 the square covers columns 200 to 271, exactly kSide of
    // them.
    auto inside = [=](int x, int y) { return x >= ox && x < ox + kSide && y >= oy && y < oy + kSide; };
    // The square's pattern is computed from its own corner and moves with it, while the background
    // depends on absolute coordinates and stays put. Between frames only the region changes its
    // place.
    auto luma = [=](int x, int y) {
        return inside(x, y) ? Clamp(128 + 70 * std::sin((x - ox) * 0.35 + std::sin((y - oy) * 0.2)))
                            : Clamp(105 + 10 * std::sin(x * 0.013) + 10 * std::cos(y * 0.017));
    };
    // Chroma has half the luma resolution in NV21, so sample (cx, cy) is tested at luma pixel (2
    // cx, 2 cy). V varies along x and U along y, which gives the square colour texture in both
    // directions against a nearly grey background.
    auto v = [=](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128 + 60 * std::sin((2 * cx - ox) * 0.2)) : static_cast<uint8_t>(126);
    };
    auto u = [=](int cx, int cy) {
        return inside(2 * cx, 2 * cy) ? Clamp(128 + 60 * std::cos((2 * cy - oy) * 0.2)) : static_cast<uint8_t>(130);
    };
    return TestSupport::Nv21Frame(width, height, luma, v, u);
}

// Stores the pointer from Data() and copies no pixels, so the frame must outlive the use of the
// input. The non-const reference keeps a temporary frame from being passed.
TrackerInput Input(TestSupport::Nv21Frame &frame)
{
    TrackerInput input;
    input.width = frame.Width();
    input.height = frame.Height();
    input.imageData = frame.Data();
    return input;
}

class SaliencyTrackerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (AiModelManagerProxy::GetInstance() == nullptr) {
            GTEST_SKIP() << "no inference service in this build";
        }
        // The reference count outlives a single test: a body that leaves through a failed ASSERT
        // before DestroyInstance is noticed here, at the start of the next test, instead of
        // distorting its counts.
        ASSERT_EQ(SaliencyTracker::InstanceRefCount(), 0) << "another test kept a reference";
    }
    void TearDown() override { Platform::SetDeviceDir(nullptr); }

    // Reports false and leaves the device directory alone when the model file is absent. The skip
    // is left to the caller because GTEST_SKIP returns only from the function it stands in.
    bool UseDefaultModel()
    {
        if (!fs::exists(TestSupport::DeviceDirWithModels() + "/fear_aipp.omc")) {
            return false;
        }
        Platform::SetDeviceDir(TestSupport::DeviceDirWithModels().c_str());
        return true;
    }
};

TEST_F(SaliencyTrackerServiceTest, AModelThatCannotBeLoadedGivesNoInstance)
{
    struct Case {
        const char *name;
        const char *modelCopiedAsSaliencyModel; // null: no file
    };
    const Case cases[] = {{"no model file", nullptr}, {"a model of other shapes", "SiamDW_198.om"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // c refers into cases, so the pointer difference is its index: the cases get directories 0
        // and 1, and the copied model cannot turn up in the case that must have none.
        std::string dir = CurrentTestDir() + "/" + std::to_string(&c - cases);
        fs::create_directories(dir);
        if (c.modelCopiedAsSaliencyModel != nullptr) {
            fs::copy_file(TestSupport::ModelPath(c.modelCopiedAsSaliencyModel), dir + "/fear_aipp.omc",
                          fs::copy_options::overwrite_existing);
        }
        Platform::SetDeviceDir(dir.c_str());
        LogCapture log;
        EXPECT_EQ(SaliencyTracker::GetInstance(), nullptr);
        // A failed load takes no reference, so this test has nothing to destroy.
        EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 0);
        EXPECT_TRUE(log.ContainsSubstring("Create ModelManager_loadFromModelDescriptions failed! ret="));
    }
}

TEST_F(SaliencyTrackerServiceTest, ReferencesShareOneInstance)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *first = SaliencyTracker::GetInstance();
    ASSERT_NE(first, nullptr);
    // A further call adds a reference even though the instance already exists, so two calls need
    // two DestroyInstance calls.
    EXPECT_EQ(SaliencyTracker::GetInstance(), first);
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 2);
    SaliencyTracker::DestroyInstance();
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 1);
    SaliencyTracker::DestroyInstance();
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 0);
    SaliencyTracker::DestroyInstance(); // one too many: nothing happens
    EXPECT_EQ(SaliencyTracker::InstanceRefCount(), 0);
}

TEST_F(SaliencyTrackerServiceTest, FollowsARegionWithTheDefaultModel)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *tracker = SaliencyTracker::GetInstance();
    ASSERT_NE(tracker, nullptr);
    int ox = 200;
    int oy = 150;
    TestSupport::Nv21Frame first = RegionFrame(ox, oy);
    TKRect box = {ox, oy, kSide, kSide};
    EXPECT_FLOAT_EQ(tracker->Init(Input(first), box), 3.1F);
    // Forty steps of 4 take ox from 200 to 360, so the square ends at column 431, well inside the
    // frame. The vertical step runs 0, 1, -1, which keeps oy at 150 or 151.
    for (int i = 1; i <= 40; ++i) {
        ox += 4;
        oy += (i % 3) - 1;
        TestSupport::Nv21Frame frame = RegionFrame(ox, oy);
        float score = tracker->Update(Input(frame), box);
        ASSERT_GT(score, 3.0F) << "frame " << i;
        EXPECT_FLOAT_EQ(score, tracker->Box().score);
        // Distance between the two centres; dividing by 2.0 keeps half pixels. The limit of 8 is
        // two of the 4-pixel steps, so a box that stopped following would soon exceed it.
        double error =
            std::hypot(box.x + box.width / 2.0 - (ox + kSide / 2.0), box.y + box.height / 2.0 - (oy + kSide / 2.0));
        EXPECT_LE(error, 8.0) << "frame " << i << " box " << box.x << "," << box.y << " " << box.width << "x"
                              << box.height;
    }
    // A frame without anything like the region: no cell above the threshold.
    TestSupport::Nv21Frame blank = TestSupport::Nv21Frame::Uniform(kWidth, kHeight, 110, 128, 128);
    LogCapture log;
    EXPECT_EQ(tracker->Update(Input(blank), box), 0.0F);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(tracker->Box().score, 0.0F);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "no tracking result! maxRow -1"));
    SaliencyTracker::DestroyInstance();
}

TEST_F(SaliencyTrackerServiceTest, TheLargestFrameIsAccepted)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *tracker = SaliencyTracker::GetInstance();
    ASSERT_NE(tracker, nullptr);
    TestSupport::Nv21Frame frame = RegionFrame(600, 600, 768, 768);
    TKRect box = {600, 600, kSide, kSide};
    LogCapture log;
    EXPECT_FLOAT_EQ(tracker->Init(Input(frame), box), 3.1F);
    EXPECT_GT(tracker->Update(Input(frame), box), 3.0F);
    EXPECT_FALSE(log.ContainsSubstring("memcopy")) << "a 768 x 768 frame fills the buffers exactly";
    SaliencyTracker::DestroyInstance();
}

// Host boxes of any value: the blocks they give are refused by the service
// or cropped inside the frame, never read or written past a buffer.
TEST_F(SaliencyTrackerServiceTest, HostileBoxesNeverBreakTheRun)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *tracker = SaliencyTracker::GetInstance();
    ASSERT_NE(tracker, nullptr);
    struct Case {
        TKRect box;
        bool onFrame; // Init takes only a box that covers part of the frame
    };
    const Case cases[] = {
        {{100, 100, -40, 30}, false},
        {{-5000, -5000, 10, 10}, false},
        {{630, 470, 200, 200}, true},
        {{0, 0, 1, 1}, false}, // its template crop holds no pixel pair
        {{INT32_MAX, INT32_MAX, 5, 5}, false},
        {{INT32_MIN, 0, INT32_MAX, INT32_MAX}, false},
        {{0, 0, kWidth * 4, kHeight * 4}, true},
    };
    TestSupport::Nv21Frame frame = RegionFrame(200, 150);
    LogCapture log;
    for (const Case &c : cases) {
        const TKRect &start = c.box;
        SCOPED_TRACE(std::to_string(start.x) + "," + std::to_string(start.y) + " " + std::to_string(start.width) + "x" +
                     std::to_string(start.height));
        TKRect box = start;
        EXPECT_FLOAT_EQ(tracker->Init(Input(frame), box), c.onFrame ? 3.1F : 0.0F);
        for (int i = 0; i < 3; ++i) {
            float score = tracker->Update(Input(frame), box);
            EXPECT_TRUE(score == 0.0F || score > 3.0F) << score;
            if (score > 3.0F) {
                EXPECT_GE(box.x, 0);
                EXPECT_GE(box.y, 0);
                EXPECT_LE(box.x + box.width, kWidth + 1);
                EXPECT_LE(box.y + box.height, kHeight + 1);
            }
        }
    }
    SaliencyTracker::DestroyInstance();
}

// A service buffer that is gone or too small for the frame: the copy fails,
// and the call with it, instead of running on what the buffer held before.
TEST_F(SaliencyTrackerServiceTest, FailedCopiesFailTheCall)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *tracker = SaliencyTracker::GetInstance();
    ASSERT_NE(tracker, nullptr);
    AiModelManagerProxy *proxy = AiModelManagerProxy::GetInstance();
    ZEPH_TensorBuffer *small = proxy->ZEPH_ImageBuffer_create(1, 64, 64, 0);
    ASSERT_NE(small, nullptr);
    TestSupport::Nv21Frame frame = RegionFrame(200, 150);
    const TKRect start = {200, 150, kSide, kSide};

    struct Case {
        const char *name;
        bool templateBuffer; // else the current frame's
        ZEPH_TensorBuffer *replacement;
    };
    const Case cases[] = {{"template buffer gone", true, nullptr},
                          {"template buffer too small", true, small},
                          {"current buffer gone", false, nullptr},
                          {"current buffer too small", false, small}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKRect box = start;
        ASSERT_FLOAT_EQ(tracker->Init(Input(frame), box), 3.1F);
        ASSERT_GT(tracker->Update(Input(frame), box), 3.0F);
        ZEPH_TensorBuffer *&buffer = c.templateBuffer ? SaliencyTrackerTestAccess::TemplateImage(*tracker)
                                                      : SaliencyTrackerTestAccess::CurrentImage(*tracker);
        ZEPH_TensorBuffer *kept = buffer;
        buffer = c.replacement;
        LogCapture log;
        box = start;
        const TKRect before = box;
        if (c.templateBuffer) {
            EXPECT_EQ(tracker->Init(Input(frame), box), 0.0F);
            EXPECT_EQ(tracker->Init(Input(frame), box), 0.0F);
            EXPECT_EQ(log.CountStartingWith("Init("), 1u) << "once for the run of failed copies";
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tracker->Update(Input(frame), box), 0.0F);
        }
        EXPECT_EQ(box.x, before.x);
        EXPECT_EQ(box.width, before.width);
        EXPECT_FALSE(log.ContainsSubstring("aippmodel")) << "the model is not run on a stale buffer";
        if (c.templateBuffer) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Tracker not inited.")) << "the old template may be overwritten";
        } else {
            EXPECT_EQ(log.CountStartingWith("Update("), 1u);
        }
        buffer = kept;
    }
    proxy->ZEPH_TensorBuffer_destroy(small);
    SaliencyTracker::DestroyInstance();
}

TEST_F(SaliencyTrackerServiceTest, ARunTheServiceRefusesIsToldOnceAndFindsNothing)
{
    if (!UseDefaultModel()) {
        GTEST_SKIP() << "no saliency model";
    }
    SaliencyTracker *tracker = SaliencyTracker::GetInstance();
    ASSERT_NE(tracker, nullptr);
    TestSupport::Nv21Frame frame = RegionFrame(200, 150);
    TKRect box = {200, 150, kSide, kSide};
    ASSERT_FLOAT_EQ(tracker->Init(Input(frame), box), 3.1F);
    ZEPH_ModelManager *&manager = SaliencyTrackerTestAccess::ModelManager(*tracker);
    ZEPH_ModelManager *kept = manager;
    manager = nullptr; // a handle the service does not know
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tracker->Update(Input(frame), box), 0.0F);
    }
    EXPECT_EQ(log.CountStartingWith("aippmodel run failed, ret = "), 1u);
    manager = kept;
    EXPECT_GT(tracker->Update(Input(frame), box), 3.0F);
    EXPECT_TRUE(log.Contains(LogLevel::Warn, "aippmodel runs again after 5 failed runs"));
    SaliencyTracker::DestroyInstance();
}

} // namespace
} // namespace Tracking
