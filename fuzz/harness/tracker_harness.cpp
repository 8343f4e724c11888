#include "harness/tracker_harness.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ai/ai_vo_tracker.h"
#include "harness/fuzz_reader.h"
#include "harness/fuzz_values.h"
#include "harness/harness_session.h"
#include "inference/ai_model_manager_proxy.h"
#include "kcf/tracker/vo_tracker.h"

namespace FuzzHarness {
namespace {

constexpr int kMaxTrackerSteps = 64;
// The paddings the states choose, and the record's initial value.
const float kPaddings[] = {2.5F, 2.0F, 1.6F, 3.0F, 1.0F};
// The streams the states copy (24 is the luma-only one) and the rotations.
const int32_t kStreamTypes[] = {0, 2, 24};
const int32_t kRotations[] = {0, 90, 180, 270, 45};

class TrackerCalls {
public:
    TrackerCalls(const uint8_t *data, size_t size, const std::string &dir) : mReader(data, size), mSession(dir) {}
    ~TrackerCalls() { Release(); }
    TrackerCalls(const TrackerCalls &) = delete;
    TrackerCalls &operator=(const TrackerCalls &) = delete;

    std::string Run()
    {
        mTracker = Tracking::VoTracker::GetInstance();
        if (mTracker == nullptr) {
            return "VoTracker::GetInstance failed";
        }
        mInput.width = 160;
        mInput.height = 120;
        mInput.padding = 2.5F;
        for (int step = 0; step < kMaxTrackerSteps && !mReader.Empty(); ++step) {
            std::string fault = Step();
            if (!fault.empty()) {
                return "step " + std::to_string(step) + ": " + fault;
            }
        }
        Release();
        return "";
    }

private:
    void Release()
    {
        if (mTracker == nullptr) {
            return;
        }
        if (mSiamese) {
            Tracking::AiVoTracker::DestroyInstance();
        } else {
            Tracking::VoTracker::DestroyInstance();
        }
        mTracker = nullptr;
    }

    // The Siamese tracker in place of the correlation filter, for the rest
    // of the input; only the inputs that ask pay for loading its models.
    std::string SwitchToSiamese()
    {
        if (mSiamese) {
            return "";
        }
        // A build without an inference service has no Siamese tracker to
        // fuzz: such an input goes on with the correlation filter.
        if (AiModelManagerProxy::GetInstance() == nullptr) {
            return "";
        }
        Release();
        mSession.SetModels(HarnessSession::Models::kDefault);
        mSiamese = true;
        mTracker = Tracking::AiVoTracker::GetInstance();
        return mTracker != nullptr ? "" : "AiVoTracker::GetInstance failed";
    }

    std::string Fresh()
    {
        Release();
        mTracker = mSiamese ? static_cast<Tracking::TrackerBase *>(Tracking::AiVoTracker::GetInstance())
                            : Tracking::VoTracker::GetInstance();
        return mTracker != nullptr ? "" : "GetInstance failed after release";
    }

    void DrawInput()
    {
        FuzzReader &r = mReader;
        mInput.width = 1 + r.U16() % kMaxFrameSide;
        mInput.height = 1 + r.U16() % kMaxFrameSide;
        if (mInput.width * mInput.height > kMaxFrameArea) {
            mInput.height = kMaxFrameArea / mInput.width > 0 ? kMaxFrameArea / mInput.width : 1;
        }
        mInput.padding = r.Pick(kPaddings);
        mInput.keepCnt = r.Below(4) == 0 ? DrawInt(r) : r.Below(40);
        mInput.streamType = r.Pick(kStreamTypes);
        mInput.rotateAngle = r.Pick(kRotations);
        mScene.Draw(r);
    }

    std::string Step()
    {
        FuzzReader &r = mReader;
        const uint8_t op = r.Below(9);
        if (op == 6) {
            DrawInput();
            return "";
        }
        if (op == 7) {
            // The last reference goes and a fresh tracker is built, as when every state is destroyed.
            return Fresh();
        }
        if (op == 8) {
            return SwitchToSiamese();
        }
        mScene.Move();
        std::unique_ptr<std::vector<uint8_t>> frame = MakeFrame(mScene, mInput.width, mInput.height, 0);
        mInput.imageData = frame->data();
        float confidence = 0.0F;
        const char *call = "";
        if (op <= 1) {
            mBox = DrawRect(r, mInput.width, mInput.height);
            call = op == 0 ? "Init" : "InitThenUpdate";
            confidence = op == 0 ? mTracker->Init(mInput, mBox) : mTracker->InitThenUpdate(mInput, mBox);
        } else {
            // The states hand Update either a cleared box or the last one.
            if (r.Below(2) == 0) {
                mBox = TKRect{0, 0, 0, 0};
            }
            call = "Update";
            confidence = mTracker->Update(mInput, mBox);
        }
        mInput.imageData = nullptr;
        if (!std::isfinite(confidence)) {
            return std::string(call) + " returned a confidence that is not finite";
        }
        return "";
    }

    FuzzReader mReader;
    HarnessSession mSession;
    Tracking::TrackerBase *mTracker = nullptr;
    bool mSiamese = false;
    Tracking::TrackerInput mInput;
    TKRect mBox{0, 0, 0, 0};
    Scene mScene;
};

} // namespace

std::string ReplayTrackerCalls(const uint8_t *data, size_t size, const std::string &dir)
{
    auto calls = std::make_unique<TrackerCalls>(data, size, dir);
    return calls->Run();
}

} // namespace FuzzHarness
