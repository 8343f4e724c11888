// The software accelerator refuses malformed requests without touching an
// output block, and says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kcf/tracker/vo_tracker.h"
#include "soft_aiv_context.h"
#include "support/log_capture.h"
#include "support/vo_tracker_test_frames.h"

namespace {

using SoftAiv::SoftAivContext;
using TrackerTestFrames::Nv21Frame;
using Tracking::TrackerInput;
using Tracking::VoTracker;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr uint8_t kCanary = 0xAB;

// Hands the accelerator a spoilt copy of the tracker's request.
class SpoilingContext : public TKAivContext {
public:
    // Spoils a copy, so the tracker's own list stays as it built it. The copy is shallow: its
    // addresses still lead to the tracker's real blocks, which is why a stray write would show in
    // them.
    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        std::vector<AivParam> copy = *params;
        // The code is a by-value parameter that spoil takes by reference, so a changed code goes
        // on to the inner context but never back to the tracker.
        spoil(requestCode, copy);
        return inner->AivProcess(requestCode, &copy);
    }

    std::shared_ptr<SoftAivContext> inner;
    // Must be set before the first request: calling an empty std::function throws.
    std::function<void(int &, std::vector<AivParam> &)> spoil;
};

struct SpoilCase {
    const char *name;
    std::function<void(int &, std::vector<AivParam> &)> spoil;
    // Matched against LastError() as a whole string, so rewording a message there means changing
    // it here.
    const char *reason;
};

TEST(SoftAivContextTest, MalformedRequestsFailWithoutWritingOutputs)
{
    // Static, so that lambdas without captures can name it and its address stays valid when the
    // request runs. It has the 256 bytes of constant block 2, so the record's content is refused
    // and not its length.
    static std::vector<uint8_t> zeros(256, 0);
    static int32_t flagTwo = 2;
    // Keeps the frame's height and width, so that the 96 x 96 template is what gets refused, the
    // accelerator's being 104 x 104.
    static int32_t otherTemplate[12] = {kHeight, kWidth, 96, 96, 0, 0, 40, 40, 0, 0, 40, 40};
    const SpoilCase cases[] = {
        {"request code", [](int &code, std::vector<AivParam> &) { code = 3; }, "the request code is not 4"},
        {"short list", [](int &, std::vector<AivParam> &list) { list.pop_back(); },
         "the list does not hold 19 entries"},
        {"output entry listed as input", [](int &, std::vector<AivParam> &list) { list[17].kind = 0; },
         "an entry has the wrong kind or no address"},
        {"missing address", [](int &, std::vector<AivParam> &list) { list[14].addr = nullptr; },
         "an entry has the wrong kind or no address"},
        {"kernel block below its length", [](int &, std::vector<AivParam> &list) { list[14].capacity = 4000; },
         "a block is shorter than its content or its capacity smaller than its length"},
        {"value of the wrong length", [](int &, std::vector<AivParam> &list) { list[5].length = 8; },
         "a value entry has the wrong length"},
        {"frame copy shorter than the frame", [](int &, std::vector<AivParam> &list) { list[7].length = 1000; },
         "a descriptor's frame does not fit the frame copy"},
        {"constants never sent",
         [](int &, std::vector<AivParam> &list) {
             // All four marks are cleared, since a single one left set would make the accelerator
             // take the constants.
             for (int e = 1; e <= 4; ++e) {
                 list[e].refresh = 0;
             }
         },
         "the constant blocks were never marked for refresh"},
        {"foreign set-up record", [](int &, std::vector<AivParam> &list) { list[3].addr = zeros.data(); },
         "the set-up record of constant block 2 does not match this accelerator"},
        {"unknown update flag", [](int &, std::vector<AivParam> &list) { list[6].addr = &flagTwo; },
         "the update flag is neither 0 nor 1"},
        {"template of another size", [](int &, std::vector<AivParam> &list) { list[8].addr = otherTemplate; },
         "a descriptor's template is not the accelerator's"},
    };

    Nv21Frame frame = Nv21Frame::Uniform(kWidth, kHeight, 90, 128, 128);
    for (const SpoilCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case: constants once taken stay taken, which would hide the
        // "never sent" case, and the counts below start from zero.
        auto context = std::make_shared<SpoilingContext>();
        context->inner = SoftAivContext::Create(kWidth, kHeight);
        ASSERT_NE(context->inner, nullptr);
        context->spoil = c.spoil;
        TrackerInput input = TrackerTestFrames::Input(frame, 2.5F);
        input.aivContext = context;
        context->inner->CopyBuffersTo(input.aivBuffers);
        // Filled before the request, so that even a write of zeros to an output block shows up
        // afterwards.
        for (int b = 9; b <= 12; ++b) {
            std::memset(input.aivBuffers[b].addr, kCanary, static_cast<size_t>(input.aivBuffers[b].size));
        }

        VoTracker tracker;
        ASSERT_EQ(tracker.Create(), 0);
        TestSupport::LogCapture log; // the tracker reports the failed request
        TKRect box = {60, 40, 30, 30};
        tracker.InitAiv(input, box);

        // Exactly one request: a tracker that tried again after the refusal would fail here.
        EXPECT_EQ(context->inner->Requests(), 1);
        EXPECT_EQ(context->inner->Failures(), 1);
        EXPECT_STREQ(context->inner->LastError(), c.reason);
        for (int b = 9; b <= 12; ++b) {
            const uint8_t *bytes = static_cast<const uint8_t *>(input.aivBuffers[b].addr);
            for (int32_t i = 0; i < input.aivBuffers[b].size; ++i) {
                // ASSERT rather than EXPECT: the first changed byte ends the test instead of
                // reporting thousands.
                ASSERT_EQ(bytes[i], kCanary) << "block " << b << " byte " << i;
            }
        }
    }
}

TEST(SoftAivContextTest, CreateRefusesSizesWithoutAFrame)
{
    EXPECT_EQ(SoftAivContext::Create(0, 120), nullptr);
    EXPECT_EQ(SoftAivContext::Create(160, -1), nullptr);
    // Both sides are positive, but their product is 2^32, more than an int32_t block size can
    // hold.
    EXPECT_EQ(SoftAivContext::Create(65536, 65536), nullptr);
    std::shared_ptr<SoftAivContext> context = SoftAivContext::Create(160, 120);
    ASSERT_NE(context, nullptr);
    // 19200 luma bytes and 9600 of chroma make 28800.
    EXPECT_EQ(context->Buffer(4).size, 160 * 120 * 3 / 2);
    // The 13 blocks have indices 0 to 12, so 13 is the first index past them and must give a null
    // address.
    EXPECT_EQ(context->Buffer(13).addr, nullptr);
}

} // namespace
