/*
 * Drives the library through a host session and turns its output into the evaluation's terms:
 * tracking or not, a box and a stop reason. Start builds a new session and sets the inputs, and
 * Start and Step both pass their frame through Run. In detection mode Run reads the frame last
 * given to SetDetection, so that call has to come before the Start or Step it belongs to.
 */
#include "eval/library_tracker.h"

#include "eval/protocols/detection_protocol.h"
#include "host/host_session.h"

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

class LibraryTracker : public EvalTracker {
public:
    explicit LibraryTracker(const LibraryTrackerSettings &settings) : mSettings(settings) {}
    std::string Name() const override { return "libVoTracking"; }
    void SetDetection(const DetectorFrame &frame) override { mFrame = frame; }

    // The old session is destroyed before the new one is built; assigning alone would construct
    // the second while the first still lived, and the library holds one instance per process.
    void Start(const cv::Mat &bgr, std::vector<uint8_t> &nv21, const cv::Rect &box) override
    {
        // A fresh instance per run, as a camera host creates one per session.
        mSession.reset();
        // Its lines are taken in, for the rule that ends tracking.
        mSession = std::make_unique<HostSession>(mSettings.deviceDir, mSettings.switches, 30, true);
        // Drops any stop reason found in the lines from setting up, so the first frame reports
        // only its own.
        TakeReason();
        // Clears the previous run's touch and objects. The touch set below stays in mInputs, so
        // later steps send the same id and rectangle again.
        mInputs = HostInputs{};
        if (mSettings.input == LibraryInput::Touch) {
            mInputs.touchId = 1;
            mInputs.touchRect = TKRect{box.x, box.y, box.width, box.height};
        }
        Run(bgr, nv21);
    }
    void Step(const cv::Mat &bgr, std::vector<uint8_t> &nv21) override { Run(bgr, nv21); }
    void Stop() override { mSession.reset(); }

private:
    void Run(const cv::Mat &bgr, std::vector<uint8_t> &nv21)
    {
        if (mSettings.input == LibraryInput::Detection) {
            // A detector frame that missed gives odInfoValid 1 with no objects; a frame without
            // the detector gives 0 with no objects.
            mInputs.odInfoValid = mFrame.ran ? 1 : 0;
            mInputs.objects.clear();
            if (std::optional<cv::Rect> rect = DetectionRect(mFrame, bgr.size())) {
                mInputs.objects.push_back(
                    TKObject{TKRect{rect->x, rect->y, rect->width, rect->height}, 1.0F, mSettings.detectionLabel});
            }
        }
        TKParamOut out;
        mSession->Process(nv21, bgr.cols, bgr.rows, mInputs, out, mTime);
        TakeFields(out);
        mFields.stopReason = TakeReason();
        const std::vector<int32_t> &modes = mSettings.trackingModes;
        mTracking = std::find(modes.begin(), modes.end(), out.trackingType) != modes.end() && out.trackingValid != 0;
        mHasBox = mTracking;
        // Filled in even when the frame does not count as tracked; mHasBox tells whether it
        // applies.
        mBox = Box{static_cast<double>(out.rect.x), static_cast<double>(out.rect.y),
                   static_cast<double>(out.rect.width), static_cast<double>(out.rect.height)};
    }

    // The rule that ended a mode on the frame; the library's warnings and
    // errors still reach the console, as they did before its lines were taken in.
    std::string TakeReason()
    {
        const std::vector<LibraryLine> lines = mSession->TakeLines();
        for (const LibraryLine &line : lines) {
            if (line.level == 'W' || line.level == 'E') {
                std::fprintf(stderr, "%c/VoTracking: %s\n", line.level, line.message.c_str());
            }
        }
        return StopReason(lines);
    }

    LibraryTrackerSettings mSettings;
    std::unique_ptr<HostSession> mSession;
    HostInputs mInputs;
    DetectorFrame mFrame;
};

} // namespace

std::unique_ptr<EvalTracker> MakeLibraryTracker(const LibraryTrackerSettings &settings)
{
    return std::make_unique<LibraryTracker>(settings);
}

} // namespace votrack
