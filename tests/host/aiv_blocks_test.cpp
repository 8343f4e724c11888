// A host with an accelerator replaces its blocks in the middle of tracking, as
// on a change of resolution or camera, and frees the old ones at once. The
// library must track on through the new blocks and never touch the old ones:
// the sanitizer build reports any access to the freed blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "soft_aiv_context.h"
#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "support/textured_scene.h"
#include "vo_tracking.h"

namespace {

using SoftAiv::SoftAivContext;

constexpr int kSide = 96; // label 1 needs a side of 90 before tracking starts
constexpr int kLabel = 1;
constexpr int kDetectionEvery = 5;
constexpr int kFrames = 30;
constexpr int kSwapFrame = 12; // between two detections: the tracker's own update runs

// The accelerator and the 13 blocks of a host, the blocks in memory the host
// owns: copies of the accelerator's prepared ones.
struct HostAccelerator {
    explicit HostAccelerator(std::shared_ptr<SoftAivContext> ctx) : context(std::move(ctx))
    {
        for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
            const TKAivBuffer block = context->Buffer(b);
            const uint8_t *from = static_cast<const uint8_t *>(block.addr);
            blocks[b].assign(from, from + block.size);
        }
    }
    void HandTo(TKParamIn &in)
    {
        in.aivContext = context;
        for (int b = 0; b < TK_AIV_BUFFER_NUM; ++b) {
            in.aivBuffers[b] = TKAivBuffer{blocks[b].data(), static_cast<int32_t>(blocks[b].size()), {}};
        }
    }
    std::shared_ptr<SoftAivContext> context;
    std::vector<uint8_t> blocks[TK_AIV_BUFFER_NUM];
};

TKRect ObjectBox(int i)
{
    return TestSupport::DriftingSquare(i, kSide);
}

struct SwapCase {
    const char *name;
    bool newAccelerator; // false: the same accelerator, its blocks moved to new memory
    int width;           // frame size from the swap on
    int height;
};

class AivBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}})); }
    void TearDown() override { RemoveControlFile(VOTRACKING_HOST_ETC_DIR); }
};

TEST_F(AivBlocksTest, ReplacedBlocksAreTakenFromTheFrameThatHandsThemIn)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    const SwapCase cases[] = {
        {"the same accelerator, its blocks moved", false, kWidth, kHeight},
        {"a new accelerator at the same size", true, kWidth, kHeight},
        {"a new accelerator with larger blocks for larger frames", true, 640, 480},
    };
    for (const SwapCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CreateVoTrackingAlgo(), 0);
        auto first = std::make_unique<HostAccelerator>(SoftAivContext::Create(kWidth, kHeight));
        std::unique_ptr<HostAccelerator> host;
        TKParamIn in{};
        in.zoomRatio = 1.0F;
        in.useAiv = 1;
        in.objectNum = 1;
        in.objects[0].label = kLabel;
        in.objects[0].score = 0.9F;
        first->HandTo(in);
        int64_t firstRequests = 0;
        for (int i = 0; i < kFrames; ++i) {
            if (i == kSwapFrame) {
                std::shared_ptr<SoftAivContext> context =
                    c.newAccelerator ? SoftAivContext::Create(c.width, c.height) : first->context;
                host = std::make_unique<HostAccelerator>(context);
                host->HandTo(in);
                firstRequests = first->context->Requests();
                first.reset(); // the old blocks go back to the heap now
            }
            in.width = i < kSwapFrame ? kWidth : c.width;
            in.height = i < kSwapFrame ? kHeight : c.height;
            const TKRect truth = ObjectBox(i);
            TestSupport::Nv21Frame frame = TestSupport::TexturedObjectScene(in.width, in.height, truth);
            in.imageData = frame.Data();
            in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
            in.objects[0].rect = truth;

            TKParamOut out{};
            ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
            if (i < kDetectionEvery) {
                continue; // the first detection only counts
            }
            ASSERT_EQ(out.trackingType, 2) << "frame " << i;
            const double error = std::hypot(out.rect.x + out.rect.width / 2 - (truth.x + kSide / 2),
                                            out.rect.y + out.rect.height / 2 - (truth.y + kSide / 2));
            EXPECT_LE(error, 6.0) << "frame " << i;
        }
        ASSERT_NE(host, nullptr);
        EXPECT_GT(firstRequests, 0);
        const int64_t servedAfterSwap = host->context->Requests() - (c.newAccelerator ? 0 : firstRequests);
        EXPECT_GE(servedAfterSwap, kFrames - kSwapFrame) << "every frame after the swap goes through the new blocks";
        EXPECT_EQ(host->context->Failures(), 0) << host->context->LastError();
        DestroyVoTrackingAlgo();
    }
}

// The library's lines on stderr, where the shared object writes them, for
// the object's life.
class StderrCapture {
public:
    explicit StderrCapture(const std::string &path) : mPath(path)
    {
        std::fflush(stderr);
        mSaved = dup(2);
        std::FILE *file = std::fopen(mPath.c_str(), "w");
        if (file != nullptr) {
            dup2(fileno(file), 2);
            std::fclose(file);
        }
    }
    ~StderrCapture()
    {
        Restore();
        std::remove(mPath.c_str());
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // The lines that contain text, once stderr is back.
    int Count(const std::string &text)
    {
        Restore();
        std::ifstream lines(mPath);
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    void Restore()
    {
        if (mSaved >= 0) {
            std::fflush(stderr);
            dup2(mSaved, 2);
            close(mSaved);
            mSaved = -1;
        }
    }
    std::string mPath;
    int mSaved = -1;
};

// A frame block one byte short of the frame: every request is refused, and
// the host hears of it once, not on every frame.
TEST_F(AivBlocksTest, AShortFrameBlockIsToldOncePerRun)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    ASSERT_EQ(CreateVoTrackingAlgo(), 0);
    HostAccelerator host(SoftAivContext::Create(kWidth, kHeight));
    TKParamIn in{};
    in.width = kWidth;
    in.height = kHeight;
    in.zoomRatio = 1.0F;
    in.useAiv = 1;
    in.objectNum = 1;
    in.objects[0].label = kLabel;
    in.objects[0].score = 0.9F;
    host.HandTo(in);
    in.aivBuffers[4].size = kWidth * kHeight * 3 / 2 - 1;
    StderrCapture captured(std::string(VOTRACKING_HOST_ETC_DIR) + "/short-frame-block.log");
    for (int i = 0; i < 500; ++i) {
        const TKRect truth = ObjectBox(i % 40);
        TestSupport::Nv21Frame frame = TestSupport::TexturedObjectScene(kWidth, kHeight, truth);
        in.imageData = frame.Data();
        in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
        in.objects[0].rect = truth;
        TKParamOut out{};
        ASSERT_EQ(ProcessVoTrackingAlgo(&in, &out), 0);
    }
    DestroyVoTrackingAlgo();
    EXPECT_EQ(captured.Count("aiv buffer 4 holds 115199 bytes, needs 115200"), 1);
}

} // namespace
