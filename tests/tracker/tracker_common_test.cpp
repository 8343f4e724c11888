/*
 * Checks the tracker base class defaults, the sharing of the accelerator handle between input
 * copies, and the reference-counted holder that creates and deletes a tracker. A stub tracker
 * counts its own life cycle calls in static members, so a test can still read them after the
 * holder has deleted the object. Tests that compare counts therefore reset them first.
 */
#include <gtest/gtest.h>

#include "tracker/tracker_common.h"
#include "tracker/tracker_singleton.h"

namespace Tracking {
namespace {

class CountingTracker : public TrackerBase {
public:
    CountingTracker() { ++constructed; }
    ~CountingTracker() override { ++deleted; }
    // A failing Create returns before the comma expression runs, so created counts successes only.
    int Create() override { return failCreate ? -1 : (++created, 0); }
    void Destroy() override { ++destroyed; }
    float Init(TrackerInput, TKRect &) override { return 1.0F; }
    float InitThenUpdate(TrackerInput, TKRect &) override { return 1.0F; }
    float Update(TrackerInput, TKRect &) override { return 1.0F; }

    static inline int constructed = 0;
    static inline int created = 0;
    static inline int destroyed = 0;
    static inline int deleted = 0;
    static inline bool failCreate = false;

    // Leaves failCreate alone, so a test that sets it has to clear it again itself.
    static void ResetCounts() { constructed = created = destroyed = deleted = 0; }
};

TEST(TrackerBaseTest, VariantsATrackerDoesNotOfferReportZeroAndLeaveTheBox)
{
    CountingTracker tracker;
    TrackerBase &base = tracker;
    TrackerInput input;
    using Variant = float (TrackerBase::*)(TrackerInput, TKRect &);
    // The stub overrides none of these six, so calling them through the base runs the default
    // bodies.
    const Variant variants[] = {&TrackerBase::InitAiv, &TrackerBase::InitThenUpdateAiv, &TrackerBase::UpdateAiv,
                                &TrackerBase::InitDce, &TrackerBase::InitThenUpdateDce, &TrackerBase::UpdateDce};
    for (Variant variant : variants) {
        TKRect box = {1, 2, 3, 4};
        EXPECT_EQ((base.*variant)(input, box), 0.0F);
        EXPECT_EQ(box.x, 1);
        EXPECT_EQ(box.y, 2);
        EXPECT_EQ(box.width, 3);
        EXPECT_EQ(box.height, 4);
    }
}

TEST(TrackerBaseTest, InputDefaultsAndCopiesShareTheAcceleratorHandle)
{
    TrackerInput input;
    EXPECT_EQ(input.padding, 1.0F);
    EXPECT_EQ(input.imageData, nullptr);
    EXPECT_EQ(input.aivContext, nullptr);
    struct NullContext : TKAivContext {
        int AivProcess(int, std::vector<AivParam> *) override { return 0; }
    };
    input.aivContext = std::make_shared<NullContext>();
    {
        TrackerInput copy = input;
        // Copying an input copies the shared pointer, not the context: the count is 2 while copy
        // lives and drops to 1 when its scope ends.
        EXPECT_EQ(input.aivContext.use_count(), 2);
    }
    EXPECT_EQ(input.aivContext.use_count(), 1);
}

TEST(TrackerSingletonTest, ReferenceCounting)
{
    CountingTracker::ResetCounts();
    TrackerSingleton<CountingTracker> singleton("failed to new g_countingTracker");
    CountingTracker *first = singleton.Acquire();
    ASSERT_NE(first, nullptr);
    // The second Acquire returns the same object and only raises the count, so two releases are
    // needed before it goes.
    EXPECT_EQ(singleton.Acquire(), first);
    EXPECT_EQ(singleton.RefCount(), 2);
    singleton.Release();
    EXPECT_EQ(singleton.Peek(), first);
    EXPECT_EQ(CountingTracker::destroyed, 0);
    singleton.Release();
    EXPECT_EQ(singleton.Peek(), nullptr);
    EXPECT_EQ(CountingTracker::destroyed, 1);
    EXPECT_EQ(CountingTracker::deleted, 1);
    singleton.Release(); // one release too many is harmless
    EXPECT_EQ(CountingTracker::destroyed, 1);

    ASSERT_NE(singleton.Acquire(), nullptr);
    // The counts still include the first object: the first Acquire constructed one, the second
    // reused it, and this one, after the count reached zero, constructed another.
    EXPECT_EQ(CountingTracker::constructed, 2) << "a fresh object after the last release";
    singleton.Release();
}

TEST(TrackerSingletonTest, FailedCreateDeletesTheObject)
{
    CountingTracker::ResetCounts();
    TrackerSingleton<CountingTracker> singleton("failed to new g_countingTracker");
    CountingTracker::failCreate = true;
    EXPECT_EQ(singleton.Acquire(), nullptr);
    CountingTracker::failCreate = false;
    // A failed Acquire must not leave a reference behind, or a caller that got nullptr would owe a
    // release.
    EXPECT_EQ(singleton.RefCount(), 0);
    EXPECT_EQ(CountingTracker::deleted, 1);
    EXPECT_EQ(singleton.Peek(), nullptr);
}

} // namespace
} // namespace Tracking
