// Creation that runs out of memory half-way, as a host on a full device meets
// it: the instance then has no manager, and its frames must be refused, not
// answered with 0 and an untouched output the host would take for a result.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "device_dir.h"
#include "support/control_file.h"
#include "support/host_records.h"
#include "support/log_capture.h"
#include "support/test_dir.h"
#include "vo_tracking.h"

namespace {
// 0: every allocation succeeds; n: the n-th non-throwing allocation from now fails.
std::atomic<int> g_failNothrowAllocation{0};
} // namespace

// The library allocates everything it creates with the non-throwing new.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    const int countdown = g_failNothrowAllocation.load();
    if (countdown > 0 && g_failNothrowAllocation.fetch_sub(1) == 1) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using TestSupport::LogCapture;

TEST(FailedCreateTest, FramesAreRefusedUntilDestroy)
{
    Platform::SetDeviceDir(CurrentTestDir().c_str());
    WriteControlFile(CurrentTestDir(), ControlFileText({{"algoEnable", "1"}, {"motionTracking", "1"}}));
    struct Case {
        const char *what;
        int failing; // which non-throwing allocation of the creation fails
        bool keepsAnInstance;
    };
    const Case cases[] = {
        {"the instance", 1, false},
        {"the manager", 2, true},
        {"the configuration", 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        g_failNothrowAllocation = c.failing;
        const int created = CreateVoTrackingAlgo();
        g_failNothrowAllocation = 0;
        EXPECT_EQ(created, -1);
        EXPECT_EQ(StartVoTrackingAlgo(), c.keepsAnInstance ? 0 : -1);

        HostFrame frame(64, 48);
        frame.in.motionRect = {1, 2, 3, 4};
        log.Clear();
        for (int i = 0; i < 3; ++i) {
            TKParamOut out = MarkedOutput();
            EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), -1);
            EXPECT_TRUE(SameBytes(out, MarkedOutput()));
        }
        EXPECT_EQ(log.Lines().size(), 1u) << "a run of refused frames is told once";
        if (c.keepsAnInstance) {
            EXPECT_EQ(log.Count(Platform::LogLevel::Error,
                                "ProcessVoTrackingAlgo: CreateVoTrackingAlgo failed, frames refused until it succeeds"),
                      1u);
            EXPECT_EQ(CreateVoTrackingAlgo(), -1) << "the failed instance stays until destroy";
        }

        DestroyVoTrackingAlgo();
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        TKParamOut out = MarkedOutput();
        EXPECT_EQ(ProcessVoTrackingAlgo(&frame.in, &out), 0);
        EXPECT_EQ(out.trackingType, 3) << "a later creation works";
        DestroyVoTrackingAlgo();
    }
    Platform::SetDeviceDir(nullptr);
}

} // namespace
