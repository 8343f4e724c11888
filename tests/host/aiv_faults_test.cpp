// A host whose accelerator goes wrong, seen through the six functions: a
// context that refuses requests, throws, cuts or grows the request list, or
// calls back into the library from inside AivProcess, and a host that sets
// useAiv without a context. Every frame the accelerator does not serve must be
// tracked as with useAiv 0, the accelerator asked again on the next frame,
// and the library must survive a call back into it (the sanitizer build
// reports a use after free) and let no exception out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "soft_aiv_context.h"
#include "support/control_file.h"
#include "support/nv21_frame.h"
#include "support/textured_scene.h"
#include "vo_tracking.h"

namespace {

using SoftAiv::SoftAivContext;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kSide = 96; // label 1 needs a side of 90 before tracking starts
constexpr int kDetectionEvery = 5;
constexpr int kFrames = 40;

TKRect ObjectBox(int i)
{
    return TestSupport::DriftingSquare(i, kSide);
}

TestSupport::Nv21Frame Scene(const TKRect &object)
{
    return TestSupport::TexturedObjectScene(kWidth, kHeight, object);
}

// The software accelerator, with what the host does in place of serving a
// request on the frames chosen.
class FaultyAccelerator : public TKAivContext {
public:
    FaultyAccelerator() : mSoft(SoftAivContext::Create(kWidth, kHeight)) {}

    int AivProcess(int requestCode, std::vector<AivParam> *params) override
    {
        ++requests;
        if (faulty(frame)) {
            if (before) {
                before();
            }
            if (fault) {
                return fault(*params);
            }
        }
        return mSoft->AivProcess(requestCode, params);
    }

    void HandTo(TKParamIn &in, const std::shared_ptr<TKAivContext> &self) const
    {
        in.aivContext = self;
        mSoft->CopyBuffersTo(in.aivBuffers);
    }
    int64_t Served() const { return mSoft->Requests() - mSoft->Failures(); }
    const char *LastError() const { return mSoft->LastError(); }

    // On the faulty frames: what the host does first, and what it answers
    // in place of serving the request.
    std::function<void()> before;
    std::function<int(std::vector<AivParam> &)> fault;
    std::function<bool(int)> faulty = [](int) { return true; };
    int frame = 0;
    int64_t requests = 0;

private:
    std::shared_ptr<SoftAivContext> mSoft;
};

// What the host saw of one frame.
struct Result {
    int ret;
    TKParamOut out;
};

bool SameResult(const Result &a, const Result &b)
{
    return a.ret == b.ret && a.out.rect.x == b.out.rect.x && a.out.rect.y == b.out.rect.y &&
           a.out.rect.width == b.out.rect.width && a.out.rect.height == b.out.rect.height &&
           a.out.trackingType == b.out.trackingType && a.out.trackingValid == b.out.trackingValid &&
           a.out.confidence == b.out.confidence && a.out.trackCnt == b.out.trackCnt;
}

class AivFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { WriteControlFile(VOTRACKING_HOST_ETC_DIR, ControlFileText({{"algoEnable", "1"}})); }
    void TearDown() override
    {
        DestroyVoTrackingAlgo();
        RemoveControlFile(VOTRACKING_HOST_ETC_DIR);
    }

    // One run from a fresh instance. With an accelerator, useAiv is 1 and
    // the context is handed in; without, useAiv is offered as given.
    std::vector<Result> Run(const std::shared_ptr<FaultyAccelerator> &accelerator, uint8_t useAiv)
    {
        EXPECT_EQ(CreateVoTrackingAlgo(), 0);
        TKParamIn in{};
        in.width = kWidth;
        in.height = kHeight;
        in.zoomRatio = 1.0F;
        in.useAiv = useAiv;
        in.objects[0].label = 1;
        in.objects[0].score = 0.9F;
        if (accelerator) {
            accelerator->HandTo(in, accelerator);
        }
        std::vector<Result> results;
        for (int i = 0; i < kFrames; ++i) {
            TestSupport::Nv21Frame frame = Scene(ObjectBox(i));
            in.imageData = frame.Data();
            in.odInfoValid = i % kDetectionEvery == 0 ? 1 : 0;
            in.objectNum = in.odInfoValid;
            in.objects[0].rect = ObjectBox(i);
            if (accelerator) {
                accelerator->frame = i;
            }
            Result r{-2, TKParamOut{}};
            r.ret = ProcessVoTrackingAlgo(&in, &r.out);
            results.push_back(r);
        }
        DestroyVoTrackingAlgo();
        return results;
    }
};

struct FaultCase {
    const char *name;
    std::function<int(std::vector<AivParam> &)> fault;
};

std::vector<FaultCase> Faults()
{
    return {
        {"refuses every request", [](std::vector<AivParam> &) { return -1; }},
        {"throws", [](std::vector<AivParam> &) -> int { throw std::runtime_error("accelerator lost"); }},
        {"cuts the list to 9 entries",
         [](std::vector<AivParam> &list) {
             list.resize(9);
             return 0;
         }},
        {"grows the list by 5 entries",
         [](std::vector<AivParam> &list) {
             list.resize(list.size() + 5, AivParam{nullptr, 0, 0, 0, 0});
             return 0;
         }},
    };
}

TEST_F(AivFaultsTest, FramesABrokenAcceleratorDoesNotServeAreTrackedAsWithoutIt)
{
    const std::vector<Result> plain = Run(nullptr, 0);
    ASSERT_EQ(plain.back().out.trackingType, 2) << "the object is tracked without the accelerator";
    for (const FaultCase &c : Faults()) {
        SCOPED_TRACE(c.name);
        auto accelerator = std::make_shared<FaultyAccelerator>();
        accelerator->fault = c.fault;
        std::vector<Result> results;
        EXPECT_NO_THROW(results = Run(accelerator, 1));
        ASSERT_EQ(results.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_TRUE(SameResult(results[i], plain[i]))
                << "frame " << i << ": type " << results[i].out.trackingType << " x " << results[i].out.rect.x
                << " conf " << results[i].out.confidence << ", without the accelerator type "
                << plain[i].out.trackingType << " x " << plain[i].out.rect.x << " conf " << plain[i].out.confidence;
        }
        EXPECT_GT(accelerator->requests, kFrames / 2) << "the accelerator is asked again on every frame";
        EXPECT_EQ(accelerator.use_count(), 1) << "the library keeps no share of the context after Destroy";
    }
}

TEST_F(AivFaultsTest, AcceleratorThatMisbehavesForARunOfFramesServesTheRestAndTrackingGoesOn)
{
    for (const FaultCase &c : Faults()) {
        SCOPED_TRACE(c.name);
        auto accelerator = std::make_shared<FaultyAccelerator>();
        accelerator->fault = c.fault;
        // Good frames, then 20 broken ones while the object moves 40 pixels, then good ones again.
        accelerator->faulty = [](int frame) { return frame >= 10 && frame < 30; };
        const std::vector<Result> results = Run(accelerator, 1);
        for (int i = kDetectionEvery; i < kFrames; ++i) {
            const Result &r = results[static_cast<size_t>(i)];
            ASSERT_EQ(r.out.trackingType, 2) << "frame " << i;
            const TKRect truth = ObjectBox(i);
            const double error = std::hypot(r.out.rect.x + r.out.rect.width / 2 - (truth.x + kSide / 2),
                                            r.out.rect.y + r.out.rect.height / 2 - (truth.y + kSide / 2));
            EXPECT_LE(error, 6.0) << "frame " << i;
        }
        EXPECT_GE(accelerator->Served(), kFrames - 30) << accelerator->LastError();
    }
}

TEST_F(AivFaultsTest, UseAivWithoutAContextIsTrackedAsWithoutItAndToldOnce)
{
    const std::vector<Result> plain = Run(nullptr, 0);
    testing::internal::CaptureStderr();
    const std::vector<Result> results = Run(nullptr, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_TRUE(SameResult(results[i], plain[i])) << "frame " << i;
    }
    size_t told = 0;
    for (size_t at = log.find("aiv context is empty"); at != std::string::npos;
         at = log.find("aiv context is empty", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1U) << log;
}

// A call back into the library from inside AivProcess, and what it must answer.
struct CallBackCase {
    const char *name;
    std::function<int()> call;
    int refused; // its result when refused; 1 for a function without one
};

TEST_F(AivFaultsTest, CallsIntoTheLibraryFromInsideAivProcessAreRefused)
{
    TKParamIn inner{};
    TKParamOut innerOut{};
    std::vector<uint8_t> innerFrame(kWidth * kHeight * 3 / 2, 128);
    inner.width = kWidth;
    inner.height = kHeight;
    inner.imageData = innerFrame.data();
    const CallBackCase cases[] = {
        {"destroy",
         [] {
             DestroyVoTrackingAlgo();
             return 1;
         },
         1},
        {"create", [] { return CreateVoTrackingAlgo(); }, -1},
        {"start", [] { return StartVoTrackingAlgo(); }, -1},
        {"process", [&] { return ProcessVoTrackingAlgo(&inner, &innerOut); }, -1},
        {"clear-up",
         [] {
             ClearUpVoTrackingAlgo();
             return 1;
         },
         1},
        {"stop",
         [] {
             StopVoTrackingAlgo();
             return 1;
         },
         1},
    };
    for (const CallBackCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto accelerator = std::make_shared<FaultyAccelerator>();
        std::vector<int> answers;
        // Calls back on every request of frames 20 to 24, then serves it.
        accelerator->faulty = [](int frame) { return frame >= 20 && frame < 25; };
        accelerator->before = [&answers, &c] { answers.push_back(c.call()); };
        testing::internal::CaptureStderr();
        const std::vector<Result> results = Run(accelerator, 1);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(answers.empty());
        for (int answer : answers) {
            EXPECT_EQ(answer, c.refused);
        }
        const std::string refusal = "called from inside ProcessVoTrackingAlgo (the accelerator's AivProcess), refused";
        size_t told = 0;
        for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) {
            ++told;
        }
        EXPECT_EQ(told, 1U) << "once for the run of frames that call back";
        // The frames went on as if nothing had been called: the instance
        // lived on, and each frame was tracked.
        for (size_t i = kDetectionEvery; i < results.size(); ++i) {
            EXPECT_EQ(results[i].ret, 0) << "frame " << i;
            EXPECT_EQ(results[i].out.trackingType, 2) << "frame " << i;
        }
        EXPECT_EQ(accelerator.use_count(), 1);
    }
}

} // namespace
