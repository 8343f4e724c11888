// The shared VoTracker instance: reference counting and a fresh model after
// the last reference is returned.
#include <gtest/gtest.h>

#include "kcf/tracker/vo_tracker.h"
#include "support/vo_tracker_test_access.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using Access = Tracking::VoTrackerTestAccess;
using TrackerTestFrames::Background;
using TrackerTestFrames::Black;
using TrackerTestFrames::Input;
using TrackerTestFrames::Nv21Frame;
using TrackerTestFrames::Scene;
using Tracking::VoTracker;

// Takes two references, trains the shared object through one of them, then returns both and checks
// that the next GetInstance starts with none of that training.
TEST(VoTrackerInstanceTest, ReferencesShareOneObjectUntilTheLastIsReturned)
{
    // The exact counts below (2, 1, 0) hold only when the test starts from zero.
    ASSERT_EQ(VoTracker::InstanceRefCount(), 0) << "another test kept a reference";
    VoTracker *first = VoTracker::GetInstance();
    ASSERT_NE(first, nullptr);
    VoTracker *second = VoTracker::GetInstance();
    EXPECT_EQ(second, first);
    EXPECT_EQ(VoTracker::InstanceRefCount(), 2);

    // Leave a learnt model behind.
    Nv21Frame frame = Scene(320, 240, Background{2, 4, 128, 60});
    TKRect box = {100, 100, 40, 40};
    // Must succeed, or the zero checks on the fresh instance would prove nothing.
    ASSERT_EQ(first->Init(Input(frame, 2.5F), box), 1.0F);
    // The variants this tracker does not offer report 0 and leave the box.
    TKRect untouched = {1, 2, 3, 4};
    EXPECT_EQ(first->InitDce(Input(frame, 2.5F), untouched), 0.0F);
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(untouched.height, 4);

    VoTracker::DestroyInstance();
    EXPECT_EQ(VoTracker::InstanceRefCount(), 1);
    // The 1 comes from Init alone; the refused InitDce added no frame.
    EXPECT_EQ(Access::FrameCnt(*first), 1U) << "the object must stay alive while referenced";
    VoTracker::DestroyInstance();
    EXPECT_EQ(VoTracker::InstanceRefCount(), 0);
    // One return too many: the count must stay at 0, since at -1 the next GetInstance would bring
    // it only to 0.
    VoTracker::DestroyInstance();
    EXPECT_EQ(VoTracker::InstanceRefCount(), 0);

    // The new object may get the old address, so its state is checked and not its pointer.
    VoTracker *fresh = VoTracker::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(VoTracker::InstanceRefCount(), 1);
    EXPECT_EQ(Access::FrameCnt(*fresh), 0U);
    EXPECT_EQ(Access::ModelNorm(*fresh), 0.0F);
    const float *alpha = Access::AlphaFreq(*fresh);
    for (int i = 0; i < 2 * Access::kCells; ++i) {
        ASSERT_EQ(alpha[i], 0.0F) << "value " << i;
    }
    VoTracker::DestroyInstance();
    EXPECT_EQ(VoTracker::InstanceRefCount(), 0);
}

// Create is never called here, so each entry point must refuse with 0, where a successful Init
// gives 1.
TEST(VoTrackerInstanceTest, OperationsBeforeCreateReportZero)
{
    VoTracker tracker;
    Nv21Frame frame = Black(64, 64);
    TKRect box = {10, 10, 20, 20};
    EXPECT_EQ(tracker.Init(Input(frame, 2.5F), box), 0.0F);
    EXPECT_EQ(tracker.Update(Input(frame, 2.5F), box), 0.0F);
    EXPECT_EQ(tracker.InitThenUpdate(Input(frame, 2.5F), box), 0.0F);
    // The same box went through all three calls, so one check at the end covers them all.
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.width, 20);
    // Release is safe to repeat.
    tracker.Destroy();
    tracker.Destroy();
}

} // namespace
